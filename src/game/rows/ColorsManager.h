#pragma once
// The two brick gradients: one for doubled-life bricks, one for all others. One per
// scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"
#include "engine/render/Render.h"

namespace Zentrix::Scripts {

class ColorsManager : public SceneInstance<ColorsManager> {
  public:
    // Scene-configured; evaluated over [0, 1].
    engine::Gradient clrDouble;
    engine::Gradient clrBlock;
    // Declared for the scene's palette; no operation reads them.
    engine::Color brickColorOnMaxDoubleLife, brickColorOnMinDoubleLife, brickColorOnMaxLife,
        brickColorOnMaxLifeMinusOne, brickColorOnMinLife;

    // (isDouble ? clrDouble : clrBlock) evaluated at 1 - lerper.
    engine::Color GetColor(bool isDouble, float lerper) const;
};

} // namespace Zentrix::Scripts
