/*
 * Holds one process-wide runner and tests it before each call, because calling an empty
 * std::function would throw std::bad_function_call.
 */
#include "engine/runtime/PageScript.h"

#include <utility>

namespace engine::PageScript {
namespace {

Runner& Current() {
    static Runner runner;
    return runner;
}

} // namespace

void SetRunner(Runner runner) {
    Current() = std::move(runner);
}

std::string Run(const std::string& script) {
    if (!Current()) return "error: no script runner\n";
    return Current()(script);
}

} // namespace engine::PageScript
