/*
 * Formats a best score into a text, taking the value held by the score handler at start and the
 * value passed with each later announcement.
 */
#include "ui/screens/HighScoreText.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/progress/ScoreHandler.h"

namespace Zentrix::Scripts::GUIScripts {

std::string HighScoreText::Line(int value) const {
    std::string line = format;
    auto at = line.find("{0}");
    // A format without the placeholder gets the number appended: "Top " with 50 gives "Top 50".
    if (at == std::string::npos) return line + std::to_string(value);
    return line.replace(at, 3, std::to_string(value));
}

void HighScoreText::OnCreate() {
    _text = GetComponent<engine::ui::Text>();
}

void HighScoreText::OnStart() {
    if (!score) return;
    _subscription =
        score->OnHighscoreChanged.Add([self = engine::Ref<HighScoreText>(this)](std::int32_t best) {
            if (self) self->Show(best);
        });
    Show(score->highScore());
}

void HighScoreText::OnDestroy() {
    // Zero stands for no subscription, as when OnStart found no score handler.
    if (_subscription && score) score->OnHighscoreChanged.Remove(_subscription);
    _subscription = 0;
}

void HighScoreText::Show(int value) {
    if (_text) _text->text = Line(value);
}

} // namespace Zentrix::Scripts::GUIScripts
