#pragma once
// The floating "+1" a collected +1 pickup leaves behind (and, as CoinPlus1, a coin).
// Before its first frame it moves under the GraphicEffectsContainer, so that a game
// reset sweeps it away, plays its template's first animation clip (its rise and fade,
// as an animation controller's entry state would) and is destroyed `destroyTime`
// seconds of game time later. Main thread only.
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/rows/GraphicEffectsContainer.h"

namespace Zentrix::Scripts {

template <class D> class FloatingPlus1 : public engine::ComponentT<D> {
  public:
    // Seconds to live (scene-configured).
    float destroyTime = 0.6f;
    // Alpha lost per second by the fade task.
    float fadeVelocity = 2.0f;
    // World units per second risen by the rise task.
    float moveUpVelocity = 0.5f;
    // The text label among its children, found on creation.
    engine::Ref<engine::TextRenderer> textMesh;

    void OnCreate() override { textMesh = this->template GetComponentInChildren<engine::TextRenderer>(true); }
    void OnCloned(const engine::CloneMap& map) override { textMesh = map.Map(textMesh); }
    void OnStart() override {
        if (auto* container = GraphicEffectsContainer::instance)
            this->transform().SetParent(&container->transform(), true);
        if (auto* animator = this->template GetComponent<engine::Animator>();
            animator && !animator->clips.empty())
            animator->Play(animator->clips.front().name);
        this->StartTask(DestroyLater());
    }

    // Rises by moveUpVelocity each second; kept for templates that want it, not started here.
    engine::Task MoveUp() {
        while (true) {
            engine::Vector3 p = this->transform().position();
            p.y += moveUpVelocity * engine::Time::deltaTime();
            this->transform().SetPosition(p);
            co_await engine::NextFrame();
        }
    }
    // Fades the label towards transparent; kept for templates that want it, not started here.
    engine::Task Fade() {
        while (textMesh && textMesh->color.a > 1.0f / 255.0f) {
            engine::Color target = textMesh->color;
            target.a = 0;
            textMesh->color =
                engine::Color::Lerp(textMesh->color, target, fadeVelocity * engine::Time::deltaTime());
            co_await engine::NextFrame();
        }
        if (textMesh) textMesh->color.a = 0;
    }

  private:
    engine::Task DestroyLater() {
        co_await engine::Wait(destroyTime);
        this->gameObject()->scene()->Destroy(this->gameObject());
    }
};

class BallPlus1 : public FloatingPlus1<BallPlus1> {};

} // namespace Zentrix::Scripts
