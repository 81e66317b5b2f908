// Crash reports: a child process that dies of a fatal signal leaves a report with the
// signal and a backtrace and still dies of that signal; the next start of the program
// files the report and says so. The analytics stand-in's event file.
#include "engine/sdk/analytics/CrashReports.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "engine/sdk/analytics/AnalyticsStandIn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::sdk::CrashReports;
using testing_support::ReadText;
using testing_support::TempDir;
using namespace std::chrono_literals;

// Forks a child that turns crash reports on for `dir` and then dies of `signal`
// (`fault` true: a real write to a read-only page instead). The child's wait status.
int CrashChild(const std::filesystem::path& dir, int signal, bool fault = false) {
    pid_t pid = ::fork();
    if (pid == 0) {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        CrashReports::SetDirectory(dir);
        if (!CrashReports::Install()) ::_exit(3);
        if (fault) {
            void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (page == MAP_FAILED) ::_exit(5);
            *static_cast<volatile int*>(page) = 1;
        }
        ::raise(signal);
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(CrashReports, EachFatalSignalLeavesAReportAndStillKillsTheProcess) {
    struct Case {
        int signal;
        const char* name;
        bool fault;
    };
    const Case cases[] = {{SIGSEGV, "SIGSEGV", true},  {SIGSEGV, "SIGSEGV", false},
                          {SIGABRT, "SIGABRT", false}, {SIGFPE, "SIGFPE", false},
                          {SIGBUS, "SIGBUS", false},   {SIGILL, "SIGILL", false}};
    for (const auto& c : cases) {
        TempDir dir;
        int status = CrashChild(dir.path(), c.signal, c.fault);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
        const std::string report = ReadText(dir / CrashReports::PENDING_FILE);
        EXPECT_EQ(report.rfind(std::string("Zentrix crashed: ") + c.name + "\nBacktrace:\n", 0), 0u)
            << report;
        // At least the handler's own frame and the one that crashed.
        EXPECT_GE(std::count(report.begin(), report.end(), '\n'), 4) << report;
    }
}

TEST(CrashReports, TheNextStartFilesTheReportUnderItsOwnNumber) {
    TempDir dir;
    EXPECT_FALSE(CrashReports::TakeLastReport(dir.path()));
    for (int n = 1; n <= 2; ++n) {
        std::ofstream(dir / CrashReports::PENDING_FILE) << "report " << n;
        auto filed = CrashReports::TakeLastReport(dir.path());
        ASSERT_TRUE(filed);
        EXPECT_EQ(*filed, dir / ("crash-" + std::to_string(n) + ".txt"));
        EXPECT_EQ(ReadText(*filed), "report " + std::to_string(n));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / CrashReports::PENDING_FILE));
    EXPECT_FALSE(CrashReports::TakeLastReport(dir.path()));
}

TEST(CrashReports, TheProgramSaysTheLastRunCrashedOnceAndCollectsReportsAgain) {
    TempDir dir;
    const std::filesystem::path data = dir / "data";
    std::filesystem::create_directories(data);
    ASSERT_TRUE(WIFSIGNALED(CrashChild(data, SIGABRT)));
    // Past the splash: the shell, and with it the crash reports, come up in the game scene.
    const std::string logFile = (dir / "log").string();
    const std::vector<std::string> args{"--headless", "--data-dir", data.string(), "--frames",
                                        "600",        "--log",      logFile};
    auto first = testing_support::RunZentrix(args, "", 60s);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string filed = (data / "crash-1.txt").string();
    std::string log = ReadText(logFile);
    EXPECT_NE(log.find("warning\tThe last run crashed; its report is " + filed), std::string::npos) << log;
    EXPECT_NE(log.find("Crashlytics: crash reports are collected"), std::string::npos) << log;
    EXPECT_NE(ReadText(filed).find("Zentrix crashed: SIGABRT"), std::string::npos);
    auto second = testing_support::RunZentrix(args, "", 60s);
    ASSERT_EQ(second.status, 0) << second.err;
    log = ReadText(logFile);
    EXPECT_EQ(log.find("The last run crashed"), std::string::npos) << log;
}

TEST(AnalyticsEventFile, EachEventIsOneJsonLine) {
    auto& analytics = engine::sdk::AnalyticsStandIn::Instance();
    analytics.Reset();
    TempDir dir;
    analytics.SetEventFile(dir / "events.jsonl");
    analytics.LogEvent("level_complete", {{"item_id", std::int64_t{0}},
                                          {"game_id", std::string("com.zentrix")},
                                          {"score", std::string("120")}});
    analytics.LogEvent("odd \"name\"\n", {{"bad", std::string("\xff\xfe")}});
    analytics.Reset();
    analytics.LogEvent("after reset", {});
    std::ifstream in(dir / "events.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"name":"level_complete","parameters":[
        {"name":"item_id","value":0},{"name":"game_id","value":"com.zentrix"},{"name":"score","value":"120"}]})"));
    EXPECT_EQ(lines[1]["name"], "odd \"name\"\n");
    EXPECT_EQ(lines[1]["parameters"][0]["value"], "\xEF\xBF\xBD\xEF\xBF\xBD");
    analytics.Reset();
}

} // namespace
