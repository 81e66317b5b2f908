#pragma once
// What the shop knows of one skin: its identity, price, picture and whether it is
// still locked. Plain value.
#include "game/progress/SkinSprite.h"

#include <cstdint>
#include <string>

namespace Zentrix::Scripts {

struct SkinParameters {
    // The sprite's name; the skin's identity in storage.
    std::string Name;
    // Price in coins.
    std::int32_t Cost = 0;
    SkinSprite Sprite;
    // True until bought.
    bool IsLocked = true;
};

} // namespace Zentrix::Scripts
