/*
 * Copies the score handler's special points into a text, once at start and then from a change
 * callback that is removed on destruction.
 */
#include "ui/screens/CoinText.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/progress/ScoreHandler.h"

#include <string>

namespace Zentrix::Scripts::GUIScripts {

void CoinText::OnStart() {
    _text = GetComponent<engine::ui::Text>();
    if (!score) return;
    // The callback holds a reference and tests it before use, rather than capturing a bare this.
    _subscription = score->OnSpecialPointsChanged.Add([self = engine::Ref<CoinText>(this)] {
        if (self) self->Show();
    });
    Show();
}

void CoinText::OnDestroy() {
    if (_subscription && score) score->OnSpecialPointsChanged.Remove(_subscription);
    _subscription = 0;
}

void CoinText::Show() {
    if (_text && score) _text->text = std::to_string(score->specialPoints());
}

} // namespace Zentrix::Scripts::GUIScripts
