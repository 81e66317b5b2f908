/*
 * Listens to two sources with different lifetimes. The not-enough-coins event is followed from
 * creation to destruction, the coin balance only while the screen is enabled.
 */
#include "ui/shop/ShopGUI.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/progress/ScoreHandler.h"
#include "game/progress/ShopEvents.h"
#include "game/progress/ShopHandler.h"

#include <string>

namespace Zentrix::Scripts::GUIScripts {

void ShopGUI::OnCreate() {
    SceneInstance::OnCreate();
    _shopEvents.Add(ShopEvents::onNotEnoughCoins, [this] {
        if (instance == this) OnNotEnoughCoins();
    });
}

void ShopGUI::OnDestroy() {
    SceneInstance::OnDestroy();
    _shopEvents.Clear();
}

void ShopGUI::OnEnable() {
    // A panel left open on the last visit is closed when the shop shows again.
    HideNotEnoughCoins();
    if (auto* coins = score.Get()) {
        engine::Ref<ShopGUI> self(this);
        // Remembers which handler was subscribed to, so that OnDisable removes the listener from
        // that one even if `score` has been reassigned since.
        _coinsSource = coins;
        _coinsHandle = coins->OnSpecialPointsChanged.Add([self] {
            if (self) self->RefreshCoins();
        });
    }
    // Balance changes made while the screen was disabled were not heard, so the label is brought
    // up to date here.
    RefreshCoins();
}

void ShopGUI::OnDisable() {
    if (auto* score = _coinsSource.Get()) score->OnSpecialPointsChanged.Remove(_coinsHandle);
    _coinsSource.Reset();
    _coinsHandle = 0;
}

void ShopGUI::OnNotEnoughCoins() {
    if (auto* panel = panelNotEnoughCoins.Get()) panel->SetActive(true);
}

void ShopGUI::HideNotEnoughCoins() {
    if (auto* panel = panelNotEnoughCoins.Get()) panel->SetActive(false);
}

void ShopGUI::OnBackButtonClick() {
    if (shop) shop->Deactivate();
}

void ShopGUI::RefreshCoins() {
    if (auto* label = coinsText.Get()) label->text = std::to_string(score ? score->specialPoints() : 0);
}

void ShopGUI::OnCloned(const engine::CloneMap& map) {
    panelNotEnoughCoins = map.Map(panelNotEnoughCoins);
    coinsText = map.Map(coinsText);
    score = map.Map(score);
    shop = map.Map(shop);
}

} // namespace Zentrix::Scripts::GUIScripts
