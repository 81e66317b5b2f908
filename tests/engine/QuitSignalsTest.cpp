#include "TestEngine.h"

#include "engine/os/QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

// Raises SIGTERM from inside the physics catch-up of one frame.
struct SignalOnThirdStep : ComponentT<SignalOnThirdStep> {
    int steps = 0;
    bool quitSeen = false;
    void OnPhysicsStep() override {
        if (++steps == 3) std::raise(SIGTERM);
    }
    void OnAppQuit() override { quitSeen = true; }
};

} // namespace

// A frame that would run millions of physics steps still ends at the signal.
TEST(QuitSignals, ASignalEndsTheFrameInsideThePhysicsLoopAndQuits) {
    InstallQuitSignals();
    EngineConfig config;
    config.fixedStep = 1e-6f; // 16667 steps a frame
    HeadlessEngine h(config);
    auto* probe = h.scene().CreateObject("probe")->AddComponent<SignalOnThirdStep>();
    h.Frames(1); // OnStart
    probe->steps = 0;
    h.engine.StepFrames(Engine::MAX_FRAMES);
    EXPECT_EQ(probe->steps, 3);
    EXPECT_TRUE(h.engine.quitRequested());
    EXPECT_TRUE(probe->quitSeen);
    ResetQuitSignal();
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
}
