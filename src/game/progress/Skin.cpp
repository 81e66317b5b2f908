/*
 * Runs one shop card: its look, its purchase and its selection. The shop clones the card, hands it
 * the shop and the coins, then calls InitSkin. A tap goes to BuySkin, which pays if needed and
 * passes on to ApplySkin; that stores the name, moves the shop's selection and raises _onChanged.
 * The cards share no selected flag: each compares its own name with the stored one in
 * UpdateOutline.
 */
#include "game/progress/Skin.h"

#include "core/PlayerPrefsManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/progress/ScoreHandler.h"
#include "game/progress/ShopBallsContainer.h"
#include "game/progress/ShopEvents.h"
#include "game/progress/ShopHandler.h"
#include "game/progress/ShopItem.h"

#include <algorithm>
#include <cctype>

namespace Zentrix::Scripts {

std::string Skin::SkinCurrentName() {
    return ::PlayerPrefsManager::GetString(shopItemToUsePlayerPrefString, DEFAULT_SKIN_NAME);
}

void Skin::OnCreate() {
    _buyButton = GetComponent<engine::ui::Button>();
    if (auto* button = _buyButton.Get()) {
        // Captured as a Ref so that a click arriving after the card is destroyed does nothing.
        engine::Ref<Skin> self(this);
        button->onClick.AddListener([self] {
            if (self) self->BuySkin();
        });
    }
    if (engine::Transform* t = transform().Find(OUTLINE_NAME))
        _outline = t->gameObject()->GetComponent<engine::ui::Image>();
    if (auto* outline = _outline.Get()) outline->SetEnabled(false);
}

void Skin::OnEnable() {
    // The outline is compared a frame later, so a name given by InitSkin in the same frame as the
    // cloning is the one compared.
    StartTask(UpdateOutlineNextFrame());
    engine::Ref<Skin> self(this);
    // Paired with the removal in OnDisable; a card listens only while enabled and subscribes
    // afresh each time.
    _changedHandle = _onChanged.Add([self] {
        if (self) self->UpdateOutline();
    });
    if (auto* label = _costText.Get()) label->text = std::to_string(_skinParam.Cost);
    RefreshCostColor();
}

void Skin::OnDisable() {
    _onChanged.Remove(_changedHandle);
    _changedHandle = 0;
}

void Skin::OnFrame() {
    RefreshCostColor();
}

engine::Task Skin::UpdateOutlineNextFrame() {
    co_await engine::NextFrame();
    UpdateOutline();
}

void Skin::InitSkin(const SkinParameters& param) {
    _skinParam = param;
    if (auto* picture = _skinImage.Get()) _skinParam.Sprite.Paint(*picture);
    if (auto* label = _nameText.Get()) {
        std::string title = _skinParam.Name;
        // Only the shown title is upper-cased, as Name must stay the exact key used in storage.
        // The unsigned char parameter keeps bytes above 127 from reaching toupper as negative
        // values, which is undefined.
        std::transform(title.begin(), title.end(), title.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        label->text = title;
    }
    if (auto* label = _costText.Get()) label->text = std::to_string(_skinParam.Cost);
    ResetUI(_skinParam.IsLocked);
}

void Skin::ResetUI(bool isLock) {
    if (auto* cost = _costTransform.Get()) cost->SetActive(isLock);
    if (auto* lock = _lock.Get()) lock->SetActive(isLock);
    if (auto* picture = _skinImage.Get()) picture->gameObject()->SetActive(!isLock);
    if (auto* state = _stateText.Get()) state->gameObject()->SetActive(!isLock);
}

void Skin::UpdateOutline() {
    const bool selected = _skinParam.Name == SkinCurrentName();
    if (auto* outline = _outline.Get()) outline->SetEnabled(selected);
    if (auto* state = _stateText.Get()) {
        state->text = selected ? "IN USE" : "OWNED";
        state->color = selected ? inUseColor : ownedColor;
    }
}

void Skin::BuySkin() {
    if (_skinParam.IsLocked) {
        // At a price of 400, 399 coins raise onNotEnoughCoins and change nothing, while 450 buy
        // the skin and leave 50.
        const std::int32_t coins = score ? score->specialPoints() : 0;
        if (coins < _skinParam.Cost) {
            ShopEvents::onNotEnoughCoins.Invoke();
        } else {
            score->SetSpecialPoints(coins - _skinParam.Cost);
            _skinParam.IsLocked = false;
            SaveAsBought();
            ResetUI(false);
        }
    }
    // Tested again rather than in an else, so a skin bought just above is put to use by the same
    // tap.
    if (!_skinParam.IsLocked) ApplySkin();
    UpdateOutline();
    ::PlayerPrefsManager::Save(); // a purchase (and the skin in use) is kept at once
}

void Skin::SaveAsBought() const {
    const std::vector<std::string> bought = ShopHandler::GetBoughtItemsNames();
    if (std::find(bought.begin(), bought.end(), _skinParam.Name) != bought.end()) return;
    // The closing comma lets the next name be appended directly: "a,b," plus "c" becomes "a,b,c,".
    // A skin name must therefore not contain a comma.
    const std::string text = ::PlayerPrefsManager::GetString(boughtShopItemsPlayerPrefString, "");
    ::PlayerPrefsManager::SetString(boughtShopItemsPlayerPrefString, text + _skinParam.Name + ",");
}

// The name is stored before _onChanged is raised, because the listening cards read it back from
// the store; in the other order they would outline the previous skin.
void Skin::ApplySkin() {
    ::PlayerPrefsManager::SetString(shopItemToUsePlayerPrefString, _skinParam.Name);
    if (shop && shop->balls)
        for (engine::SceneObject* child : shop->balls->gameObject()->children())
            if (child->name() == _skinParam.Name && !child->isDestroyQueued())
                if (auto* item = child->GetComponent<ShopItem>()) {
                    // If no ball object bears the name, the earlier selection stays.
                    shop->shopItemToUse = item;
                    break;
                }
    _onChanged.Invoke();
}

// Called every frame, so the price follows the coins while the card is up. Having exactly the
// price counts as affordable.
void Skin::RefreshCostColor() {
    auto* label = _costText.Get();
    if (!label || !_skinParam.IsLocked) return;
    const std::int32_t coins = score ? score->specialPoints() : 0;
    label->color = coins >= _skinParam.Cost ? affordableColor : tooExpensiveColor;
}

// References to parts of the card are mapped to the clone's own parts. The button and outline are
// cleared for OnCreate to find, and the handle is zeroed because it stands for the source's
// subscription, not the clone's.
void Skin::OnCloned(const engine::CloneMap& map) {
    _skinImage = map.Map(_skinImage);
    _lock = map.Map(_lock);
    _costText = map.Map(_costText);
    _costTransform = map.Map(_costTransform);
    _nameText = map.Map(_nameText);
    _stateText = map.Map(_stateText);
    _buyButton.Reset();
    _outline.Reset();
    _changedHandle = 0;
}

} // namespace Zentrix::Scripts
