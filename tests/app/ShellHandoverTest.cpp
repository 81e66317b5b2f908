// What the shell's composition hands the ads manager: the process's preference store
// and the popups that say no ad is ready.
#include "game/GameFixture.h"

#include "ads/AdNetworksManager.h"
#include "app/Shell.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"

namespace game_test {
namespace {

class ShellHandoverTest : public GameFixture {
  public:
    void TearDown() override {
        GameFixture::TearDown();
        engine::sdk::NativeDialogsStandIn::Instance().Reset();
    }
};

TEST_F(ShellHandoverTest, TheComposedAdsManagerKeepsItsSwitchInTheProcessStoreAndSaysOnceWhenNoAdIsReady) {
    RegisterGameScene();
    h = std::make_unique<testing_support::HeadlessEngine>();
    ASSERT_TRUE(h->scene().LoadSceneNow("Game"));
    h->Frames(1);
    AdNetworksManager* ads = AdNetworksManager::instanceIfAny();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(&ads->prefs(), store.get());
    ads->SetAdsEnabled(false);
    EXPECT_EQ(store->GetInt(AdNetworksManager::ADS_ENABLED_KEY, -1), 0);

    auto& dialogs = engine::sdk::NativeDialogsStandIn::Instance();
    const int before = dialogs.openCount();
    ads->ShowPopupAdsNotReady();
    h->Frames(2);
    ASSERT_EQ(dialogs.openCount(), before + 1);
    EXPECT_EQ(dialogs.Topmost()->message, AdNetworksManager::MESSAGE_ADS_NOT_READY);
}

} // namespace
} // namespace game_test
