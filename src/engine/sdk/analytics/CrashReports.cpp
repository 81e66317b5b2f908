#include "engine/sdk/analytics/CrashReports.h"

#include "engine/platform/PrivateFiles.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace engine::sdk {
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
std::atomic<bool> g_installed{false};
std::atomic<bool> g_handling{false};
std::filesystem::path g_directory;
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
            WriteText(fd, "Zentrix crashed: ");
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

void CrashReports::SetDirectory(const std::filesystem::path& dataDir) {
    g_directory = dataDir;
}

bool CrashReports::Install() {
    if (g_installed.load()) return true;
    if (g_directory.empty()) return false;
    const std::string path = (g_directory / PENDING_FILE).string();
    if (path.size() >= sizeof g_reportPath) return false;
    std::memcpy(g_reportPath, path.c_str(), path.size() + 1);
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

bool CrashReports::IsInstalled() {
    return g_installed.load();
}

std::optional<std::filesystem::path> CrashReports::TakeLastReport(const std::filesystem::path& dataDir) {
    std::error_code ec;
    const std::filesystem::path pending = dataDir / PENDING_FILE;
    if (!std::filesystem::is_regular_file(pending, ec)) return std::nullopt;
    for (int n = 1; n <= MAX_KEPT_REPORTS; ++n) {
        std::filesystem::path filed = dataDir / ("crash-" + std::to_string(n) + ".txt");
        if (std::filesystem::exists(filed, ec)) continue;
        std::filesystem::rename(pending, filed, ec);
        if (ec) return std::nullopt;
        PrivateFiles::MakePrivate(filed);
        return filed;
    }
    // Every place is taken: the newest report replaces the last one kept.
    std::filesystem::path last = dataDir / ("crash-" + std::to_string(MAX_KEPT_REPORTS) + ".txt");
    std::filesystem::rename(pending, last, ec);
    if (ec) return std::nullopt;
    PrivateFiles::MakePrivate(last);
    return last;
}

} // namespace engine::sdk
