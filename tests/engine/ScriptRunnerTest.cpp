/*
 * Drives the engine with small text scripts and checks frame counts, pointer and key input, screen
 * size, printed state and error messages. A script is checked as a whole before it runs, then each
 * command steps frames or changes engine state in turn. A probe component notes the frame in which
 * it saw input, so the tests can tell apart commands that take one frame and those that take two.
 * Output goes to a string stream, and errors come back through a string when Run returns false.
 */
#include "TestEngine.h"

#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/runtime/ScriptRunner.h"
#include "engine/runtime/StateReport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {
// Records what the pointer did each frame.
struct PointerProbe : ComponentT<PointerProbe> {
    std::vector<std::string> seen;
    void OnFrame() override {
        // Down is tested before up, so a press and release within one frame are recorded in that
        // order.
        if (Input::GetPointerDown()) seen.push_back("down@" + std::to_string(Time::frameCount()));
        if (Input::GetPointerUp()) seen.push_back("up@" + std::to_string(Time::frameCount()));
        if (Input::GetKeyDown(Key::escape)) seen.push_back("esc@" + std::to_string(Time::frameCount()));
    }
};
} // namespace

TEST(ScriptRunner, CommandsDriveFramesInputAndState) {
    HeadlessEngine h;
    auto* probe = h.scene().CreateObject("probe")->AddComponent<PointerProbe>();
    // The registration is not tied to the engine here, so its id is kept and removed at the end.
    // Otherwise the extra field would stay for later tests.
    int id = StateReport::Add("test", [](nlohmann::ordered_json& s) { s["probe"] = 7; });
    std::ostringstream out;
    ScriptRunner::Hooks hooks;
    // Turns a button name into the screen point to press, and an empty result means that there is
    // no such button.
    hooks.findButton = [](const std::string& n) -> std::optional<Vector2> {
        if (n == "PlayButton") return Vector2{10, 20};
        return std::nullopt;
    };
    ScriptRunner runner(h.engine, hooks, out);
    // Two frames use numbers 0 and 1, so tap presses in 2 and releases in 3, click takes 4 and 5,
    // and the key takes 6. Half a second is 30 frames, 7 to 36, which puts tapnow in 37 and
    // clicknow in 38. The comment and the blank line cost nothing.
    std::istringstream script("frames 2   # comment\n\ntap 5 5\nclick PlayButton\nkey escape\nseconds 0.5\n"
                              "tapnow 5 5\nclicknow PlayButton\nresize 600 800 0 40 600 700\nstate\n");
    std::string error;
    ASSERT_TRUE(runner.Run(script, "t.txt", error)) << error;
    // tapnow and clicknow press and release within one frame.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down@2", "up@3", "down@4", "up@5", "esc@6", "down@37",
                                                     "up@37", "down@38", "up@38"}));
    EXPECT_EQ(Screen::width(), 600);
    EXPECT_EQ(Screen::height(), 800);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 40, 600, 700}));
    auto state = nlohmann::json::parse(out.str());
    // The terms follow the script's commands and add up to 39. Resizing and printing the state add
    // no frames.
    EXPECT_EQ(state["frame"], 2 + 2 + 2 + 1 + 30 + 1 + 1);
    EXPECT_EQ(state["timeScale"], 1.0);
    EXPECT_EQ(state["probe"], 7);
    StateReport::Remove(id);
}

TEST(ScriptRunner, ErrorsNameTheLine) {
    HeadlessEngine h;
    std::ostringstream out;
    ScriptRunner runner(h.engine, {}, out);
    // Each pair holds a script and the start of its expected message. No hooks are given, so click
    // and aim report that nothing was found. The line number counts from 1, and the last case
    // fails because a safe area 700 wide does not fit in a screen of 600.
    const std::pair<std::string, std::string> cases[] = {
        {"frames 1\njump\n", "t.txt:2: unknown command 'jump'"},
        {"frames x\n", "t.txt:1: 'frames' expects a whole number from 0 to 10000000, got 'x'"},
        {"frames 99999999999999\n", "t.txt:1: 'frames' expects a whole number from 0 to 10000000"},
        {"frames 10000001\n", "t.txt:1: 'frames' expects a whole number from 0 to 10000000"},
        {"seconds 1e30\n", "t.txt:1: 'seconds' expects a number from 0 to 166667, got '1e30'"},
        {"seconds -1\n", "t.txt:1: 'seconds' expects a number from 0 to 166667"},
        {"press 1\n", "t.txt:1: 'press' expects X Y in screen pixels"},
        {"click Nope\n", "t.txt:1: 'click': no active, visible, interactable button named 'Nope'"},
        {"aim 10\n", "t.txt:1: 'aim': there is no launch point"},
        {"focus maybe\n", "t.txt:1: 'focus' expects 'on' or 'off'"},
        {"resize 600\n", "t.txt:1: 'resize' expects W H, or W H X Y SW SH"},
        {"resize 10 800\n", "t.txt:1: 'resize' expects a size of at least 64 x 64 pixels"},
        {"resize 600 99999\n", "t.txt:1: 'resize' expects whole numbers from 0 to 8192"},
        {"resize 600 800 0 0 700 800\n", "t.txt:1: 'resize': the safe area must have a size and lie inside"},
    };
    for (auto& [text, expect] : cases) {
        std::istringstream in(text);
        std::string error;
        EXPECT_FALSE(runner.Run(in, "t.txt", error));
        // Searching backwards from position 0 can match just at the start, so this is a test for a
        // prefix, and details after it may vary.
        EXPECT_EQ(error.rfind(expect, 0), 0u) << error;
    }
}

// A bad line anywhere stops the script before its first line has run.
TEST(ScriptRunner, TheWholeScriptIsCheckedBeforeItRuns) {
    HeadlessEngine h;
    auto* probe = h.scene().CreateObject("probe")->AddComponent<PointerProbe>();
    std::ostringstream out;
    ScriptRunner runner(h.engine, {}, out);
    // Every script has valid commands before its bad last line, so a runner that checked line by
    // line while running would already have stepped frames, printed state or paused.
    for (const char* text : {"frames 5\ntap 1 1\nstate\nframes -1\n", "state\npause\nquit now\n",
                             "tap 3 3\n# fine\n\nkey enter\n"}) {
        std::istringstream in(text);
        std::string error;
        EXPECT_FALSE(runner.Run(in, "t.txt", error)) << text;
        EXPECT_EQ(error.rfind("t.txt:", 0), 0u) << error;
    }
    // Each of these checks covers one effect the good lines would have had: frames passed, input
    // seen, text printed, engine paused.
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_TRUE(probe->seen.empty());
    EXPECT_TRUE(out.str().empty());
    EXPECT_FALSE(h.engine.isPaused());
}

TEST(ScriptRunner, PauseStopsTheSceneFromAdvancing) {
    HeadlessEngine h;
    struct Pauser : ComponentT<Pauser> {
        std::vector<bool> events;
        int frames = 0;
        void OnAppPause(bool p) override { events.push_back(p); }
        void OnFrame() override { ++frames; }
    };
    auto* p = h.scene().CreateObject("p")->AddComponent<Pauser>();
    std::ostringstream out;
    ScriptRunner runner(h.engine, {}, out);
    // The ten frames between pause and resume do not reach OnFrame, so the count is 1 + 1 = 2. The
    // pause hook runs once for each change, with true and then false.
    std::istringstream in("frames 1\npause\nframes 10\nresume\nframes 1\n");
    std::string error;
    ASSERT_TRUE(runner.Run(in, "t", error)) << error;
    EXPECT_EQ(p->events, (std::vector<bool>{true, false}));
    EXPECT_EQ(p->frames, 2);
}
