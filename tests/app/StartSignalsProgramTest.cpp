// A quit signal that comes while the program is still starting is a quit like any
// later one: the handlers are in place before the program does anything else. The
// moment is made exact, not guessed: the program's --log file is a FIFO, so its start
// waits in open() until the test opens the other end, and the signal comes while it
// waits there (the kernel says so: wchan "wait_for_partner").
#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;

// True once `pid` sleeps in open() waiting for the other end of a FIFO (at most 60 s).
bool WaitsForFifoPartner(pid_t pid) {
    const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
    for (int i = 0; i < 6000; ++i) {
        std::ifstream in(wchan);
        std::string where;
        std::getline(in, where);
        if (where == "wait_for_partner") return true;
        ::usleep(10000);
    }
    return false;
}

TEST(StartSignalsProgram, AQuitSignalDuringTheStartEndsTheRunCleanly) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        TempDir dir;
        const auto fifo = dir / "log.fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Ten million frames: far longer than the test waits, unless the signal ends it.
        testing_support::ZentrixProcess program({"--headless", "--data-dir", (dir / "data").string(), "--log",
                                                 fifo.string(), "--frames", "10000000"});
        ASSERT_TRUE(WaitsForFifoPartner(program.pid()));
        program.Signal(signal);
        // The reader lets the start go on; it drains the log until the program closes it.
        int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        ::fcntl(reader, F_SETFL, 0);
        std::string log;
        std::thread drain([&] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
                log.append(buffer, static_cast<size_t>(n));
        });
        auto r = program.Wait(90s);
        drain.join();
        ::close(reader);
        EXPECT_EQ(r.signal, 0) << "ended by " << strsignal(r.signal);
        EXPECT_FALSE(r.timedOut) << "the signal was not taken as a quit";
        EXPECT_EQ(r.status, 0) << r.err;
        // The start went on to the end (the progress store is made) before the quit.
        EXPECT_TRUE(std::filesystem::exists(dir / "data" / "prefs.sqlite3"));
    }
}

} // namespace
