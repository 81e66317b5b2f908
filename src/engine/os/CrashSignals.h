#pragma once
// A report of the crash that ends the program: on the first fatal signal (SIGSEGV,
// SIGABRT, SIGFPE, SIGBUS, SIGILL) the handler writes "<title><signal name>",
// "Backtrace:" and the stack's frames to one file (made 0600, replacing an older one),
// then the process dies of the same signal. The handler runs on a stack of its own, so
// a stack overflow is reported too; a second fault while reporting goes straight to
// the system's default.
#include <string>

namespace engine::os {

// Installs the handlers once. False (nothing installed) when `reportFile` is empty or
// longer than the handler can keep, or `title` longer than 200 bytes.
bool InstallCrashReport(const std::string& reportFile, const std::string& title);
bool CrashReportInstalled();

} // namespace engine::os
