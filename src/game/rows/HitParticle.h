#pragma once
// A short-lived effect: moves under the GraphicEffectsContainer before its first
// frame and destroys itself after `time` seconds of game time.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class HitParticle : public engine::ComponentT<HitParticle> {
  public:
    // Seconds to live (scene-configured).
    float time = 0.5f;

    void OnStart() override;

  private:
    engine::Task Live();
};

} // namespace Zentrix::Scripts
