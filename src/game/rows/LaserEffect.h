#pragma once
// The beam of a laser pickup: hidden at rest; when triggered it grows along its own
// x axis from nothing to full length in `enlargementTime` seconds of game time, stays
// one frame and disappears. Main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class SpriteRenderer;
}

namespace Zentrix::Scripts {

class LaserEffect : public engine::ComponentT<LaserEffect> {
  public:
    // The beam picture (scene-configured); usually on a child, which is shown and hidden.
    engine::Ref<engine::SpriteRenderer> laserSprite;
    // Seconds the beam takes to reach full length.
    float enlargementTime = 0.07f;
    // The beam's local scale at creation: its full size.
    engine::Vector2 originalScale{1, 1};

    // Plays the beam, restarting one already playing. Callable from contact callbacks.
    void TriggerLaserEffect();
    // True from a trigger until the beam has disappeared again.
    bool isPlaying() const { return IsTaskRunning(_beam); }

    void OnCreate() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Task Beam();
    void SetBeamScale(engine::Vector2 scale);
    void ShowBeam(bool show);

    engine::TaskHandle _beam = 0;
};

} // namespace Zentrix::Scripts
