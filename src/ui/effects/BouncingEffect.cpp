/*
 * Moves an element along y with a two-phase task: a decelerating throw, then a fall that starts
 * from the velocity left over.
 */
#include "ui/effects/BouncingEffect.h"

#include "engine/Math.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"

namespace Zentrix::Scripts::GUIEffects {

namespace {
constexpr float APEX_VALUE = 0.91f;
}

void BouncingEffect::OnStart() {
    if (!rectTransform)
        rectTransform = engine::Ref<engine::ui::RectTransform>(GetComponent<engine::ui::RectTransform>());
    returningOffset = bouncingOffset - 0.3f;
    if (rectTransform) rectTransform->anchoredPosition.y = startPos;
    StartTask(Bounce());
}

void BouncingEffect::Step(float& velocity, float deceleration) {
    const float dt = engine::Time::deltaTime();
    bounceValue += dt * velocity;
    velocity -= dt * deceleration;
    if (rectTransform)
        rectTransform->anchoredPosition.y =
            engine::math::Lerp(startPos, endPos, engine::math::Clamp01(bounceValue));
}

engine::Task BouncingEffect::Bounce() {
    // With the default 1.8 the ideal peak is 0.9, but each step moves before it slows: at 60
    // frames per second the peak is 0.915 and passes the apex value, at 120 it is 0.9075 and does
    // not.
    float velocity = bouncingOffset;
    for (;;) {
        Step(velocity, bouncingOffset);
        // At small frame steps the throw peaks just under the apex value; turning back
        // ends the rise as well.
        if (bounceValue > APEX_VALUE || velocity <= 0) break;
        co_await engine::EndOfFrame();
    }
    for (;;) {
        // Waits first, because the rise ended without waiting and a second step would otherwise
        // land in the same frame.
        co_await engine::EndOfFrame();
        Step(velocity, returningOffset);
        if (bounceValue < targetReachPoint) break;
    }
}

void BouncingEffect::OnCloned(const engine::CloneMap& map) {
    rectTransform = map.Map(rectTransform);
}

} // namespace Zentrix::Scripts::GUIEffects
