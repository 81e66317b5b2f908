#include "engine/os/CrashSignals.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace engine::os {
namespace {

constexpr std::array<std::pair<int, const char*>, 5> FATAL_SIGNALS{{
    {SIGSEGV, "SIGSEGV"},
    {SIGABRT, "SIGABRT"},
    {SIGFPE, "SIGFPE"},
    {SIGBUS, "SIGBUS"},
    {SIGILL, "SIGILL"},
}};

constexpr int MAX_FRAMES = 64;

// Filled before the handlers go in; the handler only reads them.
char g_reportPath[4096] = {};
char g_title[256] = {};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_handling{false};
// The alternate stack lets the handler run when the crash is a stack overflow.
alignas(16) char g_altStack[64 * 1024];

void WriteText(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void OnFatalSignal(int signal) {
    // A second fault while reporting (or in another thread) goes straight to the default.
    if (!g_handling.exchange(true)) {
        int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const char* name = "unknown signal";
            for (auto& [s, n] : FATAL_SIGNALS)
                if (s == signal) name = n;
            WriteText(fd, g_title);
            WriteText(fd, name);
            WriteText(fd, "\nBacktrace:\n");
            void* frames[MAX_FRAMES];
            int count = ::backtrace(frames, MAX_FRAMES);
            ::backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

bool InstallCrashReport(const std::string& reportFile, const std::string& title) {
    if (g_installed.load()) return true;
    if (reportFile.empty() || reportFile.size() >= sizeof g_reportPath || title.size() > 200) return false;
    std::memcpy(g_reportPath, reportFile.c_str(), reportFile.size() + 1);
    std::memcpy(g_title, title.c_str(), title.size() + 1);
    // backtrace() loads the unwinder on its first call, which allocates: do it now.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (auto& [signal, name] : FATAL_SIGNALS)
        ::sigaction(signal, &action, nullptr);
    g_installed = true;
    return true;
}

bool CrashReportInstalled() {
    return g_installed.load();
}

} // namespace engine::os
