#pragma once
// The game's emblem as one graphic: a row of bricks, a ball with its aim dots and the
// title underneath, laid out in proportion inside its rectangle (designed for
// 900 × 720 canvas units; other sizes scale it to fit and centre it). Every part is
// drawn in its own colour multiplied by the graphic's `color`, so fading the colour's
// alpha fades the whole emblem.
#include "engine/Math.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <vector>

namespace Zentrix::Scripts::SplashScreen {

class SplashLogo : public engine::ComponentT<SplashLogo, engine::ui::Graphic> {
  public:
    static constexpr float DESIGN_WIDTH = 900;
    static constexpr float DESIGN_HEIGHT = 720;

    std::string title = "ZENTRIX";
    std::string subtitle = "BRICK BREAKER";
    // One brick per colour, left to right.
    std::vector<engine::Color> brickColors{
        engine::Color::RGBA8(0x3D, 0xDC, 0x97), engine::Color::RGBA8(0xFF, 0xD2, 0x3F),
        engine::Color::RGBA8(0xFF, 0x9A, 0x3C), engine::Color::RGBA8(0xFF, 0x4F, 0x6D)};
    engine::Color ballColor = engine::Color::RGBA8(0xF5, 0xF7, 0xFF);
    engine::Color titleColor = engine::Color::RGBA8(0xF5, 0xF7, 0xFF);
    engine::Color subtitleColor = engine::Color::RGBA8(0x4C, 0xE0, 0xFF);

    SplashLogo() { raycastTarget = false; }

    void Emit(const engine::ui::GraphicDrawContext& ctx, engine::DrawList& out) const override;
};

} // namespace Zentrix::Scripts::SplashScreen
