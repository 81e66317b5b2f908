/*
 * One atomic counts the work in flight; each Begin needs its End, or InFlight stays above zero.
 */
#include "engine/runtime/OutsideWork.h"

#include <atomic>

namespace engine::OutsideWork {
namespace {
std::atomic<int> g_inFlight{0};
} // namespace

void Begin() {
    g_inFlight.fetch_add(1);
}

void End() {
    g_inFlight.fetch_sub(1);
}

int InFlight() {
    return g_inFlight.load();
}

} // namespace engine::OutsideWork
