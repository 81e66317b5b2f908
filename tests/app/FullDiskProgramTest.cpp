// A full disk or a file-size limit (RLIMIT_FSIZE, as `ulimit -f` sets it) met by the
// shipped program: the write fails and is handled (SIGXFSZ does not end the process),
// the player is told once while saves fail, the exit status says the progress could
// not be kept, and no half-written or temporary file stays in the data directory.
#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::ProgramOptions;
using testing_support::TempDir;

std::set<std::string> Names(const std::filesystem::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// A limit too small for the data directory's first files: the start fails with the
// data-directory status and its reason, and leaves nothing half made (the probe, the
// advertising id's side file).
TEST(FullDiskProgram, AStartThatCannotWriteEndsWithItsReasonAndLeavesNoTemporaryFile) {
    struct Case {
        rlim_t limit;
        const char* what;
    };
    for (const Case& c :
         {Case{0, "nothing can be written"}, Case{10, "the probe fits, the identifier does not"}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto data = dir / "data";
        ProgramOptions options;
        options.fileSizeLimit = c.limit;
        auto r = testing_support::RunZentrix({"--headless", "--frames", "10", "--data-dir", data.string()},
                                             "", 60s, options);
        EXPECT_EQ(r.signal, 0) << "ended by " << strsignal(r.signal);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        for (const std::string& name : Names(data))
            EXPECT_TRUE(name == "zentrix.lock") << name << " was left in the data directory";
    }
}

constexpr int VOLLEYS = 10;

size_t Mentions(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The game under a 64 KiB file-size limit, `answerAfter` the volley after which the
// dialog is answered (-1: never), a state line after each volley.
testing_support::ProgramResult PlayUnderTheLimit(const std::filesystem::path& data, int answerAfter) {
    std::string script = "seconds 7\nclick PlayButton\nframes 30\nclick TutorialCloseButton\nframes 30\n";
    for (int i = 0; i < VOLLEYS; ++i) {
        script += "aim " + std::to_string(i % 2 ? 25 + i : -25 - i) + "\nseconds 6\nstate\n";
        if (i == answerAfter) script += "clicknow Dialog/OK\nframes 30\n";
    }
    ProgramOptions options;
    options.fileSizeLimit = 64 * 1024;
    return testing_support::RunZentrix(
        {"--headless", "--seed", "3", "--data-dir", data.string(), "--script", "-"}, script, 120s, options);
}

// Saves start failing during play (each turn's save grows the store's journal past the
// limit). The player sees a dialog that says so over the game; answered, it does not
// come back while the following turns fail to save too. The process is not killed,
// and the exit status and message say the progress since the last good save is lost.
// The store the next run opens is that save, not damaged.
TEST(FullDiskProgram, SavesThatFailDuringPlayAreToldByOneDialogAndTheExitStatusSaysProgressWasLost) {
    TempDir dir;
    auto first = PlayUnderTheLimit(dir / "first", -1);
    EXPECT_EQ(first.signal, 0) << "ended by " << strsignal(first.signal);
    ASSERT_EQ(first.status, 5) << first.err;
    auto states = testing_support::StateLines(first.out);
    ASSERT_EQ(states.size(), static_cast<size_t>(VOLLEYS));
    auto shown = std::find_if(states.begin(), states.end(), [](auto& s) { return !s["dialog"].is_null(); });
    ASSERT_NE(shown, states.end()) << "the player was never told: " << first.err;
    EXPECT_EQ((*shown)["gameState"], "game");
    EXPECT_EQ((*shown)["dialog"]["title"], "Progress not saved");
    EXPECT_EQ((*shown)["dialog"]["buttons"], nlohmann::json::array({"OK"}));
    EXPECT_NE((*shown)["dialog"]["message"].get<std::string>().find("disk I/O error"), std::string::npos);
    const int answerAfter = static_cast<int>(shown - states.begin());
    ASSERT_LE(answerAfter, VOLLEYS - 5) << "the limit was reached late; the turns after it test nothing";

    // The same run, the dialog answered as soon as it shows.
    const auto data = dir / "second";
    auto r = PlayUnderTheLimit(data, answerAfter);
    EXPECT_EQ(r.signal, 0) << "ended by " << strsignal(r.signal);
    ASSERT_EQ(r.status, 5) << r.err;
    states = testing_support::StateLines(r.out);
    ASSERT_EQ(states.size(), static_cast<size_t>(VOLLEYS));
    for (int i = answerAfter + 1; i < VOLLEYS; ++i) {
        EXPECT_TRUE(states[i]["dialog"].is_null()) << "a dialog again after volley " << i;
        EXPECT_GT(states[i]["score"].get<int>(), states[i - 1]["score"].get<int>()) << "a turn was played";
    }
    EXPECT_EQ(Mentions(r.err, "Progress cannot be saved"), 1u) << r.err;
    EXPECT_EQ(Mentions(r.err, "PrefsStore: cannot save"), 1u) << r.err;
    EXPECT_NE(r.err.find("zentrix: your progress since the last save could not be kept: disk I/O error"),
              std::string::npos)
        << r.err;

    auto next = testing_support::RunZentrix({"--headless", "--frames", "30", "--data-dir", data.string()});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.log.find("is damaged"), std::string::npos) << next.log;
    for (const std::string& name : Names(data))
        EXPECT_TRUE(name.find(".tmp") == std::string::npos && name.find("corrupt") == std::string::npos)
            << name;
}

} // namespace
