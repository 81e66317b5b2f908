// The web view's page for an address that does not load: what it tells the player.
#include "engine/scene/SceneObject.h"
#include "engine/sdk/webview/WebView.h"
#include "engine/ui/Text.h"

#include "TestEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using engine::sdk::WebView;

// The load ends in failed rather than staying in loading, and the view then fills named Text
// objects with the title, the address and advice. The checks find those objects by name in the
// scene, so renaming one in the view breaks them.
TEST(WebViewErrorPageTest, APageThatCannotBeLoadedSaysWhatToDo) {
    testing_support::HeadlessEngine h;
    engine::SceneObject* holder = h.scene().CreateObject("View");
    WebView* view = holder->AddComponent<WebView>();
    h.Frames(1);
    // Port 9 (discard) refuses at once on this machine.
    view->Load("http://127.0.0.1:9/page.html");
    // The deadline bounds the loop: a load stuck in loading trips the ASSERT below after ten
    // seconds instead of hanging the run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (view->status() == WebView::Status::loading && std::chrono::steady_clock::now() < end) {
        h.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(view->status(), WebView::Status::failed);

    // A missing object, or one without a Text, gives an empty string, so the check fails and no
    // null is dereferenced.
    auto text = [&](const char* name) -> std::string {
        engine::SceneObject* o = h.scene().FindAny(name);
        auto* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
        return t ? t->text : "";
    };
    EXPECT_EQ(text("Title"), "This page can't be loaded");
    EXPECT_NE(text("Address").find("127.0.0.1:9/page.html"), std::string::npos);
    EXPECT_FALSE(text("Reason").empty());
    const std::string hint = text("Hint");
    EXPECT_NE(hint.find("internet connection"), std::string::npos) << hint;
    EXPECT_NE(hint.find("press Reload"), std::string::npos) << hint;
    EXPECT_NE(h.scene().FindAny("WebView/Reload"), nullptr);
}

} // namespace
