#pragma once
// One entry of the ball-skin shop: a card showing the skin's picture once unlocked,
// or a lock and the price while locked. A tap buys a locked skin the player can
// afford and selects an unlocked one; the selected entry is outlined. The selected
// name and the bought names live in the preference store (general wrapper). One clone
// of the entry template per skin; main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"
#include "game/progress/SkinParameters.h"
#include "game/session/GameEvent.h"

#include <string>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class Image;
class Text;
} // namespace engine::ui

namespace Zentrix::Scripts {

class ScoreHandler;
class ShopHandler;

class Skin : public engine::ComponentT<Skin> {
  public:
    static constexpr const char* boughtShopItemsPlayerPrefString = "BOUGHTITEMS";
    static constexpr const char* shopItemToUsePlayerPrefString = "SHOPITEMTOUSE";
    // The selection on a fresh install.
    static constexpr const char* DEFAULT_SKIN_NAME = "ball";
    // Name of the entry's outline child, found on creation.
    static constexpr const char* OUTLINE_NAME = "Outline";

    // Raised when the selected skin changes; every enabled entry listens.
    static inline GameEvent<> _onChanged;

    // Handed over by the shop when it builds the entry: the shop whose balls wear the
    // selected skin, and the coins a purchase spends.
    engine::Ref<ShopHandler> shop;
    engine::Ref<ScoreHandler> score;

    // Scene-configured parts of the card.
    engine::Ref<engine::ui::Image> _skinImage;       // the picture; shown only when unlocked
    engine::Ref<engine::SceneObject> _lock;          // shown only when locked
    engine::Ref<engine::ui::Text> _costText;         // the price as a decimal integer
    engine::Ref<engine::SceneObject> _costTransform; // the price row; shown only when locked
    // The skin's name, and what an unlocked card says ("OWNED" / "IN USE").
    engine::Ref<engine::ui::Text> _nameText;
    engine::Ref<engine::ui::Text> _stateText;
    engine::Color ownedColor = engine::Color::RGBA8(0x8A, 0x90, 0xB0);
    engine::Color inUseColor = engine::Color::RGBA8(0x4C, 0xE0, 0xFF);
    engine::Color affordableColor = engine::Color::White();
    engine::Color tooExpensiveColor = engine::Color::RGBA8(0xFF, 0x6B, 0x81);

    // The stored selected name ("ball" when none is stored).
    static std::string SkinCurrentName();

    // Stores the parameters, shows the picture and sets the locked look.
    void InitSkin(const SkinParameters& param);
    // Selects this skin: stores its name, points the shop's selected ball at the ball
    // object of that name and raises _onChanged.
    void ApplySkin();
    // The card's click: buys when locked (or shows the not-enough-coins panel), then
    // selects when unlocked.
    void BuySkin();
    // Price and lock shown, picture hidden when locked; the reverse when unlocked.
    void ResetUI(bool isLock);
    // Outline on exactly when this skin is the selected one.
    void UpdateOutline();

    const SkinParameters& skinParam() const { return _skinParam; }
    engine::ui::Image* outline() const { return _outline.Get(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Task UpdateOutlineNextFrame();
    // Appends the name to the stored bought list unless it is already one of its names.
    void SaveAsBought() const;
    void RefreshCostColor();

    SkinParameters _skinParam;
    engine::Ref<engine::ui::Button> _buyButton;
    engine::Ref<engine::ui::Image> _outline;
    int _changedHandle = 0;
};

} // namespace Zentrix::Scripts
