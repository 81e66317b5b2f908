#pragma once
// The ball-skin shop of the game scene: the shop handler with its skins, the hidden
// container of skin balls, the entry and ball templates, the shop camera and the shop
// screen (hidden until opened). Skins, prices and colours come from data/skins.json;
// which objects and components the shop holds is code.
#include "engine/Math.h"
#include "game/progress/SkinSprite.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {
class Scene;
}

namespace Zentrix::Scripts {

class ShopHandler;
namespace GUIScripts {
class GUIManager;
class ShopGUI;
} // namespace GUIScripts

struct ShopConfig {
    // Base price of a skin; later places in the shop cost two and three times as much.
    std::int32_t defaultSkinCost = 200;
    // Diameter of a skin ball in world units (the playing ball's size).
    float ballSize = 0.22f;
    // The skins in shop order; the first is free.
    std::vector<SkinSprite> skins;

    engine::Color background = engine::Color::RGBA8(0x12, 0x14, 0x1F);
    engine::Color card = engine::Color::RGBA8(0x1D, 0x21, 0x33);
    engine::Color outline = engine::Color::RGBA8(0x4C, 0xE0, 0xFF);
    engine::Color text = engine::Color::RGBA8(0xF5, 0xF7, 0xFF);
    engine::Color dimText = engine::Color::RGBA8(0x8A, 0x90, 0xB0);
    engine::Color coin = engine::Color::RGBA8(0xFF, 0xC8, 0x3D);
    engine::Color tooExpensive = engine::Color::RGBA8(0xFF, 0x6B, 0x81);
    engine::Color coinPackTop = engine::Color::RGBA8(0x3D, 0xDC, 0x97);
    engine::Color coinPackBottom = engine::Color::RGBA8(0x1F, 0xA7, 0x74);
    engine::Color noAdsTop = engine::Color::RGBA8(0xB0, 0x4B, 0xFF);
    engine::Color noAdsBottom = engine::Color::RGBA8(0x6C, 0x63, 0xFF);
    // Draw order of the shop screen among the canvases.
    int sortOrder = 30;

    // `file` over these defaults. An unreadable file, and each bad value, is logged and
    // leaves the default; a skin without a usable name (empty, with a comma, or taken)
    // is left out.
    static ShopConfig Load(const std::filesystem::path& file);
    // data/skins.json of the authored data folder.
    static std::filesystem::path DefaultFile();
};

// What BuildShop made.
struct ShopObjects {
    ShopHandler* handler = nullptr;
    GUIScripts::ShopGUI* screen = nullptr;
};

// Builds the shop into `scene`; call it inside the scene builder's activation hold,
// after the main camera and the ScoreHandler exist (without a ScoreHandler the build stops
// with a std::logic_error). When `gui` is given its shopGUI is set to the shop screen and
// its shop to the shop handler. Registers the `state` keys "skin" and "boughtSkins" once per process.
ShopObjects BuildShop(engine::Scene& scene, const ShopConfig& config, GUIScripts::GUIManager* gui = nullptr);

} // namespace Zentrix::Scripts
