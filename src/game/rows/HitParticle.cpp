/*
 * Ties an effect's removal to a timed task: the start callback reparents it, then starts the wait
 * that ends in its destruction.
 */
#include "game/rows/HitParticle.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/rows/GraphicEffectsContainer.h"

namespace Zentrix::Scripts {

void HitParticle::OnStart() {
    if (auto* container = effects.Get()) transform().SetParent(&container->transform(), true);
    StartTask(Live());
}

engine::Task HitParticle::Live() {
    co_await engine::Wait(time);
    gameObject()->scene()->Destroy(gameObject());
}

} // namespace Zentrix::Scripts
