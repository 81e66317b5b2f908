#pragma once
// A numbered brick: its life, the doubled life of every tenth row, one life lost per
// ball contact, the colour that tells its wear against the newest row, and its fall
// when the life is gone. Main thread only.
#include "engine/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace engine {
class SpriteRenderer;
class TextRenderer;
class Rigidbody2D;
class Collider;
class Animator;
class SceneObject;
} // namespace engine

namespace Zentrix::Scripts {

class ColorsManager;
class GameManager;
class ScoreHandler;

class RowObject;

class Brick : public engine::ComponentT<Brick> {
  public:
    static constexpr const char* CLIP_SPAWN = "brick_spawn";
    static constexpr const char* CLIP_HIT = "brick_hit";
    // Seconds the damage colour takes to reach its target.
    static constexpr float COLOR_BLEND_TIME = 0.1f;
    // Seconds a destroyed brick falls before it leaves its row.
    static constexpr float FALL_TIME = 2.0f;
    static constexpr float FALL_TORQUE = 100.0f;
    // Downward acceleration of a falling brick (the world itself has no gravity).
    static constexpr float FALL_GRAVITY = 9.81f;

    // Scene-configured.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::TextRenderer> lifeText;
    engine::Ref<engine::SceneObject> hitParticlePrefab;
    // Handed over by the scene builder to the template (copies keep them): the score
    // a new brick's life comes from, the colours of the lives, the game (whether hits
    // play their clip).
    engine::Ref<ScoreHandler> score;
    engine::Ref<ColorsManager> colors;
    engine::Ref<GameManager> gameManager;

    std::int32_t life = 0;
    bool isDoubleLife = false;
    engine::Ref<RowObject> rowObject;
    bool isLifeSet = false;

    bool IsDoubleLife() const { return isDoubleLife; }
    // Assigns a life and recolours at once (row restore, and the score rule before the first frame).
    void SetLife(std::int32_t lifeToSet, bool isDouble);
    // One hit: one life, the damage colour or the fall, the label, the hit clip.
    void TakeDamage();
    // Colour for the current life at the current score, set at once.
    void SetColorBasedOnLife();
    // Adds to the draw order of the picture and of the label.
    void IncreaseSortingOrder(int valueToAdd);
    // A copy of hitParticlePrefab at the brick's position.
    void InstantiateDestroyParticle();
    // True from the moment the destruction task has made the brick fall.
    bool isFalling() const { return _isFalling; }

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnCollision(const engine::Collision& collision) override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    engine::Color getTargetColorBasedOnLife() const;
    void ShowLife();
    engine::Task DamageColor();
    engine::Task Destruction();
    engine::Rigidbody2D* rigid();
    engine::Collider* boxCollider();
    engine::Animator* animationController();

    engine::Ref<engine::Rigidbody2D> _rigid;
    engine::Ref<engine::Collider> _boxCollider;
    engine::Ref<engine::Animator> _animationController;
    engine::TaskHandle _colorTask = 0;
    bool _isFalling = false;
};

} // namespace Zentrix::Scripts
