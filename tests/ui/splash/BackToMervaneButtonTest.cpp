/*
 * Drives the button in a headless engine against a fake hub class registered by name with the
 * platform, or with none registered. Fixture builds the scene and counts calls of the hub's
 * OnClick; the tests then advance frames, click or press the back key, and read that count and the
 * animator's clip. The class registry and the input state are global, so Fixture clears both
 * before building and again when it is destroyed.
 */
#include "TestEngine.h"

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "ui/splash/BackToMervaneButton.h"

#include <gtest/gtest.h>

#include <optional>

using namespace engine;
using testing_support::HeadlessEngine;
using Zentrix::Scripts::MervixAPI::BackToMervaneButton;

namespace {

// Starting values for the fake hub's static members. The animation is expected to stop once the
// first reaches the second: 2 of 3 keeps "attention", 3 of 3 and 9 of 3 give "idle".
struct Hub {
    int globalClicksCount = 0;
    int clicksToStopAnimation = 0;
};

// A button with an attention animation playing, built with or without the hub's class.
struct Fixture {
    HeadlessEngine h;
    Animator* animator = nullptr;
    BackToMervaneButton* button = nullptr;
    int hubClicks = 0;

    explicit Fixture(std::optional<Hub> hub) {
        Input::Reset();
        Platform::UnregisterClass(BackToMervaneButton::HUB_CLASS);
        // An empty optional leaves the class unregistered. Registration comes before the button is
        // created, so the button can already find the hub when it first looks.
        if (hub)
            Platform::RegisterClass(
                BackToMervaneButton::HUB_CLASS,
                {{"globalClicksCount", StaticMember::Value(hub->globalClicksCount)},
                 {"clicksToStopAnimation", StaticMember::Value(hub->clicksToStopAnimation)},
                 {"OnClick", StaticMember::Method([this] { ++hubClicks; })}});
        // Held until the constructor returns, so the object gets its animator, clips and playing
        // animation before it activates.
        auto hold = h.scene().HoldActivation();
        SceneObject* o = h.scene().CreateObject("BackToMervaneButton");
        animator = o->AddComponent<Animator>();
        animator->clips = {{"attention", 1.0f, true, {}}, {"idle", 1.0f, true, {}}};
        animator->Play("attention");
        button = o->AddComponent<BackToMervaneButton>();
    }
    ~Fixture() {
        // The registered OnClick captures this fixture, so it must leave the registry before the
        // fixture is gone.
        Platform::UnregisterClass(BackToMervaneButton::HUB_CLASS);
        Input::Reset();
    }
    // Sends only the key down event; the key then counts as held until ReleaseEscape.
    void PressEscape() { Input::Push({InputEvent::Type::keyDown, {}, Key::escape}); }
    void ReleaseEscape() { Input::Push({InputEvent::Type::keyUp, {}, Key::escape}); }
};

} // namespace

TEST(BackToMervaneButton, StopsItsAnimationOnceTheHubCountedEnoughClicksAndDoesNothingWithoutHub) {
    struct Case {
        const char* name;
        std::optional<Hub> hub;
        const char* clip; // after creation
    } cases[] = {
        {"no hub", std::nullopt, "attention"},
        {"below the limit", Hub{2, 3}, "attention"},
        {"at the limit", Hub{3, 3}, "idle"},
        {"past the limit", Hub{9, 3}, "idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.hub);
        // One frame lets the button compare the hub's counts before the clip is read.
        f.h.Frames(1);
        EXPECT_EQ(f.animator->currentClip(), c.clip);

        f.button->OnClick();
        EXPECT_EQ(f.hubClicks, c.hub ? 1 : 0);
        f.h.Frames(30);
        EXPECT_TRUE(f.animator->isPlaying()) << "the button's own animation is untouched by clicks";
    }
}

// The back key hands over on the frame it goes down; holding it does not repeat, a
// second press does. Without the hub nothing happens at all.
TEST(BackToMervaneButton, BackKeyClicksOncePerPress) {
    for (bool withHub : {true, false}) {
        SCOPED_TRACE(withHub ? "hub" : "no hub");
        // A count of 0 against a limit of 5 keeps "attention" playing. The fake OnClick raises
        // hubClicks, not the registered count, so two presses do not bring the limit closer.
        Fixture f(withHub ? std::optional<Hub>(Hub{0, 5}) : std::nullopt);
        f.h.Frames(1);
        f.PressEscape();
        f.h.Frames(1);
        EXPECT_EQ(f.hubClicks, withHub ? 1 : 0) << "on the frame the key goes down";
        f.h.Frames(10);
        EXPECT_EQ(f.hubClicks, withHub ? 1 : 0) << "held, not repeated";
        f.ReleaseEscape();
        // The release gets a frame of its own, so the next key down arrives as a new press.
        f.h.Frames(1);
        f.PressEscape();
        f.h.Frames(1);
        EXPECT_EQ(f.hubClicks, withHub ? 2 : 0);
        EXPECT_EQ(f.animator->currentClip(), "attention");
    }
}
