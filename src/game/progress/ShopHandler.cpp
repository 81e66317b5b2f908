/*
 * Builds the ball shop and supplies the balls with the selected look. BuildEntries reads the
 * bought names and the selected name from the preference store, then clones a card and, where a
 * ball parent and template are set, a ball object for each skin. The selection lives in
 * shopItemToUse: Skin::ApplySkin writes it, and the function put in Ball::selectedSkin reads it
 * whenever a ball asks. OnStart and ReApplySkin can come in either order, since whichever runs
 * first builds the entries and _built stops a second build.
 */
#include "game/progress/ShopHandler.h"

#include "core/PlayerPrefsManager.h"
#include "engine/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/progress/ScoreHandler.h"
#include "game/progress/ShopBallsContainer.h"
#include "game/progress/ShopEvents.h"
#include "game/progress/ShopItem.h"
#include "game/progress/Skin.h"
#include "game/shooting/Ball.h"

#include <algorithm>

namespace Zentrix::Scripts {

// With a base of 200, index 3 costs 200, indexes 4 to 12 cost 400, and index 13 onwards costs 600.
std::int32_t ShopHandler::SkinCost(int index, std::int32_t base) {
    const std::int32_t factor = index <= LAST_TIER1_INDEX ? 1 : index <= LAST_TIER2_INDEX ? 2 : 3;
    return base * factor;
}

// An empty store gives one empty name, and "a,b," gives "a", "b" and "".
std::vector<std::string> ShopHandler::GetBoughtItemsNames() {
    const std::string text = ::PlayerPrefsManager::GetString(Skin::boughtShopItemsPlayerPrefString, "");
    std::vector<std::string> names;
    size_t from = 0;
    for (;;) {
        size_t comma = text.find(',', from);
        if (comma == std::string::npos) {
            names.push_back(text.substr(from));
            return names;
        }
        names.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
}

void ShopHandler::OnCreate() {
    // The function holds a Ref, not a bare pointer, so a call made after the shop is gone returns
    // a default Ball::Skin.
    SceneInstance::OnCreate();
    // The balls wear what this shop selected, for as long as it is there.
    Ball::selectedSkin = [shop = engine::Ref<ShopHandler>(this)] {
        Ball::Skin skin;
        if (ShopItem* item = shop ? shop->shopItemToUse.Get() : nullptr) {
            skin.item = item->gameObject();
            skin.originalScale = item->originalScale;
        }
        return skin;
    };
}

void ShopHandler::OnDestroy() {
    // A shop that is not the current instance returns here and leaves Ball::selectedSkin as it is.
    if (instance != this) return;
    SceneInstance::OnDestroy();
    Ball::selectedSkin = nullptr;
}

void ShopHandler::OnStart() {
    // A saved game resumed before this first frame has built the entries already.
    if (!_built) BuildEntries();
    // The first usable ball object becomes the fallback. ReApplySkin below replaces it when the
    // stored name matches an entry, so this must run before that call.
    if (balls)
        for (engine::SceneObject* child : balls->gameObject()->children())
            if (auto* item = child->GetComponent<ShopItem>(); item && !child->isDestroyQueued()) {
                shopItemToUse = item;
                break;
            }
    engine::Input::SetMultiTouchEnabled(false);
    ReApplySkin();
}

void ShopHandler::BuildEntries() {
    // Set before the checks below, so a shop with too few skins or a missing template stays empty
    // and is not tried again.
    _built = true;
    const std::vector<std::string> bought = GetBoughtItemsNames();
    if (static_cast<int>(_skins.size()) < MIN_SKINS) return;
    engine::SceneObject* container = _container.Get();
    engine::SceneObject* entryTemplate = _skinPrefab.Get();
    if (!container || !entryTemplate || !entryTemplate->GetComponent<Skin>()) {
        engine::LogError("ShopHandler: the shop needs a container and an entry template with a Skin");
        return;
    }
    engine::Scene& scene = *gameObject()->scene();
    const std::string current = Skin::SkinCurrentName();
    for (size_t i = 0; i < _skins.size(); ++i) {
        const SkinSprite& sprite = _skins[i];
        engine::SceneObject* entryObject = scene.Clone(entryTemplate, container);
        entryObject->SetName(sprite.name);
        SkinParameters param;
        param.Name = sprite.name;
        param.Sprite = sprite;
        // The first skin is unlocked even when the bought list lacks it, so there is something to
        // use without paying.
        param.IsLocked = i != 0 && std::find(bought.begin(), bought.end(), sprite.name) == bought.end();
        param.Cost = SkinCost(static_cast<int>(i), _defaultSkinCost);
        Skin* entry = entryObject->GetComponent<Skin>();
        // Must be set before ApplySkin below, which reaches the ball objects through the entry's
        // shop.
        entry->shop = this;
        entry->score = score;
        entry->InitSkin(param);

        if (balls && _playerPrefab) {
            engine::SceneObject* ball = scene.Clone(_playerPrefab.Get(), balls->gameObject());
            ball->SetName(sprite.name);
            if (auto* renderer = ball->GetComponent<engine::SpriteRenderer>()) sprite.Paint(*renderer);
            if (auto* item = ball->GetComponent<ShopItem>()) {
                item->TakeOriginalScale();
                // Each new ball takes the selection for the moment; the ApplySkin call below puts
                // it on the stored skin's ball.
                shopItemToUse = item;
            }
        }
        // Comes after the ball has been cloned and named, because ApplySkin finds it by name under
        // the container.
        if (sprite.name == current) entry->ApplySkin();
        _skinCache.emplace_back(entry);
    }
}

void ShopHandler::ReApplySkin() {
    // Called before the shop's first frame (a saved game resumed at start): the
    // entries are built now, so the ball wears the chosen skin from the first frame.
    if (!_built) BuildEntries();
    const std::string current = Skin::SkinCurrentName();
    // Entries destroyed since the build read as null and are skipped. ApplySkin also raises
    // Skin::_onChanged, so the enabled cards redraw their outlines.
    for (const auto& entry : _skinCache)
        if (entry && entry->skinParam().Name == current) entry->ApplySkin();
}

void ShopHandler::Activate() {
    ShopEvents::onShopOpened.Invoke();
}

void ShopHandler::Deactivate() {
    ShopEvents::onShopClosed.Invoke();
}

void ShopHandler::AddCoins(std::int32_t amount) {
    if (score) score->AddSpecialPoints(amount);
}

} // namespace Zentrix::Scripts
