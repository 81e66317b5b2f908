// The shipped program quits at once whatever the network does: a SIGTERM while the
// consent page drips or never answers, or while the remote configuration's server is
// silent, ends the program in moments even with a two-minute transfer limit, and the
// data directory is free for the next start at once.
#include "LoopbackServer.h"
#include "ProgramRun.h"
#include "TempDir.h"
#include "consent/GDPRConsent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::LoopbackRequest;
using testing_support::LoopbackSend;
using testing_support::LoopbackServer;
using testing_support::TempDir;
using testing_support::ZentrixProcess;

std::atomic<bool> g_release{false};

TEST(QuitNetworkProgramTest, ASigtermEndsTheProgramAtOnceWhateverTheServerDoes) {
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        bool drip;
    };
    const std::string pagePath =
        "/" + std::string(GDPRConsent::PAGE_PATH).substr(0, std::string(GDPRConsent::PAGE_PATH).find('?'));
    for (const Case& c : {Case{"dripping consent page", {"standins.consent.dialogState=applies"}, true},
                          Case{"silent consent server", {"standins.consent.dialogState=applies"}, false},
                          Case{"silent remote configuration", {}, false}}) {
        SCOPED_TRACE(c.name);
        g_release = false;
        std::atomic<int> asked{0};
        LoopbackServer server;
        auto answer = [&, drip = c.drip](const LoopbackRequest&, const LoopbackSend& send) {
            ++asked;
            if (drip) send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
            // A byte every 100 ms, or nothing, until the test is over.
            for (int i = 0; i < 1200 && !g_release; ++i) {
                if (drip && !send("<")) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        };
        server.Route(pagePath, answer);
        server.Route("/config", answer);
        server.Start();
        TempDir data;
        std::vector<std::string> args{"--headless",
                                      "--data-dir",
                                      data.path().string(),
                                      "--set",
                                      "urls.consent=" + server.Url("/"),
                                      "--set",
                                      "net.totalTimeoutSeconds=120",
                                      "--frames",
                                      "10000000"};
        if (c.settings.empty()) {
            args.insert(args.end(), {"--set", "standins.remoteConfig.source=" + server.Url("/config")});
        } else {
            for (const auto& s : c.settings)
                args.insert(args.end(), {"--set", s});
        }
        ZentrixProcess program(args);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (asked == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GT(asked.load(), 0) << "the program asked the server";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));

        const auto signalled = std::chrono::steady_clock::now();
        program.Signal(SIGTERM);
        auto result = program.Wait(std::chrono::seconds(150));
        const auto took = std::chrono::steady_clock::now() - signalled;
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.status, 0) << result.err;
        // It takes well under a second; the bound only tells "at once" from "when the
        // transfer times out" (two minutes here) on a loaded host.
        EXPECT_LT(took, std::chrono::seconds(5));

        auto next =
            testing_support::RunZentrix({"--headless", "--data-dir", data.path().string(), "--frames", "1"});
        EXPECT_EQ(next.status, 0) << "the data directory is free: " << next.err;
        g_release = true;
    }
}

} // namespace
