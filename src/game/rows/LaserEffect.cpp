/*
 * Plays the beam as a task that shows the sprite, stretches its x scale from zero to the size
 * saved by OnCreate, and hides it again. OnCreate must read that size before a beam runs, as the
 * task overwrites the scale.
 */
#include "game/rows/LaserEffect.h"

#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace Zentrix::Scripts {

void LaserEffect::OnCreate() {
    if (!laserSprite) return;
    const engine::Vector3 s = laserSprite->transform().localScale();
    originalScale = {s.x, s.y};
    ShowBeam(false);
}

void LaserEffect::OnCloned(const engine::CloneMap& map) {
    laserSprite = map.Map(laserSprite);
}

void LaserEffect::TriggerLaserEffect() {
    StopTask(_beam);
    _beam = StartTask(Beam());
}

engine::Task LaserEffect::Beam() {
    ShowBeam(true);
    const engine::Vector2 from{0, originalScale.y};
    SetBeamScale(from);
    float t = 0;
    while (t < 1) {
        // With 0.07 s and a frame of 0.035 s, t grows by 0.5; a duration of zero or less jumps
        // straight to full length.
        t += enlargementTime > 0 ? engine::Time::deltaTime() / enlargementTime : 1.0f;
        SetBeamScale(engine::Vector2::Lerp(from, originalScale, std::min(t, 1.0f)));
        co_await engine::EndOfFrame();
    }
    ShowBeam(false);
}

void LaserEffect::SetBeamScale(engine::Vector2 scale) {
    if (!laserSprite) return;
    engine::Transform& t = laserSprite->transform();
    t.SetLocalScale({scale.x, scale.y, t.localScale().z});
}

void LaserEffect::ShowBeam(bool show) {
    if (!laserSprite) return;
    engine::SceneObject* beam = laserSprite->gameObject();
    // If the sprite shares this object, deactivating it would switch off the whole pickup, so only
    // the renderer is toggled.
    if (beam == gameObject())
        laserSprite->SetEnabled(show);
    else
        beam->SetActive(show);
}

} // namespace Zentrix::Scripts
