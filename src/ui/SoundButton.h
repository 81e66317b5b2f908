#pragma once
// The on/off switch for all sound. The choice is stored directly (no prefix) as the
// integer under "isSound" (1 on, 0 off; missing means on, anything but 1 reads as off).
// When enabled and after every click it shows the face that matches the choice and
// sets the master volume to 1 or 0, so the switch takes effect at start through the
// first visible sound button. Main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts::GUIScripts {

class SoundButton : public engine::ComponentT<SoundButton> {
  public:
    static constexpr const char* KEY = "isSound";
    // The name of the button object the script's `click` and `state.buttons` know.
    static constexpr const char* OBJECT_NAME = "SoundButton";

    // The two faces of the button (scene-configured; either may be empty).
    engine::Ref<engine::SceneObject> soundEnabled;
    engine::Ref<engine::SceneObject> soundDisabled;

    // The stored switch: true when "isSound" holds 1 (or is missing).
    static bool isSoundEnabled();
    static void SetSoundEnabled(bool enabled);

    // Stores the opposite of the switch, then refreshes. Bound to the object's Button.
    void OnClick();
    // Shows the matching face and sets the master volume from the stored switch.
    void Refresh();

    // A button object named "SoundButton" under `parent` (a canvas element) with a
    // speaker face for each state and this component bound to its click.
    static SoundButton* Create(engine::SceneObject* parent, engine::Vector2 size,
                               engine::Vector2 anchoredPosition = {});

    void OnCreate() override;
    void OnEnable() override;
    void OnCloned(const engine::CloneMap& map) override;
};

} // namespace Zentrix::Scripts::GUIScripts
