/*
 * Looks up the Text once on creation; while it or the score handler is missing, the label is left
 * alone.
 */
#include "ui/screens/ScoreText.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/progress/ScoreHandler.h"

#include <string>

namespace Zentrix::Scripts::GUIScripts {

void ScoreText::OnCreate() {
    _text = GetComponent<engine::ui::Text>();
}

void ScoreText::OnFrame() {
    if (_text && score) _text->text = std::to_string(score->score());
}

} // namespace Zentrix::Scripts::GUIScripts
