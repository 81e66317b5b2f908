#pragma once
// Shows the best score on the Text of its own object: the stored best before its first
// frame, then every value the score handler announces. `format` is the line shown,
// with the score in place of {0}. Main thread only.
#include "engine/scene/Component.h"

#include <string>

namespace engine::ui {
class Text;
}

namespace Zentrix::Scripts {
class ScoreHandler;
}

namespace Zentrix::Scripts::GUIScripts {

class HighScoreText : public engine::ComponentT<HighScoreText> {
  public:
    std::string format = "{0}";
    // The best score shown (handed over by the builder).
    engine::Ref<ScoreHandler> score;

    // `format` with `value` in place of {0}.
    std::string Line(int value) const;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

  private:
    void Show(int value);
    engine::Ref<engine::ui::Text> _text;
    int _subscription = 0;
};

} // namespace Zentrix::Scripts::GUIScripts
