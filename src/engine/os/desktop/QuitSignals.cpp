#include "engine/os/QuitSignals.h"

#include <atomic>
#include <csignal>
#include <pthread.h>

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
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        // Started under nohup, a hangup stays ignored.
        if (signal == SIGHUP && current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
        sigaddset(&quitSignals, signal);
    }
    // A parent may have left them blocked; one that arrived meanwhile comes now.
    ::pthread_sigmask(SIG_UNBLOCK, &quitSignals, nullptr);
}

bool QuitSignalReceived() {
    return g_received.load();
}

void ResetQuitSignal() {
    g_received = false;
}

void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace engine
