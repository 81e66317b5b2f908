#pragma once
// SIGINT, SIGTERM and SIGHUP (Ctrl-C, a kill, the terminal closing) ask the program
// to quit: the engine ends the frame it is in at the next check, even inside a
// long physics catch-up, raises OnAppQuit and saves. A second such signal ends
// the process at once (the system's default action), so nothing can keep it alive.
namespace engine {

// Installs the handlers (SIGHUP stays ignored when it was, as under nohup) and
// unblocks the three. Main thread, first thing at start-up.
void InstallQuitSignals();
// True once a quit signal arrived. Async-signal-safe, any thread.
bool QuitSignalReceived();
// Forgets a received signal (tests).
void ResetQuitSignal();
// A write past the file-size limit (ulimit -f) then fails with an error the writer
// handles instead of killing the process (SIGXFSZ ignored).
void IgnoreFileSizeSignal();

} // namespace engine
