#pragma once
// The game's own tag: one string on a scene object ("Ball", "Brick", "GameBounds"),
// read through TagManager::GetTag.
#include "engine/scene/Component.h"

#include <string>

namespace Zentrix::Scripts {

class Tag : public engine::ComponentT<Tag> {
  public:
    static constexpr const char* BALL = "Ball";
    static constexpr const char* BRICK = "Brick";
    static constexpr const char* GAME_BOUNDS = "GameBounds";

    Tag() = default;
    explicit Tag(std::string v) : value(std::move(v)) {}

    std::string value;
};

} // namespace Zentrix::Scripts
