#pragma once
// Shows the coin balance on the Text of its own object: before its first frame, and
// again each time the score handler announces a change. Main thread only.
#include "engine/scene/Component.h"

namespace engine::ui {
class Text;
}

namespace Zentrix::Scripts {
class ScoreHandler;
}

namespace Zentrix::Scripts::GUIScripts {

class CoinText : public engine::ComponentT<CoinText> {
  public:
    // The coins shown (handed over by the builder).
    engine::Ref<ScoreHandler> score;

    void OnStart() override;
    void OnDestroy() override;

  private:
    void Show();
    engine::Ref<engine::ui::Text> _text;
    int _subscription = 0;
};

} // namespace Zentrix::Scripts::GUIScripts
