#include "TestEngine.h"
#include "engine/render/RenderFixture.h"

#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/StateReport.h"
#include "engine/sdk/dialogs/NativeDialogView.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/sdl/OffscreenPresenter.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::sdk;
using testing_support::HeadlessEngine;

namespace {

EngineConfig ScreenOf(int w, int h) {
    EngineConfig c;
    c.screenWidth = w;
    c.screenHeight = h;
    return c;
}

struct DialogFixture : ::testing::Test {
    // Declared ahead of the other members, so the engine exists before a test shows anything.
    // TearDown resets the dialogs while it is still alive.
    HeadlessEngine h;
    NativeDialogsStandIn& dialogs = NativeDialogsStandIn::Instance();
    std::vector<std::string> calls;

    explicit DialogFixture(EngineConfig cfg = {}) : h(cfg) {}
    void SetUp() override { dialogs.Reset(); }
    void TearDown() override { dialogs.Reset(); }

    // The returned closure keeps its own copy of the text but points to the fixture, so it must
    // not run after the fixture is gone.
    std::function<void()> Record(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    // Each button records its own label and a dismissal records "dismiss", so calls tells the ways
    // of leaving a dialog apart.
    DialogRequest Request(std::string title, std::vector<std::string> labels) {
        DialogRequest r{
            std::move(title), "Please check your internet connection and try again", {}, Record("dismiss")};
        for (auto& l : labels)
            r.buttons.push_back({l, Record(l)});
        return r;
    }
    // Press and release get a frame each, as with a real finger. An event just waits in Input
    // until a frame runs.
    void Tap(Vector2 p) {
        Input::Push({InputEvent::Type::pointerDown, p});
        h.Frames(1);
        Input::Push({InputEvent::Type::pointerUp, p});
        h.Frames(1);
    }
    // Escape plays the part of the back key, again with one frame for the press and one for the
    // release.
    void Back() {
        Input::Push({InputEvent::Type::keyDown, {}, Key::escape});
        h.Frames(1);
        Input::Push({InputEvent::Type::keyUp, {}, Key::escape});
        h.Frames(1);
    }
};

} // namespace

TEST_F(DialogFixture, ButtonsAreNamedByLabelAndAClickRunsItsCallbackOnce) {
    ASSERT_TRUE(dialogs.Show(Request("Warning", {"Try Again", "Quit"})));
    h.Frames(1);
    ui::Button* button = ui::EventSystem::FindActiveButton("Dialog/Quit");
    ASSERT_NE(button, nullptr);
    EXPECT_NE(ui::EventSystem::FindActiveButton("Dialog/Try Again"), nullptr);
    // An ordered_json compares its keys in sequence, so this also fixes the order title, message,
    // buttons in the report.
    EXPECT_EQ(engine::StateReport::Collect()["dialog"],
              (nlohmann::ordered_json{{"title", "Warning"},
                                      {"message", "Please check your internet connection and try again"},
                                      {"buttons", {"Try Again", "Quit"}}}));

    // Read before the first tap, because the button goes away with its dialog and could not be
    // asked for its centre afterwards.
    Vector2 at = button->screenCenter();
    Tap(at);
    Tap(at); // the dialog is gone: a second tap reaches nothing of it
    EXPECT_EQ(calls, (std::vector<std::string>{"Quit"}));
    EXPECT_FALSE(dialogs.IsShowing());
    EXPECT_EQ(ui::EventSystem::FindActiveButton("Dialog/Quit"), nullptr);
    // Looking up a missing key in this JSON type also gives null, so the check holds whether the
    // entry is absent or null.
    EXPECT_TRUE(engine::StateReport::Collect()["dialog"].is_null());
}

TEST_F(DialogFixture, TheBackdropTakesEveryTouchBeneathTheDialog) {
    // The game canvas has a very high sort order and its button is as large as the screen, so a
    // touch that got past the dialog would be counted wherever it landed.
    ui::Canvas* game = ui::UiFactory::CreateCanvas(h.scene(), "Game", 32767);
    int gameClicks = 0;
    ui::Button* under =
        ui::UiFactory::CreateButton(game->gameObject(), "PlayButton", {1080, 1920}, Color::White());
    under->onClick.AddListener([&] { ++gameClicks; });
    dialogs.Show(Request("", {"Ok"}));
    h.Frames(1);

    Tap({40, 40}); // on the backdrop, far from the box
    EXPECT_TRUE(ui::EventSystem::IsPointerOverUI());
    EXPECT_EQ(gameClicks, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(dialogs.IsShowing());
}

TEST_F(DialogFixture, BackKeyDismissesOnlyTheTopmostDialog) {
    dialogs.Show(Request("first", {"Ok"}));
    h.Frames(1);
    DialogRequest second = Request("second", {"Ok"});
    // Replaces the shared "dismiss" record, so that the calls show which of the two dialogs was
    // closed.
    second.onDismiss = Record("dismiss second");
    dialogs.Show(std::move(second));
    h.Frames(1);

    Back();
    EXPECT_EQ(calls, (std::vector<std::string>{"dismiss second"}));
    // Stops the test if nothing is left showing, since the next line dereferences the result.
    ASSERT_TRUE(dialogs.Topmost());
    EXPECT_EQ(dialogs.Topmost()->title, "first");
    Back();
    EXPECT_EQ(calls, (std::vector<std::string>{"dismiss second", "dismiss"}));
    EXPECT_FALSE(dialogs.IsShowing());
}

TEST_F(DialogFixture, RateButtonOpensTheStorePageThenRunsOnRate) {
    // Forgets pages opened earlier, so the list compared below holds just the one from this test.
    Platform::Reset();
    std::vector<std::string> openedBefore;
    // The rate callback copies the opened pages at the moment it runs. Had the page opened after
    // the callback, the copy would be empty, so this one value proves both the address and the
    // order.
    dialogs.ShowRate({"Rate us", "Do you like the game?", "Rate", "No, thanks", "Later",
                      "https://play.google.com/store/apps/details?id=com.zentrix.game",
                      [&] { openedBefore = Platform::OpenedUrls(); }, Record("cancel"), Record("later"),
                      Record("dismiss")});
    h.Frames(1);
    EXPECT_EQ(dialogs.Topmost()->buttons, (std::vector<std::string>{"Rate", "No, thanks", "Later"}));
    Tap(ui::EventSystem::FindActiveButton("Dialog/Rate")->screenCenter());
    EXPECT_EQ(openedBefore,
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.zentrix.game"}));
    // The other three callbacks would have left a record here: rating counts neither as cancel,
    // nor later, nor dismiss.
    EXPECT_TRUE(calls.empty());
    Platform::Reset();
}

TEST_F(DialogFixture, DialogsOutliveASceneLoad) {
    Scene::RegisterScene("dialog-load-scene", [](Scene& s) { s.CreateObject("Thing"); });
    dialogs.Show(Request("kept", {"Ok"}));
    h.scene().LoadScene("dialog-load-scene");
    // Lets the scene load happen before the button is looked up. The tap afterwards shows that the
    // dialog still works and is not merely drawn.
    h.Frames(2);
    ASSERT_NE(ui::EventSystem::FindActiveButton("Dialog/Ok"), nullptr);
    Tap(ui::EventSystem::FindActiveButton("Dialog/Ok")->screenCenter());
    EXPECT_EQ(calls, (std::vector<std::string>{"Ok"}));
}

// The box, its texts and buttons fit the screen at their own font sizes on the
// phone shapes the game runs on, and a long message shrinks instead of overflowing.
TEST(NativeDialogLayout, BoxAndTextsFitTheScreen) {
    struct Case {
        int w, h;
        int buttons;
        int messageRepeats;
    };
    // The first five cases vary the screen shape and the number of buttons with a one-sentence
    // message. The last repeats the sentence 60 times to force the font to shrink.
    for (Case c : {Case{1080, 1920, 1, 1}, Case{1080, 2340, 2, 1}, Case{450, 800, 3, 1}, Case{800, 450, 2, 1},
                   Case{1080, 1920, 5, 1}, Case{450, 800, 2, 60}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " buttons " +
                     std::to_string(c.buttons) + " repeats " + std::to_string(c.messageRepeats));
        HeadlessEngine h(ScreenOf(c.w, c.h));
        auto& dialogs = NativeDialogsStandIn::Instance();
        // The singleton may still hold a dialog from an earlier test, and FindFirst below could
        // then return the wrong view.
        dialogs.Reset();
        std::string message;
        for (int i = 0; i < c.messageRepeats; ++i)
            message += "In order to play this game you must disable your VPN connection. ";
        std::vector<DialogButton> buttons;
        for (int i = 0; i < c.buttons; ++i)
            buttons.push_back({"Try Again " + std::to_string(i), {}});
        dialogs.Show({"Warning", message, buttons, {}});
        h.Frames(1);
        auto* view = h.scene().FindFirst<NativeDialogView>();
        ASSERT_NE(view, nullptr);

        Rect screen{0, 0, static_cast<float>(c.w), static_cast<float>(c.h)};
        // Allows half a pixel on each edge for rounding in the layout.
        auto inside = [](Rect outer, Rect inner) {
            return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
                   inner.x + inner.width <= outer.x + outer.width + 0.5f &&
                   inner.y + inner.height <= outer.y + outer.height + 0.5f;
        };
        Rect box = view->box()->screenRect();
        EXPECT_TRUE(inside(screen, box));
        Rect title = view->titleText()->GetComponent<ui::RectTransform>()->screenRect();
        Rect msg = view->messageText()->GetComponent<ui::RectTransform>()->screenRect();
        EXPECT_TRUE(inside(box, title));
        EXPECT_TRUE(inside(box, msg));
        // Screen y grows downwards, so the title's lower edge is y + height and must not pass the
        // top of the message.
        EXPECT_LE(title.y + title.height, msg.y + 0.5f); // title above the message
        EXPECT_FLOAT_EQ(view->titleText()->FittedFontSize(), NativeDialogView::TITLE_FONT);
        if (c.messageRepeats == 1)
            EXPECT_FLOAT_EQ(view->messageText()->FittedFontSize(), NativeDialogView::MESSAGE_FONT);
        else
            EXPECT_LT(view->messageText()->FittedFontSize(), NativeDialogView::MESSAGE_FONT);
        for (auto& b : view->buttons()) {
            Rect r = b->GetComponent<ui::RectTransform>()->screenRect();
            EXPECT_TRUE(inside(box, r));
            EXPECT_GE(r.y, msg.y + msg.height - 0.5f); // buttons below the message
        }
        // Runs while this case's engine still exists; the next case builds a new one.
        dialogs.Reset();
    }
}

// The dialog is drawn over everything: the box's colour in its middle, the game
// darkened around it.
TEST(NativeDialogDrawing, BoxDrawsOverADimmedGame) {
    for (auto [w, hgt] : {std::pair{1080, 1920}, std::pair{1080, 2340}, std::pair{450, 800}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        HeadlessEngine h(ScreenOf(w, hgt));
        OffscreenPresenter presenter;
        auto* cam = h.scene().CreateObject("Main Camera")->AddComponent<Camera>();
        // A strong colour makes the dimming measurable: 45% of (200, 40, 40) is the (90, 18, 18)
        // expected in the corner.
        cam->background = Color::RGBA8(200, 40, 40);
        auto& dialogs = NativeDialogsStandIn::Instance();
        dialogs.Reset();
        dialogs.Show({"Warning", "Ads are not ready. Please wait and try again.", {{"Ok", {}}}, {}});
        h.Frames(1);
        ASSERT_TRUE(presenter.Render(h.scene(), h.engine.physicsAlpha()));
        Rect box = h.scene().FindFirst<NativeDialogView>()->box()->screenRect();
        auto corner = testing_support::PixelAt(presenter.surface(), 2, 2);
        EXPECT_TRUE(testing_support::IsColor(corner, {90, 18, 18}, 14)); // 45% of the red background
        // Eight pixels in from the box's left edge at half its height, to read the box's own
        // colour.
        auto inBox = testing_support::PixelAt(presenter.surface(), static_cast<int>(box.x + 8),
                                              static_cast<int>(box.y + box.height * 0.5f));
        EXPECT_TRUE(testing_support::IsColor(inBox, {250, 250, 252}, 6));
        dialogs.Reset();
    }
}
