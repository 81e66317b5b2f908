#pragma once
// A short-lived effect: moves under the GraphicEffectsContainer before its first
// frame and destroys itself after `time` seconds of game time.
#include "engine/scene/Component.h"

namespace Zentrix::Scripts {

class GraphicEffectsContainer;

class HitParticle : public engine::ComponentT<HitParticle> {
  public:
    // The container it moves under (handed over by the scene builder to the template).
    engine::Ref<GraphicEffectsContainer> effects;
    // Seconds to live (scene-configured).
    float time = 0.5f;

    void OnStart() override;

  private:
    engine::Task Live();
};

} // namespace Zentrix::Scripts
