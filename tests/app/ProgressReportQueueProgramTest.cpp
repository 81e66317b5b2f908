// The shipped program's progress reports against the development stats server when it
// is slow or the program is killed: every report built (each "RequestString = " line
// of the log) reaches the server, at the latest at the next start, and the reports
// waiting in between are kept in the data directory, private to the user.
#include "ProgramRun.h"
#include "StatsServerProcess.h"
#include "TempDir.h"
#include "analytics/NetworkStatsSender.h"
#include "analytics/ProgressReportQueue.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::ReadText;
using testing_support::StatsServer;
using testing_support::TempDir;
using testing_support::ZentrixProcess;

// The request targets (path and query) of the log's "RequestString = " lines, in order.
std::vector<std::string> BuiltReports(const std::string& log, const StatsServer& server) {
    std::vector<std::string> targets;
    std::istringstream lines(log);
    const std::string mark = "RequestString = " + server.Url("");
    for (std::string line; std::getline(lines, line);)
        if (auto at = line.find(mark); at != std::string::npos)
            targets.push_back(line.substr(at + mark.size()));
    return targets;
}

// How many times the server received each progress report.
std::map<std::string, int> Received(const StatsServer& server) {
    std::map<std::string, int> received;
    for (const auto& r : server.Requests())
        // Keyed as the log shows a report: the advertising id masked but for its end.
        if (r["kind"] == "progress")
            ++received[engine::Url::MaskQueryValue(r["target"].get<std::string>(), "gaid")];
    return received;
}

// Reports the file still holds: "+ID" lines not crossed out by a "-ID" line.
std::set<std::string> StoredIds(const std::filesystem::path& file) {
    std::set<std::string> open;
    std::istringstream lines(ReadText(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("+")) open.insert(line.substr(1, line.find(' ') - 1));
        if (line.starts_with("-")) open.erase(line.substr(1));
    }
    return open;
}

std::vector<std::string> Args(const StatsServer& server, const TempDir& data, const std::string& log) {
    return {"--headless",
            "--seed",
            "1",
            "--data-dir",
            data.path().string(),
            "--set",
            "urls.stats=" + server.Url("/"),
            "--set",
            "urls.consent=" + server.Url("/"),
            "--log",
            log};
}

void SetServerDelay(const StatsServer& server, const std::string& seconds) {
    ASSERT_EQ(engine::HttpClient::GetSync(server.Url("/control?delay=" + seconds)).status, 200);
}

// How often `what` occurs in `text`.
int ReportOccurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// A second start against a server that answers at once: it sends what the first left,
// and is stopped (SIGTERM) once every report of `built` has arrived (or after a minute).
void NextStartDelivers(const StatsServer& server, const TempDir& data,
                       const std::vector<std::string>& built) {
    const std::string log = (data / "second.log").string();
    auto args = Args(server, data, log);
    args.insert(args.end(), {"--frames", "10000000"});
    ZentrixProcess second(args);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto allArrived = [&] {
        auto received = Received(server);
        for (const auto& target : built)
            if (!received.contains(target)) return false;
        return true;
    };
    while (!allArrived() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Answered reports are crossed out as their answers come, a frame later.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    second.Signal(SIGTERM);
    auto result = second.Wait(std::chrono::seconds(30));
    EXPECT_EQ(result.status, 0) << result.err;

    const auto received = Received(server);
    for (const auto& target : built)
        EXPECT_TRUE(received.contains(target)) << "lost: " << target;
    EXPECT_NE(ReadText(log).find("unsent from an earlier run, sent first"), std::string::npos);
    EXPECT_TRUE(StoredIds(data / ProgressReportQueue::FILE_NAME).empty()) << "all answered, none kept";
}

// The server answers after 20 s, longer than the bot's game takes even on a slow, loaded
// machine under a sanitizer (a shorter delay let every answer in before the quit there,
// and then nothing was left to keep).
TEST(ProgressReportQueueProgramTest, ASlowServerLosesNoReportToAQuit) {
    StatsServer server({"--delay", "20", "--faults-on", "progress"});
    ASSERT_GT(server.port(), 0);
    TempDir data;
    const std::string log = (data / "first.log").string();
    auto args = Args(server, data, log);
    args.insert(args.end(), {"--autoplay", "1"});
    auto first = testing_support::RunZentrix(args, "", std::chrono::seconds(240));
    ASSERT_EQ(first.status, 0) << first.err;
    const auto built = BuiltReports(ReadText(log), server);
    ASSERT_GE(built.size(), 10u) << "the bot collects coins";

    // The quit did not wait for the slow answers: what was not answered is kept, privately.
    const auto file = data / ProgressReportQueue::FILE_NAME;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::size_t kept = StoredIds(file).size();
    EXPECT_GT(kept, 0u);
    EXPECT_LE(Received(server).size() + kept, built.size() + NetworkStatsSender::MAX_IN_FLIGHT);

    SetServerDelay(server, "0");
    NextStartDelivers(server, data, built);
    // At most the reports on the wire when the first run quit went twice, besides those
    // sent again after a time-out (a first run slower than a request's time limit, as
    // under a sanitizer on a loaded machine, logs each one).
    int copies = 0;
    for (const auto& [target, count] : Received(server))
        copies += count;
    const int resent = ReportOccurrences(ReadText(log), "= Request Error:") +
                       ReportOccurrences(ReadText((data / "second.log").string()), "= Request Error:");
    EXPECT_LE(copies, static_cast<int>(built.size()) + NetworkStatsSender::MAX_IN_FLIGHT + resent);
}

TEST(ProgressReportQueueProgramTest, AKilledRunLosesNoReport) {
    StatsServer server({"--delay", "20", "--faults-on", "progress"});
    ASSERT_GT(server.port(), 0);
    TempDir data;
    const std::string log = (data / "first.log").string();
    auto args = Args(server, data, log);
    // The bot plays until it is killed, after its first game.
    args.push_back("--autoplay");
    ZentrixProcess first(args);
    bool played = false;
    while (!played)
        if (auto line = first.ReadLine(std::chrono::seconds(120)); !line)
            break;
        else
            played = line->starts_with("{");
    ASSERT_TRUE(played) << "a game ended";
    first.Signal(SIGKILL);
    auto killed = first.Wait(std::chrono::seconds(10));
    EXPECT_EQ(killed.signal, SIGKILL);
    const auto built = BuiltReports(ReadText(log), server);
    ASSERT_GE(built.size(), 10u);
    EXPECT_EQ(StoredIds(data / ProgressReportQueue::FILE_NAME).size(), built.size()) << "none answered yet";

    SetServerDelay(server, "0");
    NextStartDelivers(server, data, built);
}

} // namespace
