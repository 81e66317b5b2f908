#pragma once
// The program's game scene (BuildGameScene: playfield, shop, screens, fitting) in a
// headless engine over a preference store in a temp folder, with an ads manager the
// test controls and a way to play a volley without aiming: a stand-in ball is put into
// the ball container while the shooter reports firing, and taken out again. The
// player has seen the tutorial unless a test says otherwise (tutorialSeen).
#include "TempDir.h"
#include "TestEngine.h"

#include "ads/AdNetworksManager.h"
#include "app/GameScene.h"
#include "app/Shell.h"
#include "core/ZentrixPlayerPrefsManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/progress/SaveStateController.h"
#include "game/progress/ScoreHandler.h"
#include "game/rows/Brick.h"
#include "game/rows/Row.h"
#include "game/rows/RowObject.h"
#include "game/rows/RowsGenerator.h"
#include "game/rows/RowsManager.h"
#include "game/session/GameBounds.h"
#include "game/session/GameManager.h"
#include "game/shooting/Ball.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/Pointer.h"
#include "game/shooting/ShootHandler.h"
#include "ui/screens/PlayButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game_test {

using namespace Zentrix::Scripts;

// Records what the game asks of the ads; a rewarded video is "loaded" when told so.
struct FakeAds : IAdnetworksManager {
    bool rewardedLoaded = false;
    bool grantReward = true;
    std::vector<std::string> interstitials;
    int banners = 0;
    int rewardedShown = 0;

    engine::SceneObject* GameObject() const override { return nullptr; }
    void HideBanner() override {}
    void ShowBanner(const std::string&, const std::string&, bool) override { ++banners; }
    void ShowInterstitial(const std::string& name) override { interstitials.push_back(name); }
    void ShowInterstitial(std::function<void()> onClosed, const std::string& id) override {
        interstitials.push_back(id);
        if (onClosed) onClosed();
    }
    void ShowRewardedVideo(std::function<void(bool)> cb, const std::string&, bool, const std::string&,
                           std::function<void()>) override {
        ++rewardedShown;
        if (cb) cb(grantReward);
    }
    bool IsInterstitialLoaded(const std::string&) override { return false; }
    bool IsRewardedVideoReady(const std::string&) override { return rewardedLoaded; }
    bool RewardedVideoLoaded(const std::string&) override { return rewardedLoaded; }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(interstitials.begin(), interstitials.end(), name));
    }
};

// Only bricks in the drawn cells: every row ends the game when it reaches the line.
inline GameSceneConfig BricksOnly() {
    GameSceneConfig c;
    c.spawnTable = {{"BRICK", 1}};
    return c;
}

class GameFixture : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::unique_ptr<engine::PrefsStore> store;
    std::unique_ptr<testing_support::HeadlessEngine> h;
    FakeAds ads;
    // Launch marks the tutorial as seen, so that a game starts straight into play.
    bool tutorialSeen = true;

    void SetUp() override {
        OpenStore();
        AdNetworksManager::SetCurrent(&ads);
    }
    void TearDown() override {
        h.reset();
        AdNetworksManager::SetCurrent(nullptr);
        engine::PrefsStore::SetCurrent(nullptr);
        GameBounds::ResetWorldPos();
    }

    void OpenStore() {
        store = std::make_unique<engine::PrefsStore>();
        ASSERT_TRUE(store->Open(dir.path()).ok);
        engine::PrefsStore::SetCurrent(store.get());
    }
    // A fresh engine with the game scene; the first frame runs (start hooks).
    void Launch(const GameSceneConfig& config = GameSceneConfig{}, uint64_t seed = 7) {
        h.reset();
        GameBounds::ResetWorldPos();
        engine::EngineConfig cfg;
        cfg.seed = seed;
        h = std::make_unique<testing_support::HeadlessEngine>(cfg);
        if (tutorialSeen) Zentrix::Scripts::PlayerPrefsManager::SetInt("TUTORIALSHOWN", 1);
        BuildGameScene(h->scene(), config);
        h->Frames(1);
        // The game scene alone has no launch: the analytics its remote values brought
        // into being start as the launch starts them.
        Shell::StartAnalytics();
    }
    // The application ends (window closed) and the store is read anew from disk.
    void CloseApp() {
        h->engine.Quit();
        h.reset();
        engine::PrefsStore::SetCurrent(nullptr);
        store.reset();
        OpenStore();
    }

    GameManager& gm() { return *GameManager::instance; }
    ScoreHandler& score() { return *ScoreHandler::instance; }
    RowsManager& rm() { return *RowsManager::instance; }
    SaveStateController& save() { return *SaveStateController::instance(); }

    std::vector<Row*> Rows() {
        std::vector<Row*> out;
        for (auto& r : rm().rows)
            if (r) out.push_back(r.Get());
        return out;
    }
    // Starts a game as the main menu's Play button does and lets its first row settle.
    void Start() {
        if (auto* play = h->scene().FindFirst<GUIScripts::PlayButton>())
            play->OnClick();
        else
            gm().StartGame();
        Settle();
    }
    // Frames until no row is moving (at most 5 s).
    void Settle() {
        h->Frames(2);
        for (int i = 0; i < 300 && rm().isScrollingRows; ++i)
            h->Frames(1);
        h->Frames(1);
    }
    // Screen pixel of a world point through the scene's camera.
    engine::Vector2 ScreenOf(engine::Vector2 world) const {
        return engine::Camera::main()->WorldToScreenPoint(engine::Vector3(world));
    }
    // The primary pointer, at a world point, through the input queue (seen next frame).
    void PressAt(engine::Vector2 world) {
        engine::Input::Push({engine::InputEvent::Type::pointerDown, ScreenOf(world)});
    }
    void ReleaseAt(engine::Vector2 world) {
        engine::Input::Push({engine::InputEvent::Type::pointerUp, ScreenOf(world)});
    }
    engine::Vector2 LaunchPoint() const { return engine::Vector2(Pointer::instance->transform().position()); }
    // Aims `degrees` from straight up (positive = left) and fires: press one frame,
    // release the next. The volley's first ball leaves at the end of the release frame.
    void Fire(float degrees) {
        const engine::Vector2 at = LaunchPoint() + Pointer::Direction(degrees) * 2.0f;
        PressAt(at);
        h->Frames(1);
        ReleaseAt(at);
        h->Frames(1);
    }
    // The fired balls (the ball container's children that carry a Ball).
    std::vector<Ball*> Balls() const {
        std::vector<Ball*> out;
        if (!BallsContainer::instance) return out;
        for (auto* c : BallsContainer::instance->gameObject()->children())
            if (auto* b = c->GetComponent<Ball>(); b && !c->isDestroyQueued()) out.push_back(b);
        return out;
    }
    // Frames until no ball is in flight and nothing fires (at most `seconds`); true when it got there.
    bool RunVolleyOut(double seconds = 30) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (BallsContainer::instance->childCount() == 0 && !ShootHandler::instance->isShooting)
                return true;
            h->Frames(1);
        }
        return false;
    }

    // One volley of `balls` stand-in balls, then the turn's rows settle.
    void Volley(int balls = 1) {
        auto* container = BallsContainer::instance->gameObject();
        ShootHandler::instance->isShooting = true;
        std::vector<engine::SceneObject*> made;
        for (int i = 0; i < balls; ++i)
            made.push_back(h->scene().CreateObject("Ball", container));
        h->Frames(1);
        ShootHandler::instance->isShooting = false;
        h->Frames(1);
        for (auto* b : made)
            h->scene().Destroy(b);
        Settle();
    }
};

} // namespace game_test
