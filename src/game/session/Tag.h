#pragma once
// The game's own tag: one string on a scene object ("Ball", "Brick", "GameBounds"),
// read through TagManager::GetTag.
#include "engine/scene/Component.h"

#include <cstdint>
#include <string>

namespace Zentrix::Scripts {

class Tag : public engine::ComponentT<Tag> {
  public:
    static constexpr const char* BALL = "Ball";
    static constexpr const char* BRICK = "Brick";
    static constexpr const char* GAME_BOUNDS = "GameBounds";
    // The same as plain numbers on colliders (engine::Collider::tag), read by contact
    // handlers without a component lookup: a ball's collider, a brick's, each wall's.
    static constexpr uint32_t BALL_ID = 1, BRICK_ID = 2, GAME_BOUNDS_ID = 3;

    Tag() = default;
    explicit Tag(std::string v) : value(std::move(v)) {}

    std::string value;
};

} // namespace Zentrix::Scripts
