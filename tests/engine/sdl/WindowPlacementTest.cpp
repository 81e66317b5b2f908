// The window's place under window managers that add their frame to a requested
// position: the client area ends exactly at the target, launch after launch (the
// stored place does not creep) and after full screen and back.
#include "engine/sdl/WindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::WindowPlacement;

// SDL over a window manager: a request reads back at once as asked (SDL keeps the
// asked place), and `lag` frames later as where the manager put the client area: the
// request plus the frame's offset, for the first `offsetMoves` requests (all when -1).
struct FakeManagedWindow : engine::WindowMover {
    int offsetX = 0, offsetY = 0, lag = 2, offsetMoves = -1;
    int x = 0, y = 0;
    int pendingX = 0, pendingY = 0, framesToMove = -1;
    std::vector<std::pair<int, int>> requests;

    void Position(int& px, int& py) const override {
        px = x;
        py = y;
    }
    void RequestPosition(int rx, int ry) override {
        requests.emplace_back(rx, ry);
        x = rx;
        y = ry;
        const bool offset = offsetMoves < 0 || static_cast<int>(requests.size()) <= offsetMoves;
        pendingX = rx + (offset ? offsetX : 0);
        pendingY = ry + (offset ? offsetY : 0);
        framesToMove = lag;
    }
    void Frame() {
        if (framesToMove > 0 && --framesToMove == 0) {
            x = pendingX;
            y = pendingY;
        }
    }
};

void RunFrames(FakeManagedWindow& w, WindowPlacement& p, int frames) {
    for (int i = 0; i < frames; ++i) {
        w.Frame();
        p.Check(w);
    }
}

TEST(WindowPlacementTest, TheClientAreaEndsAtTheTargetWhateverFrameTheManagerAdds) {
    struct Case {
        const char* manager;
        int offsetX, offsetY, lag, offsetMoves;
        size_t requests; // how many requests it took
    };
    const Case cases[] = {
        {"no frame", 0, 0, 2, -1, 1},
        {"title bar of 20, frame placed where the client was asked", 0, 20, 2, -1, 2},
        {"title bar and borders, slow manager", 4, 24, 20, -1, 2},
        {"frame added on the first request only", 0, 39, 1, 1, 3},
        {"frame up and to the left", -3, -18, 3, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manager);
        FakeManagedWindow w;
        w.offsetX = c.offsetX;
        w.offsetY = c.offsetY;
        w.lag = c.lag;
        w.offsetMoves = c.offsetMoves;
        WindowPlacement p;
        p.MoveTo(w, 300, 200);
        RunFrames(w, p, WindowPlacement::WATCH_FRAMES * 3);
        EXPECT_EQ(w.x, 300);
        EXPECT_EQ(w.y, 200);
        EXPECT_EQ(w.requests.size(), c.requests);
        EXPECT_FALSE(p.watching()) << "the watch ends";
    }
}

// Each launch stores where the window is and the next one asks for it: ten launches
// under a manager with a 20 px title bar leave it where it was.
TEST(WindowPlacementTest, AStoredPlaceDoesNotCreepOverLaunches) {
    int storedX = 120, storedY = 80;
    for (int launch = 0; launch < 10; ++launch) {
        FakeManagedWindow w;
        w.offsetY = 20;
        WindowPlacement p;
        p.MoveTo(w, storedX, storedY);
        RunFrames(w, p, 200);
        storedX = w.x;
        storedY = w.y;
    }
    EXPECT_EQ(storedX, 120);
    EXPECT_EQ(storedY, 80);
}

// A manager that keeps moving the window, or a player dragging it away during the
// watch, is not fought: a few corrections at most, and a large move stays.
TEST(WindowPlacementTest, ItGivesUpOnAManagerThatKeepsMovingAndLeavesTheWindowWhereThePlayerDragsIt) {
    struct Stubborn : FakeManagedWindow {
        void RequestPosition(int rx, int ry) override {
            FakeManagedWindow::RequestPosition(rx, ry);
            pendingY = ry + 20 + 10 * static_cast<int>(requests.size()); // never the same offset
        }
    } stubborn;
    WindowPlacement p;
    p.MoveTo(stubborn, 100, 100);
    RunFrames(stubborn, p, WindowPlacement::WATCH_FRAMES * 6);
    EXPECT_EQ(stubborn.requests.size(), 1u + WindowPlacement::MAX_CORRECTIONS);
    EXPECT_FALSE(p.watching());

    FakeManagedWindow w;
    WindowPlacement q;
    q.MoveTo(w, 100, 100);
    RunFrames(w, q, 5);
    w.x = 700; // dragged by the player
    w.y = 400;
    RunFrames(w, q, 5);
    EXPECT_EQ(w.x, 700);
    EXPECT_EQ(w.y, 400);
    EXPECT_EQ(w.requests.size(), 1u);
}

} // namespace
