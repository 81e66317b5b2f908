// The fault suite: the shipped program against damaged stores, hostile saves,
// hostile HTTP answers from a loopback server and kill -9. Every case must end in a
// clear log line and a game that can still be played, and no kill may take anything
// the game had confirmed. Run it alone with tools/fault-suite.sh.
#include "LoopbackServer.h"
#include "ProgramRun.h"
#include "TempDir.h"

#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <zlib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::TempDir;
using testing_support::ZentrixProcess;
using namespace std::chrono_literals;
using Json = nlohmann::json;

// Through the splash to the menu, one game, one volley, then the state: for a profile
// that has seen the tutorial, and for one that has not.
constexpr const char* PLAY_ONE_TURN = "seconds 6\nclick PlayButton\nframes 30\naim -15\nseconds 4\nstate\n";
constexpr const char* PLAY_FIRST_TURN =
    "seconds 6\nclick PlayButton\nclick TutorialCloseButton\nframes 30\naim -15\nseconds 4\nstate\n";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct GameRun {
    ProgramResult result;
    std::string log;
    std::vector<Json> states;
};

// The program on `dataDir` with a script on standard input and a log file.
GameRun Play(const fs::path& dataDir, const std::string& script, std::vector<std::string> extra = {}) {
    const fs::path log = dataDir.parent_path() / (dataDir.filename().string() + ".log");
    std::vector<std::string> args{"--headless", "--data-dir", dataDir.string(), "--log", log.string(),
                                  "--seed",     "3"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"--script", "-"});
    GameRun run;
    run.result = testing_support::RunZentrix(args, script, 120s);
    run.log = ReadText(log);
    run.states = testing_support::StateLines(run.result.out);
    return run;
}

// The tutorial closes if it shows; the game is in play and a volley scored.
void ExpectPlayable(const GameRun& run, const std::string& what) {
    EXPECT_EQ(run.result.status, 0) << what << ": " << run.result.err;
    ASSERT_FALSE(run.states.empty()) << what;
    EXPECT_EQ(run.states.back()["gameState"], "game") << what;
    EXPECT_GE(run.states.back()["score"].get<int>(), 2) << what << ": a turn was played";
}

// ---- damaged stores ----------------------------------------------------------------

// A profile as the program leaves it after some play: best score, coins (the tutorial
// not yet seen, so that every case plays the same script whatever the damage kept).
void WriteProfile(const fs::path& dataDir) {
    engine::PrefsStore store;
    ASSERT_TRUE(store.Open(dataDir).ok);
    store.SetInt("zentrix_HIGHSCORE", 20);
    store.SetInt("zentrix_SPECIALPOINTS", 35);
    for (int i = 0; i < 60; ++i)
        store.SetString("padding" + std::to_string(i), std::string(300, 'p'));
    ASSERT_TRUE(store.Save());
    store.Close();
    sqlite3* db = nullptr;
    sqlite3_open((dataDir / engine::PrefsStore::FILE_NAME).c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void Rewrite(const fs::path& file, const std::function<void(std::string&)>& change) {
    std::string bytes = ReadText(file);
    change(bytes);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(Fault, DamagedStoresEndInALogLineAKeptCopyAndAPlayableGame) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> damage;
    };
    const Case cases[] = {
        {"cut by one byte", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 1); }},
        {"cut in half", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"page headers flipped",
         [](const fs::path& f) {
             Rewrite(f, [](std::string& b) {
                 for (size_t page = 4096; page < b.size(); page += 4096)
                     b[page] = static_cast<char>(b[page] ^ 0x5a);
             });
         }},
        {"random bytes flipped",
         [](const fs::path& f) {
             Rewrite(f, [](std::string& b) {
                 std::mt19937 random(11);
                 for (int i = 0; i < 64; ++i) {
                     size_t at = 100 + random() % (b.size() - 100);
                     b[at] = static_cast<char>(b[at] ^ (1 + random() % 255));
                 }
             });
         }},
        {"all zeros",
         [](const fs::path& f) { Rewrite(f, [](std::string& b) { b.assign(b.size(), '\0'); }); }},
        {"one byte", [](const fs::path& f) { Rewrite(f, [](std::string& b) { b = "Z"; }); }},
        {"empty", [](const fs::path& f) { Rewrite(f, [](std::string& b) { b.clear(); }); }},
        {"index damage",
         [](const fs::path& f) {
             // The key index's entry "zentrix_HIGHSCORE" no longer matches the table.
             Rewrite(f, [](std::string& b) {
                 size_t table = b.find("zentrix_HIGHSCORE");
                 size_t index = b.find("zentrix_HIGHSCORE", table + 1);
                 if (index != std::string::npos) b[index + 9] = 'X';
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir / "data";
        WriteProfile(data);
        c.damage(data / engine::PrefsStore::FILE_NAME);
        const std::string damaged = ReadText(data / engine::PrefsStore::FILE_NAME);

        GameRun run = Play(data, PLAY_FIRST_TURN);
        EXPECT_NE(
            run.log.find("PrefsStore: " + (data / engine::PrefsStore::FILE_NAME).string() + " is damaged ("),
            std::string::npos)
            << run.log;
        bool kept = false;
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path().filename().string().starts_with("prefs.sqlite3.corrupt-") &&
                entry.path().string().find("-wal") == std::string::npos)
                kept = kept || ReadText(entry.path()) == damaged;
        EXPECT_TRUE(kept) << "the damaged file is kept byte for byte";
        ExpectPlayable(run, c.name);
        // The new store holds what was played.
        GameRun again = Play(data, "seconds 6\nstate\n");
        ASSERT_FALSE(again.states.empty());
        EXPECT_GE(again.states.back()["highScore"].get<int>(), run.states.back()["score"].get<int>());
        EXPECT_EQ(again.log.find("is damaged"), std::string::npos) << "the fresh store is sound";
    }
}

// ---- hostile saves -----------------------------------------------------------------

TEST(Fault, HostileSavedGamesAreSetAsideWithALogLineAndANewGameStarts) {
    struct Case {
        const char* name;
        std::string record;
        const char* logged;
    };
    const Case cases[] = {
        {"nested 90,000 deep", std::string(90000, '[') + std::string(90000, ']'),
         "nested deeper than 256 levels"},
        {"larger than any game", "\"" + std::string(5u << 20, 'x') + "\"", "larger than"},
        {"not an object", "[1,2,3]", "the saved game is not applied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir / "data";
        {
            engine::PrefsStore store;
            ASSERT_TRUE(store.Open(data).ok);
            store.SetInt("zentrix_TUTORIALSHOWN", 1);
            store.SetString("save", c.record);
            ASSERT_TRUE(store.Save());
        }
        GameRun run = Play(data, PLAY_ONE_TURN);
        EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log.substr(0, 2000);
        ExpectPlayable(run, c.name);
    }
}

// ---- hostile HTTP answers ----------------------------------------------------------

std::string Gzip(size_t zeros) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string in(zeros, '\0'), out(zeros / 100 + 1024, '\0');
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The remote-configuration source is the one address the program fetches by itself.
TEST(Fault, HostileHttpAnswersEndInALogLineAndThePlainTuning) {
    testing_support::LoopbackServer server;
    using testing_support::LoopbackRequest;
    using testing_support::LoopbackSend;
    using testing_support::LoopbackServer;
    server.Route("/huge", [](const LoopbackRequest&, const LoopbackSend& send) {
        if (!send("HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n")) return;
        std::string chunk(1 << 16, '{');
        for (int i = 0; i < 50000 && send(chunk); ++i) {
        }
    });
    // Made before the server starts: compressing 64 MiB on the first request took longer
    // than the fetch's 1 s limit on a loaded host.
    static const std::string bomb = Gzip(64u << 20);
    server.Route("/gzip-bomb", [](const LoopbackRequest&) {
        return LoopbackServer::Answer(200, bomb, "application/json", {"Content-Encoding: gzip"});
    });
    server.Route("/elsewhere", [&server](const LoopbackRequest&) {
        return LoopbackServer::Answer(302, "", "text/plain",
                                      {"Location: http://localhost:" + std::to_string(server.port()) + "/x"});
    });
    server.Route("/endless", [](const LoopbackRequest&, const LoopbackSend& send) {
        if (!send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n{")) return;
        for (int i = 0; i < 400 && send(" "); ++i)
            std::this_thread::sleep_for(10ms);
    });
    server.Route("/deep", [](const LoopbackRequest&) {
        return LoopbackServer::Answer(200, std::string(90000, '[') + std::string(90000, ']'),
                                      "application/json");
    });
    server.Start();
    struct Case {
        const char* path;
        const char* logged;
    };
    for (const auto& c :
         {Case{"/huge", "failed: the answer is larger than 262144 bytes"},
          Case{"/gzip-bomb", "failed: the answer is larger than 262144 bytes"},
          Case{"/elsewhere", "failed: refused a redirect to http://localhost:"},
          Case{"/endless", "failed: Operation timed out"}, Case{"/deep", "nested deeper than 256 levels"}}) {
        SCOPED_TRACE(c.path);
        TempDir dir;
        GameRun run = Play(dir / "data", PLAY_FIRST_TURN,
                           {"--set", "standins.remoteConfig.source=" + server.Url(c.path), "--set",
                            "net.totalTimeoutSeconds=1"});
        EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log.substr(0, 3000);
        EXPECT_EQ(run.result.status, 0) << run.result.err;
        ASSERT_FALSE(run.states.empty());
        EXPECT_EQ(run.states.back()["gameState"], "game");
    }
}

// ---- kill -9 -----------------------------------------------------------------------

// Plays turns and is killed at a random moment after a confirmed turn; the next start
// must have everything the last confirmed state showed. Repeated on one profile.
TEST(Fault, KillNineAtAnyMomentLosesNothingConfirmed) {
    TempDir dir;
    const fs::path data = dir / "data";
    std::mt19937 random(2024);
    bool tutorialSeen = false;
    std::string state = "menu";
    int checked = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string script = "seconds 6\n";
        if (state != "game")
            script += tutorialSeen ? "click PlayButton\n" : "click PlayButton\nclick TutorialCloseButton\n";
        for (int turn = 0; turn < 30; ++turn)
            script += "aim " + std::to_string(static_cast<int>(random() % 120) - 60) + "\nseconds 5\nstate\n";
        ZentrixProcess player(
            {"--headless", "--data-dir", data.string(), "--seed", std::to_string(round), "--script", "-"},
            script);
        // A state line between turns (no ball out, rows at rest) shows what the game has
        // committed: the end of every completed turn is.
        Json confirmed;
        const int wanted = 1 + static_cast<int>(random() % 3);
        for (int seen = 0, lines = 0; seen < wanted && lines < 30; ++lines) {
            auto line = player.ReadLine(60s);
            if (!line) break;
            auto j = Json::parse(*line, nullptr, false);
            if (j.is_object() && j.contains("score") && j["ballsInFlight"] == 0 && j["isShooting"] == false &&
                j["rowsMoving"] == false) {
                confirmed = j;
                ++seen;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        player.Signal(SIGKILL);
        ProgramResult killed = player.Wait(20s);
        if (!confirmed.is_object()) continue; // the game ended (the script stops at its next aim)
        ++checked;
        tutorialSeen = true;

        GameRun next = Play(data, "seconds 6\nstate\n");
        ASSERT_EQ(next.result.status, 0) << next.result.err;
        ASSERT_FALSE(next.states.empty());
        const Json& after = next.states.back();
        EXPECT_GE(after["highScore"].get<int>(), confirmed["highScore"].get<int>());
        EXPECT_GE(after["coins"].get<int>(), confirmed["coins"].get<int>());
        if (confirmed["gameState"] == "game" && after["gameState"] == "game") {
            EXPECT_GE(after["score"].get<int>(), confirmed["score"].get<int>()) << "the running game resumes";
        }
        EXPECT_EQ(after["screens"].dump().find("tutorial"), std::string::npos) << "the tutorial flag is kept";
        EXPECT_EQ(next.log.find("is damaged"), std::string::npos) << "a kill never tears the store";
        state = after["gameState"].get<std::string>();
    }
    // A round whose game ends before a turn is at rest checks nothing; most rounds do.
    EXPECT_GE(checked, 6) << "rounds killed after a confirmed turn";
}

} // namespace
