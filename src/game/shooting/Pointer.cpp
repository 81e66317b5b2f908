#include "game/shooting/Pointer.h"

namespace Zentrix::Scripts {

void Pointer::OnCreate() {
    instance = this;
}

void Pointer::OnDestroy() {
    if (instance == this) instance = nullptr;
}

} // namespace Zentrix::Scripts
