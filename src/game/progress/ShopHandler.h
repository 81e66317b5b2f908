#pragma once
// The ball-skin shop. Before its first frame it builds one entry (a Skin card under
// _container) and one ball object (a ShopItem under the ShopBallsContainer) per skin
// sprite, prices them by their place in the shop, and selects the stored skin; the
// balls wear a copy of the selected ball object. It opens and closes the shop screen.
// One per scene; main thread only.
#include "core/SceneInstance.h"
#include "game/progress/SkinSprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

class ScoreHandler;
class ShopBallsContainer;
class Skin;
class ShopItem;

class ShopHandler : public SceneInstance<ShopHandler> {
  public:
    // Fewer skin sprites than this build an empty shop.
    static constexpr int MIN_SKINS = 2;
    // Price factors by place: ×1 up to index 3, ×2 up to index 12, ×3 after.
    static constexpr int LAST_TIER1_INDEX = 3;
    static constexpr int LAST_TIER2_INDEX = 12;

    // Scene-configured: the skin pictures in shop order, the parent of the entries,
    // the entry template (with a Skin), the base price and the ball template (with a
    // ShopItem, a BallSprite marker and the ball's sprite renderer).
    std::vector<SkinSprite> _skins;
    engine::Ref<engine::SceneObject> _container;
    engine::Ref<engine::SceneObject> _skinPrefab;
    std::int32_t _defaultSkinCost = 200;
    engine::Ref<engine::SceneObject> _playerPrefab;

    // Handed over by the scene builder: the parent of the ball objects (without it the
    // entries get no ball to wear) and the coins the shop spends and adds. Each entry
    // is handed this shop and the coins when it is built.
    engine::Ref<ShopBallsContainer> balls;
    engine::Ref<ScoreHandler> score;

    // The ball object of the selected skin; what the balls wear.
    engine::Ref<ShopItem> shopItemToUse;

    // The price of the skin at `index` with base price `base`.
    static std::int32_t SkinCost(int index, std::int32_t base);
    // The stored bought list split at ',' (the trailing comma yields a final "").
    static std::vector<std::string> GetBoughtItemsNames();

    // Opens the shop: raises ShopEvents::onShopOpened (the screen manager shows the shop
    // screen, the shop camera turns on).
    void Activate();
    // Closes the shop: raises ShopEvents::onShopClosed.
    void Deactivate();
    // Selects the stored skin again on every entry of that name; logs when the entries
    // are not built yet.
    void ReApplySkin();
    // Adds `amount` to the coins (through the score handler).
    void AddCoins(std::int32_t amount);

    // The created entries, in shop order.
    const std::vector<engine::Ref<Skin>>& skinCache() const { return _skinCache; }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    void BuildEntries();

    std::vector<engine::Ref<Skin>> _skinCache;
    bool _built = false;
};

} // namespace Zentrix::Scripts
