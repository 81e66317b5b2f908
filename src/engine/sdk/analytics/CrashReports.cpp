/*
 * Hands the crash handler its report path and, on a later start, moves the report it left to a
 * numbered name. Install depends on SetDirectory having run, while TakeLastReport uses only its
 * own argument, which must be the same directory for the report to be found.
 */
#include "engine/sdk/analytics/CrashReports.h"

#include "engine/os/CrashSignals.h"
#include "engine/platform/PrivateFiles.h"

#include <string>
#include <system_error>

namespace engine::sdk {
namespace {

std::filesystem::path g_directory;

} // namespace

void CrashReports::SetDirectory(const std::filesystem::path& dataDir) {
    g_directory = dataDir;
}

bool CrashReports::Install() {
    if (os::CrashReportInstalled()) return true;
    if (g_directory.empty()) return false;
    return os::InstallCrashReport((g_directory / PENDING_FILE).string(), "Zentrix crashed: ");
}

bool CrashReports::IsInstalled() {
    return os::CrashReportInstalled();
}

std::optional<std::filesystem::path> CrashReports::TakeLastReport(const std::filesystem::path& dataDir) {
    std::error_code ec;
    const std::filesystem::path pending = dataDir / PENDING_FILE;
    if (!std::filesystem::is_regular_file(pending, ec)) return std::nullopt;
    // Gaps are reused: with crash-1 and crash-3 present the report becomes crash-2, so numbers do
    // not show age.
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
    // The rename replaces an existing crash-20.txt; reports 1 to 19 stay as they are.
    std::filesystem::rename(pending, last, ec);
    if (ec) return std::nullopt;
    PrivateFiles::MakePrivate(last);
    return last;
}

} // namespace engine::sdk
