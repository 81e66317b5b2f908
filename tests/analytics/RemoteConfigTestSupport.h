#pragma once
// Shared fixture of the analytics tests: a headless engine over stand-ins reset to
// their defaults, with frames stepped against the backend thread so that every SDK
// completion lands on a fixed frame.
#include "ShellFakes.h"
#include "TempDir.h"
#include "TestEngine.h"

#include "analytics/FirebaseInitializer.h"
#include "analytics/FirebaseRemoteConfigController.h"
#include "engine/sdk/analytics/AnalyticsStandIn.h"
#include "engine/sdk/analytics/BackendThread.h"
#include "engine/sdk/remoteconfig/RemoteConfigStandIn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace testing_support {

inline void ResetAnalyticsBackend() {
    engine::sdk::BackendThread::Shutdown();
    engine::sdk::RemoteConfigStandIn::Instance().Reset();
    engine::sdk::AnalyticsStandIn::Instance().Reset();
    FirebaseRemoteConfigController::ResetStatics();
    FirebaseInitializer::ResetStatics();
}

class AnalyticsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAnalyticsBackend();
        mainThread = std::this_thread::get_id();
        h = std::make_unique<HeadlessEngine>();
    }
    void TearDown() override {
        h.reset();
        ResetAnalyticsBackend();
    }

    // Points the remote-configuration SDK at a file holding `text` (nullopt: no file).
    void ServeFile(const std::optional<std::string>& text,
                   engine::sdk::FetchOutcome outcome = engine::sdk::FetchOutcome::success,
                   double fetchSeconds = 0) {
        if (text) std::ofstream(dir / "remote.json") << *text;
        engine::sdk::RemoteConfigStandInConfig config;
        config.source = "remote.json";
        config.baseFolder = dir.path();
        config.outcome = outcome;
        config.fetchSeconds = fetchSeconds;
        engine::sdk::RemoteConfigStandIn::Instance().Configure(config);
    }
    // The launch objects: the SDK initializer and the remote-configuration controller.
    FirebaseRemoteConfigController* StartLaunchObjects() {
        h->scene().CreateObject("FirebaseInitializer")->AddComponent<FirebaseInitializer>();
        auto* controller = h->scene()
                               .CreateObject("FirebaseRemoteConfigController")
                               ->AddComponent<FirebaseRemoteConfigController>();
        testing_support::StartLaunchSteps();
        return controller;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            h->Frames(1);
            engine::sdk::BackendThread::WaitIdle();
        }
    }
    // Steps until `done` holds or `maxFrames` passed; true when it holds.
    bool FramesUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    TempDir dir;
    std::unique_ptr<HeadlessEngine> h;
    std::thread::id mainThread;
};

} // namespace testing_support
