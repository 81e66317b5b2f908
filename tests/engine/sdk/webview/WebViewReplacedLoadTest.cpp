// A page load replaced by a newer one: the older answer, already on its way to the
// main thread, never reaches the view.
#include "engine/runtime/MainThreadQueue.h"
#include "engine/runtime/StandInThread.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdk/webview/WebView.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"

#include "LoopbackServer.h"
#include "TestEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using engine::sdk::WebView;

TEST(WebViewReplacedLoad, TheAnswerOfAReplacedLoadIsDroppedAndTheNewerOneShows) {
    testing_support::LoopbackServer server;
    std::atomic<bool> releaseB{false};
    server.Route("/a.html", [](const testing_support::LoopbackRequest&) {
        return testing_support::LoopbackServer::Answer(200, "page A", "text/html");
    });
    server.Route("/b.html",
                 [&](const testing_support::LoopbackRequest&, const testing_support::LoopbackSend& send) {
                     while (!releaseB.load())
                         if (!send(""))
                             return; // the server stops
                         else
                             std::this_thread::sleep_for(std::chrono::milliseconds(2));
                     send(testing_support::LoopbackServer::Answer(200, "page B", "text/html"));
                 });
    server.Start();

    testing_support::HeadlessEngine h;
    engine::StandInClock::Attach(0, 0.01); // the held page must not hold the frames
    WebView* view = h.scene().CreateObject("View")->AddComponent<WebView>();
    h.Frames(1);
    engine::ClearMainThreadQueue();

    view->Load(server.Url("/a.html"));
    // Page A is fetched and its answer handed to the main thread, not yet drained...
    engine::StandInClock::RunDue(engine::Time::realTimeAsDouble());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine::MainThreadQueueSize() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(engine::MainThreadQueueSize(), 1u);
    // ...when page B replaces it.
    view->Load(server.Url("/b.html"));
    h.Frames(3);
    EXPECT_EQ(view->status(), WebView::Status::loading) << "page A's answer reached the view";
    EXPECT_EQ(view->url(), server.Url("/b.html"));

    releaseB = true;
    while (view->status() == WebView::Status::loading && std::chrono::steady_clock::now() < end) {
        h.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(view->status(), WebView::Status::loaded);
    bool shownB = false, shownA = false;
    for (auto* t : h.scene().FindAll<engine::ui::Text>()) {
        shownB = shownB || t->text.find("page B") != std::string::npos;
        shownA = shownA || t->text.find("page A") != std::string::npos;
    }
    EXPECT_TRUE(shownB);
    EXPECT_FALSE(shownA);
}

} // namespace
