#pragma once
// The picture of one ball skin, drawn procedurally: a ball with a vertical gradient,
// an optional rim, an optional mark in its middle and a small shine. The same picture
// is painted on a UI image (the shop card) and on a world sprite (the ball). Plain
// value; main thread only where it paints.
#include "engine/Math.h"
#include "engine/render/Render.h"

#include <optional>
#include <string>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Image;
}

namespace Zentrix::Scripts {

struct SkinSprite {
    // Names of the picture's parts, children of the ball picture.
    static constexpr const char* RIM = "Rim";
    static constexpr const char* MARK = "Mark";
    static constexpr const char* SHINE = "Shine";

    // The skin's identity (stored in the preferences).
    std::string name;
    // Top and bottom of the ball's gradient.
    engine::Color color = engine::Color::White();
    engine::Color color2 = engine::Color::White();
    // Outline of the ball; alpha 0 draws none.
    engine::Color rimColor{0, 0, 0, 0};
    // Shape in the middle of the ball, with its colour and size (a share of the ball).
    std::optional<engine::Shape> mark;
    engine::Color markColor = engine::Color::White();
    float markSize = 0.5f;

    // Paints the picture on a UI ball image and its Rim/Mark/Shine children
    // (missing children are skipped).
    void Paint(engine::ui::Image& ball) const;
    // Paints the picture on a world ball sprite and its Rim/Mark/Shine children.
    void Paint(engine::SpriteRenderer& ball) const;
};

} // namespace Zentrix::Scripts
