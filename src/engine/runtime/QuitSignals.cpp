#include "engine/runtime/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace engine {
namespace {

std::atomic<bool> g_received{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnQuitSignal(int signal) {
    if (g_received.exchange(true)) {
        // Asked twice: whatever holds the main thread, the process ends now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

void InstallQuitSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, OnQuitSignal);
}

bool QuitSignalReceived() {
    return g_received.load();
}

void ResetQuitSignal() {
    g_received = false;
}

} // namespace engine
