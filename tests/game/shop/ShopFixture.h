#pragma once
// A scene with only what the shop needs (camera, score handler, screen manager and the
// shop) over a preference store in a temp folder, with an ads manager the test
// controls and clicks through the real input path.
#include "TempDir.h"
#include "TestEngine.h"

#include "ads/AdNetworksManager.h"
#include "app/ShopBuilder.h"
#include "core/PlayerPrefsManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/progress/ScoreHandler.h"
#include "game/progress/ShopHandler.h"
#include "game/progress/Skin.h"
#include "game/shooting/Ball.h"
#include "ui/GUIManager.h"
#include "ui/shop/ShopGUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shop_test {

using namespace Zentrix::Scripts;

// A rewarded video that ends as told.
struct RewardAds : IAdnetworksManager {
    bool grantReward = true;
    int shown = 0;
    engine::SceneObject* GameObject() const override { return nullptr; }
    void HideBanner() override {}
    void ShowBanner(const std::string&, const std::string&, bool) override {}
    void ShowInterstitial(const std::string&) override {}
    void ShowInterstitial(std::function<void()> onClosed, const std::string&) override {
        if (onClosed) onClosed();
    }
    void ShowRewardedVideo(std::function<void(bool)> cb, const std::string&, bool, const std::string&,
                           std::function<void()>) override {
        ++shown;
        if (cb) cb(grantReward);
    }
    bool IsInterstitialLoaded(const std::string&) override { return false; }
    bool IsRewardedVideoReady(const std::string&) override { return true; }
    bool RewardedVideoLoaded(const std::string&) override { return true; }
};

// Plain skins with these names, in shop order.
inline ShopConfig Skins(const std::vector<std::string>& names) {
    ShopConfig c;
    for (const auto& n : names) {
        SkinSprite s;
        s.name = n;
        c.skins.push_back(s);
    }
    return c;
}

// "ball", "red", "blue", "green" at 200 and "gold" at 400.
inline ShopConfig FiveSkins() {
    return Skins({"ball", "red", "blue", "green", "gold"});
}

class ShopFixture : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    std::unique_ptr<engine::PrefsStore> store;
    std::unique_ptr<testing_support::HeadlessEngine> h;

    void SetUp() override { OpenStore(); }
    void TearDown() override {
        h.reset();
        AdNetworksManager::SetCurrent(nullptr);
        engine::PrefsStore::SetCurrent(nullptr);
    }

    void OpenStore() {
        store = std::make_unique<engine::PrefsStore>();
        ASSERT_TRUE(store->Open(dir.path()).ok);
        engine::PrefsStore::SetCurrent(store.get());
    }
    // A fresh engine with the shop scene; the first frame runs (start hooks).
    void Launch(const ShopConfig& config, engine::EngineConfig cfg = {}) {
        h.reset();
        h = std::make_unique<testing_support::HeadlessEngine>(cfg);
        h->engine.onFlush = [this] { store->Save(); };
        engine::Scene& s = h->scene();
        {
            auto hold = s.HoldActivation();
            s.CreateObject("Main Camera")->AddComponent<engine::Camera>();
            s.CreateObject("ScoreHandler")->AddComponent<ScoreHandler>();
            auto* gui = s.CreateObject("GUIManager")->AddComponent<GUIScripts::GUIManager>();
            BuildShop(s, config, gui);
        }
        h->Frames(1);
    }
    // The application ends (window closed) and the store is read anew from disk.
    void CloseApp() {
        h->engine.Quit();
        h.reset();
        engine::PrefsStore::SetCurrent(nullptr);
        store.reset();
        OpenStore();
    }
    // Opens the shop as the screen manager does and lets the cards settle.
    void OpenShop() {
        GUIScripts::GUIManager::instance->ShowShopGUI();
        h->Frames(2);
    }
    // Press and release on the named button through the input path, as the script's
    // `click` does.
    void Click(const std::string& name) {
        engine::ui::Button* b = engine::ui::EventSystem::FindActiveButton(name);
        ASSERT_NE(b, nullptr) << "no clickable button " << name;
        h->Tap(b->screenCenter());
        h->Frames(1);
    }

    ShopHandler& shop() { return *ShopHandler::instance; }
    ScoreHandler& score() { return *ScoreHandler::instance; }
    Skin* Entry(const std::string& name) {
        for (auto& e : shop().skinCache())
            if (e && e->skinParam().Name == name) return e.Get();
        return nullptr;
    }
    // Name of the ball object the balls wear now.
    std::string Worn() {
        if (!Ball::selectedSkin) return "<no hook>";
        Ball::Skin s = Ball::selectedSkin();
        return s.item ? s.item->name() : "<none>";
    }
    std::vector<std::string> Outlined() {
        std::vector<std::string> out;
        for (auto& e : shop().skinCache())
            if (e && e->outline() && e->outline()->enabled()) out.push_back(e->skinParam().Name);
        return out;
    }
    bool PanelShown() {
        auto* gui = GUIScripts::ShopGUI::instance;
        return gui && gui->panelNotEnoughCoins && gui->panelNotEnoughCoins->activeSelf();
    }
    // The raw stored text under `key` (prefix included).
    std::string Stored(const std::string& key) { return store->GetString(key, "<unset>"); }
};

} // namespace shop_test
