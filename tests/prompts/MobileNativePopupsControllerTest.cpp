#include "TestEngine.h"

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/ui/Ui.h"
#include "prompts/MobileNativePopupsController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace engine;
using engine::sdk::NativeDialogsStandIn;
using testing_support::HeadlessEngine;

namespace {

struct PopupsFixture : ::testing::Test {
    HeadlessEngine h;
    NativeDialogsStandIn& dialogs = NativeDialogsStandIn::Instance();
    MobileNativePopupsController* popups = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        dialogs.Reset();
        popups = MobileNativePopupsController::instance();
        ASSERT_NE(popups, nullptr);
    }
    void TearDown() override { dialogs.Reset(); }

    std::function<void()> Record(std::string what) {
        // The text is copied into the callback, but the fixture is held by pointer, so a callback
        // must not run after the fixture is gone.
        return [this, what] { calls.push_back(what); };
    }
    std::string Shown() {
        auto top = dialogs.Topmost();
        // An empty result means no dialog or a dialog without a title, so tests that use this give
        // their dialogs titles.
        return top ? top->title : "";
    }
    void Message(const std::string& title) {
        popups->ShowMessage(title, "Please check your internet connection and try again", "Ok",
                            Record(title + " ok"), Record(title + " dismiss"));
    }
};

} // namespace

TEST_F(PopupsFixture, QueuedRequestsWaitForTheCloseAndTheGapAndShowInOrder) {
    Message("A");
    Message("B");
    Message("C");
    EXPECT_EQ(Shown(), "A");
    EXPECT_TRUE(MobileNativePopupsController::isShowingNow());
    // The dialog on screen is not counted, only those behind it.
    EXPECT_EQ(popups->queuedCount(), 2u);
    h.Seconds(5);
    EXPECT_EQ(Shown(), "A"); // one dialog at a time, however long the first stays

    ASSERT_TRUE(dialogs.Press("Ok"));
    EXPECT_EQ(calls, (std::vector<std::string>{"A ok"}));
    // The gap is checked from both sides: at 0.25 seconds nothing shows yet, and 0.05 seconds plus
    // one frame later "B" is up.
    h.Seconds(0.25);
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(MobileNativePopupsController::isShowingNow()); // the closing gap counts as showing
    h.Seconds(0.05);
    h.Frames(1);
    EXPECT_EQ(Shown(), "B");
    dialogs.Press("Ok");
    h.Seconds(0.32);
    EXPECT_EQ(Shown(), "C");
    EXPECT_EQ(popups->queuedCount(), 0u);
    // "C" is on screen but was not pressed, so it has added nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"A ok", "B ok"}));
}

TEST_F(PopupsFixture, ARequestSoonAfterACloseOpensWhenTheGapHasPassed) {
    // The gap counts from the close, not from the new request. For 0.1 the waits are 0.1 + 0.18 =
    // 0.28 seconds, still closed, then 0.31, open; 0.2 reaches the same totals.
    for (double after : {0.1, 0.2}) {
        SCOPED_TRACE(after);
        Message("first");
        dialogs.Press("Ok");
        h.Seconds(after);
        Message("late");
        EXPECT_EQ(Shown(), "");
        h.Seconds(0.28 - after);
        EXPECT_EQ(Shown(), "");
        h.Seconds(0.03);
        EXPECT_EQ(Shown(), "late");
        dialogs.Press("Ok");
        // Lets the gap after "late" run out, so that the next row's first dialog opens at once.
        h.Seconds(1);
        EXPECT_FALSE(MobileNativePopupsController::isShowingNow());
    }
}

TEST_F(PopupsFixture, BackKeyRunsOnlyTheDismissCallbackAndStillHoldsTheGap) {
    Message("A");
    h.Frames(1);
    // Press and release go in separate frames, as a real key would arrive; escape plays the back
    // key.
    Input::Push({InputEvent::Type::keyDown, {}, Key::escape});
    h.Frames(1);
    Input::Push({InputEvent::Type::keyUp, {}, Key::escape});
    h.Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"A dismiss"}));
    EXPECT_FALSE(dialogs.IsShowing());
    EXPECT_TRUE(MobileNativePopupsController::isShowingNow());
    h.Seconds(0.3);
    EXPECT_FALSE(MobileNativePopupsController::isShowingNow());
    Message("B"); // the gap is over: shows at once
    EXPECT_EQ(Shown(), "B");
}

TEST_F(PopupsFixture, ClickingTheDialogButtonThroughInputRunsItsCallbackOnce) {
    Message("A");
    h.Frames(1);
    ui::Button* ok = ui::EventSystem::FindActiveButton("Dialog/Ok");
    ASSERT_NE(ok, nullptr);
    // Kept in a variable because the button is gone after the first tap, and the second tap must
    // land on the same spot.
    Vector2 at = ok->screenCenter();
    for (int tap = 0; tap < 2; ++tap) {
        Input::Push({InputEvent::Type::pointerDown, at});
        h.Frames(1);
        Input::Push({InputEvent::Type::pointerUp, at});
        h.Frames(1);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"A ok"}));
}

TEST_F(PopupsFixture, EachButtonRunsItsOwnCallback) {
    using Show = std::function<void()>;
    Show yesNo = [this] {
        popups->ShowDialog("t", "m", "Yes", "No", Record("yes"), Record("no"), Record("dismiss"));
    };
    Show custom = [this] {
        popups->ShowCustom("t", "m", {{"One", Record("1")}, {"Two", Record("2")}, {"Three", Record("3")}},
                           Record("dismiss"));
    };
    // Passes no callbacks at all: pressing the button must still close the dialog and start the
    // gap.
    Show bare = [this] { popups->ShowMessage("", "Ads are not ready. Please wait and try again.", "Ok"); };
    // There is no callback for a dismissal here, which is why the dismissed row expects an empty
    // list and not "later" or "cancel".
    Show rate = [this] {
        popups->ShowRate("Rate", "m", "Rate", "No", "Later", Record("rate"), Record("cancel"),
                         Record("later"));
    };
    struct Case {
        const char* name;
        Show show;
        std::vector<std::string> labels;
        std::string press; // empty: dismissed
        std::vector<std::string> expected;
    };
    const std::vector<std::string> yesNoLabels{"Yes", "No"}, rateLabels{"Rate", "No", "Later"};
    for (const Case& c : {
             Case{"dialog first", yesNo, yesNoLabels, "Yes", {"yes"}},
             Case{"dialog second", yesNo, yesNoLabels, "No", {"no"}},
             Case{"dialog dismissed", yesNo, yesNoLabels, "", {"dismiss"}},
             Case{"custom third", custom, {"One", "Two", "Three"}, "Three", {"3"}},
             Case{"custom dismissed", custom, {"One", "Two", "Three"}, "", {"dismiss"}},
             Case{"message without callbacks", bare, {"Ok"}, "Ok", {}},
             Case{"rate cancelled", rate, rateLabels, "No", {"cancel"}},
             Case{"rate later", rate, rateLabels, "Later", {"later"}},
             Case{"rate dismissed", rate, rateLabels, "", {}},
         }) {
        SCOPED_TRACE(c.name);
        calls.clear();
        c.show();
        // Stops the test if the dialog was queued instead of shown, since the next line reads
        // through this result.
        ASSERT_TRUE(dialogs.Topmost());
        EXPECT_EQ(dialogs.Topmost()->buttons, c.labels);
        if (c.press.empty())
            dialogs.Dismiss();
        else
            dialogs.Press(c.press);
        EXPECT_EQ(calls, c.expected);
        EXPECT_TRUE(MobileNativePopupsController::isShowingNow());
        // Outlasts the gap; without it the next row's dialog would be queued and not be on top
        // when it is checked.
        h.Seconds(0.35);
        EXPECT_FALSE(MobileNativePopupsController::isShowingNow());
    }
}

TEST_F(PopupsFixture, RateOpensTheStorePageThenRunsOnRate) {
    Platform::Reset();
    MobileNativePopupsController::SetStoreAppPageBase("https://store.example/");
    std::vector<std::string> openedAtRate;
    // Copies the list of opened addresses at the moment the callback runs. If the page were opened
    // after the callback, the copy would be empty.
    popups->ShowRate("Rate", "m", "Rate", "No", "Later", [&] { openedAtRate = Platform::OpenedUrls(); });
    dialogs.Press("Rate");
    EXPECT_EQ(openedAtRate, (std::vector<std::string>{"https://store.example/store/apps/details?id=" +
                                                      Platform::PackageIdentifier()}));
    // The base is static and outlives the fixture, and the next test expects this value.
    MobileNativePopupsController::SetStoreAppPageBase("https://play.google.com/");
    Platform::Reset();
}

// The package id comes from settings: it is one query value, never more of the address.
TEST_F(PopupsFixture, TheStorePageAddressPercentEncodesThePackageId) {
    // The platform settings are global, so the original id is kept and put back below.
    const std::string saved = Platform::PackageIdentifier();
    Platform::Configure({"com.zentrix.game&x=1#frag ü", {}, false});
    // The characters with a meaning in a query are escaped: & becomes %26, = becomes %3D and #
    // becomes %23. The space becomes %20, and ü becomes its two UTF-8 bytes, %C3%BC; the dots
    // stay.
    EXPECT_EQ(MobileNativePopupsController::appLink(),
              "https://play.google.com/store/apps/details?id=com.zentrix.game%26x%3D1%23frag%20%C3%BC");
    Platform::Configure({saved, {}, false});
    EXPECT_EQ(MobileNativePopupsController::appLink(),
              "https://play.google.com/store/apps/details?id=" + saved);
}

TEST_F(PopupsFixture, DismissedRateDialogLetsTheNextQueuedDialogShow) {
    popups->ShowRate("Rate", "m", "Rate", "No", "Later");
    Message("next");
    // Closing without a choice, and with no callbacks given, must start the gap like a button
    // press; otherwise "next" would wait in the queue for good.
    dialogs.Dismiss();
    h.Seconds(0.32);
    EXPECT_EQ(Shown(), "next");
}
