#pragma once
// The shop screen: shows the coin balance, the not-enough-coins panel on request, and
// closes the shop from its back button. Its scene object is the screen the shop
// handler shows and hides. One per scene; main thread only.
#include "core/SceneInstance.h"
#include "game/session/GameEvent.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Text;
}
namespace Zentrix::Scripts {
class ScoreHandler;
class ShopHandler;
} // namespace Zentrix::Scripts

namespace Zentrix::Scripts::GUIScripts {

class ShopGUI : public SceneInstance<ShopGUI> {
  public:
    // Scene-configured: the panel telling the player the coins do not suffice, and the
    // label showing the coin balance.
    engine::Ref<engine::SceneObject> panelNotEnoughCoins;
    engine::Ref<engine::ui::Text> coinsText;
    // Handed over by the shop's builder: the coins shown and the handler the back
    // button closes the shop through.
    engine::Ref<ScoreHandler> score;
    engine::Ref<ShopHandler> shop;

    // Shows panelNotEnoughCoins.
    void OnNotEnoughCoins();
    // Hides panelNotEnoughCoins (its own button).
    void HideNotEnoughCoins();
    // Closes the shop (the shop handler's Deactivate).
    void OnBackButtonClick();

    // Follows ShopEvents::onNotEnoughCoins.
    void OnCreate() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    void RefreshCoins();

    engine::Ref<ScoreHandler> _coinsSource;
    int _coinsHandle = 0;
    EventSubscriptions _shopEvents;
};

} // namespace Zentrix::Scripts::GUIScripts
