#include "engine/os/CrashSignals.h"

// The browser keeps no crash file: a fault in the module shows in the page's console
// with the browser's own stack, and the page stops there.
namespace engine::os {

bool InstallCrashReport(const std::string&, const std::string&) {
    return false;
}

bool CrashReportInstalled() {
    return false;
}

} // namespace engine::os
