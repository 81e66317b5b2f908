#pragma once
// Appear effect on an elastic band: the element starts at startPoint and is pulled
// toward the resistance point with a pull proportional to the distance left (an
// exponential ease-out), until the pull falls to a fifth of elasticPower; then it is
// released toward finalPosition, gaining returningPower per second of game time and
// moving that many canvas units each frame (an ease-in snap). The motion runs in
// effect(); it is frozen while the time scale is 0. Positions are anchored positions.
#include "engine/Math.h"
#include "ui/effects/GUIEffect.h"

namespace Zentrix::Scripts::GUIEffects {

class ElasticSpawnFromSide : public engine::ComponentT<ElasticSpawnFromSide, GUIEffect> {
  public:
    engine::Vector2 startPoint{};
    // Pull at the start of the run; the band lets go at a fifth of it.
    float elasticPower = 100;
    // The resistance point the band pulls toward.
    engine::Vector2 pointToReachWhenResistanceEqualPower{};
    // Distance from startPoint to the resistance point (set by Initialize).
    float distanceToCover = 0;
    engine::Vector2 finalPosition{};
    // Growth of the release step, canvas units per frame per game second.
    float returningPower = 60;

    // rect = own rectangle, position = startPoint, distanceToCover measured.
    void Initialize() override;
    engine::Task effect() override;
};

} // namespace Zentrix::Scripts::GUIEffects
