#pragma once
// Our crash-report SDK. Once installed (Install, when the analytics SDK is up) a fatal
// signal (SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL) writes a report, the signal's name
// and a backtrace, to "last-crash.txt" in the data directory, then the signal is raised
// again with its default action, so the process still dies of it. The handler uses only
// async-signal-safe calls: everything it needs (the path, the text, the unwinder) is
// prepared at install time.
//
// At the next start TakeLastReport files the report as "crash-<n>.txt" (the first
// number not in use; reports beyond MAX_KEPT_REPORTS are not kept) and names it, so the
// program can log that the last run crashed.
#include <filesystem>
#include <optional>

namespace engine::sdk {

class CrashReports {
  public:
    static constexpr int MAX_KEPT_REPORTS = 20;
    static constexpr const char* PENDING_FILE = "last-crash.txt";

    // Where reports go. Main thread, before Install.
    static void SetDirectory(const std::filesystem::path& dataDir);
    // Installs the signal handlers (once; later calls do nothing). False when no
    // directory is set or the path is too long to keep.
    static bool Install();
    static bool IsInstalled();
    // The previous run's report, filed under its own name; nullopt when the last run
    // did not crash (or the report cannot be filed: then it stays pending).
    static std::optional<std::filesystem::path> TakeLastReport(const std::filesystem::path& dataDir);
};

} // namespace engine::sdk
