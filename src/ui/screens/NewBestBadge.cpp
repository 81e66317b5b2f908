#include "ui/screens/NewBestBadge.h"

#include "engine/Math.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

#include <cmath>

namespace Zentrix::Scripts::GUIScripts {

void NewBestBadge::OnBestBeaten(std::int32_t) {
    _pending = true;
}

bool NewBestBadge::shown() const {
    return badge && badge->activeSelf();
}

void NewBestBadge::OnEnable() {
    // The screen shows: the badge goes with it exactly when this game beat the best.
    if (auto* b = badge.Get()) b->SetActive(_pending);
    _pending = false;
    _time = 0;
}

void NewBestBadge::OnFrame() {
    auto* b = badge.Get();
    if (!b || !b->activeSelf()) return;
    // Real time: the screen may show while the game is frozen.
    _time += engine::Time::unscaledDeltaTime();
    const float k = 1 + PULSE_SCALE * std::sin(_time * PULSE_PER_SECOND * 2 * engine::math::PI);
    b->transform.SetLocalScale({k, k, 1});
}

void NewBestBadge::OnCloned(const engine::CloneMap& map) {
    badge = map.Map(badge);
}

} // namespace Zentrix::Scripts::GUIScripts
