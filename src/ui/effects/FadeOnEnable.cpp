/*
 * Runs one fade task per enable and stops it on disable, so two fades do not write to the group at
 * once. An object without a RectTransform or a CanvasGroup gets no group, and its fade is skipped.
 */
#include "ui/effects/FadeOnEnable.h"

#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace Zentrix::Scripts::GUIEffects {

void FadeOnEnable::OnCreate() {
    if (group) return;
    auto* g = GetComponent<engine::ui::CanvasGroup>();
    if (!g && GetComponent<engine::ui::RectTransform>())
        g = gameObject()->AddComponent<engine::ui::CanvasGroup>();
    group = engine::Ref<engine::ui::CanvasGroup>(g);
}

void FadeOnEnable::OnEnable() {
    if (!group) return;
    group->alpha = 0;
    *_task = StartTask(Fade());
}

void FadeOnEnable::OnDisable() {
    StopTask(*_task);
    *_task = 0;
}

engine::Task FadeOnEnable::Fade() {
    float elapsed = 0;
    while (elapsed < FADE_SECONDS) {
        // The group can be destroyed while the task is suspended, so it is tested again before
        // each write.
        if (!group) co_return;
        group->alpha = elapsed / FADE_SECONDS;
        co_await engine::NextFrame();
        elapsed += engine::Time::unscaledDeltaTime();
    }
    // The loop ends without writing full opacity: at 0.19 s alpha is 0.95, and the next frame may
    // already be past 0.2 s.
    if (group) group->alpha = 1;
}

void FadeOnEnable::OnCloned(const engine::CloneMap& map) {
    group = map.Map(group);
}

} // namespace Zentrix::Scripts::GUIEffects
