#pragma once
// A collaborator handed over when its user was built. Reaching one that was never
// handed over is a wiring fault of the program, not a state to carry on from: the
// message names the user and the collaborator, and the program stops.
#include "engine/Log.h"

#include <cstdlib>
#include <string>

namespace core {

template <class T> T& Handed(T* collaborator, const char* user, const char* what) {
    if (!collaborator) {
        engine::LogError(std::string(user) + ": no " + what + " was handed over");
        std::abort();
    }
    return *collaborator;
}

} // namespace core
