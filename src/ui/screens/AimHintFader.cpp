/*
 * Fades one graphic by moving a share between 0 and 1 each late frame and multiplying it into the
 * alpha read at creation.
 */
#include "ui/screens/AimHintFader.h"

#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "game/shooting/Arrow.h"

#include <algorithm>

namespace Zentrix::Scripts::GUIScripts {

void AimHintFader::OnCreate() {
    if (auto* g = GetComponent<engine::ui::Graphic>()) _alpha = g->alpha();
}

void AimHintFader::OnLateFrame() {
    auto* g = GetComponent<engine::ui::Graphic>();
    if (!g) return;
    const bool aiming = arrow && arrow->isShowing;
    const float step = FADE_PER_SECOND * engine::Time::unscaledDeltaTime();
    // Unscaled time keeps the fade running while game time is stopped; a full fade takes about
    // 0.17 s.
    _shown = std::clamp(_shown + (aiming ? -step : step), 0.0f, 1.0f);
    g->SetAlpha(_alpha * _shown);
}

} // namespace Zentrix::Scripts::GUIScripts
