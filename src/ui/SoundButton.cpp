/*
 * Builds a two-faced sound switch and keeps its face and the master volume in step with the stored
 * preference. A click writes the opposite value and then calls Refresh, which reads the preference
 * back, so the store is the one source of truth and the component holds no state of its own.
 */
#include "ui/SoundButton.h"

#include "engine/audio/Audio.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"

#include <algorithm>

namespace Zentrix::Scripts::GUIScripts {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Shape;
using engine::Vector2;
using engine::ui::Image;
using engine::ui::UiFactory;

const Color ICON = Color::RGBA8(0x22, 0x26, 0x3A);

// The size applies before the rotation. Parts ignore raycasts so that they do not take clicks
// meant for the button beneath.
Image* Part(SceneObject* face, const char* name, Vector2 size, Shape shape, Vector2 at, float rotation = 0) {
    Image* image = UiFactory::CreateImage(face, name, size, ICON, shape, at);
    image->gameObject()->transform.SetLocalRotation(rotation);
    image->raycastTarget = false;
    return image;
}

// A speaker: a box and a cone opening to the right, with sound waves or a cross.
SceneObject* Face(SceneObject* button, const char* name, float side, bool on) {
    SceneObject* face = UiFactory::CreateStretched(button, name)->gameObject();
    Part(face, "Body", {0.14f * side, 0.24f * side}, Shape::box, {-0.22f * side, 0});
    // Turned by 90 degrees, width and height swap: with side 100 the cone covers x from -23 to 3
    // and overlaps the body, which covers -29 to -15.
    Part(face, "Cone", {0.36f * side, 0.26f * side}, Shape::triangle, {-0.1f * side, 0}, 90);
    if (on) {
        // Two quarter rings around one centre; with side 100 they are 40 and 64 across.
        for (float r : {0.4f, 0.64f}) {
            Image* wave = Part(face, r < 0.5f ? "Wave1" : "Wave2", {r * side, r * side}, Shape::ring,
                               {-0.08f * side, 0}, -45);
            wave->thickness = 0.05f * side;
            wave->fillMethod = Image::FillMethod::radial;
            wave->fillAmount = 0.25f;
        }
    } else {
        Part(face, "Cross", {0.22f * side, 0.22f * side}, Shape::cross, {0.2f * side, 0});
    }
    return face;
}

} // namespace

bool SoundButton::isSoundEnabled() {
    return engine::PrefsStore::Current().GetInt(KEY, 1) == 1;
}

void SoundButton::SetSoundEnabled(bool enabled) {
    engine::PrefsStore::Current().SetInt(KEY, enabled ? 1 : 0);
}

void SoundButton::OnCreate() {
    // The listener holds a Ref instead of a bare pointer, so a click after this component is gone
    // does nothing.
    if (auto* button = GetComponent<engine::ui::Button>())
        button->onClick.AddListener([self = engine::Ref<SoundButton>(this)] {
            if (self) self->OnClick();
        });
}

void SoundButton::OnEnable() {
    Refresh();
}

void SoundButton::OnCloned(const engine::CloneMap& map) {
    soundEnabled = map.Map(soundEnabled);
    soundDisabled = map.Map(soundDisabled);
}

void SoundButton::OnClick() {
    SetSoundEnabled(!isSoundEnabled());
    Refresh();
}

void SoundButton::Refresh() {
    const bool on = isSoundEnabled();
    if (soundEnabled) soundEnabled->SetActive(on);
    if (soundDisabled) soundDisabled->SetActive(!on);
    engine::AudioListener::volume = on ? 1.0f : 0.0f;
}

SoundButton* SoundButton::Create(SceneObject* parent, Vector2 size, Vector2 anchoredPosition) {
    engine::ui::Button* button = UiFactory::CreateButton(
        parent, OBJECT_NAME, size, Color::RGBA8(0xF5, 0xF7, 0xFF), {}, 48, anchoredPosition);
    if (!button) return nullptr;
    SceneObject* go = button->gameObject();
    // The icon scales with the shorter side: a 120 by 80 button gives side 80.
    const float side = std::min(size.x, size.y);
    auto* sound = go->AddComponent<SoundButton>();
    sound->soundEnabled = Face(go, "SoundOn", side, true);
    sound->soundDisabled = Face(go, "SoundOff", side, false);
    // The faces were assigned after AddComponent, so an earlier refresh could not have switched
    // them. An inactive button waits for OnEnable.
    if (go->activeInHierarchy()) sound->Refresh();
    return sound;
}

} // namespace Zentrix::Scripts::GUIScripts
