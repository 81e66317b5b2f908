#pragma once
// Shows the running game's score as a decimal integer, every frame, on the Text of
// its own object. Main thread only.
#include "engine/scene/Component.h"

namespace engine::ui {
class Text;
}

namespace Zentrix::Scripts {
class ScoreHandler;
}

namespace Zentrix::Scripts::GUIScripts {

class ScoreText : public engine::ComponentT<ScoreText> {
  public:
    // The score shown (handed over by the builder).
    engine::Ref<ScoreHandler> score;

    void OnCreate() override;
    void OnFrame() override;

  private:
    engine::Ref<engine::ui::Text> _text;
};

} // namespace Zentrix::Scripts::GUIScripts
