/*
 * Keeps a brick's life, its number and colour, and its fall once the life is used up. OnStart
 * derives the life from the score unless SetLife has already been called. Each ball collision goes
 * through TakeDamage, which either blends to the new colour or starts Destruction. Destruction
 * makes the body dynamic and sets _isFalling, after which OnPhysicsStep pulls the brick down until
 * the row object removes it.
 */
#include "game/rows/Brick.h"

#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/progress/ScoreHandler.h"
#include "game/rows/ColorsManager.h"
#include "game/rows/RowObject.h"
#include "game/session/GameManager.h"
#include "game/session/GameRandom.h"
#include "game/session/PlayEvents.h"
#include "game/session/Tag.h"
#include "game/session/TagManager.h"

#include <string>

namespace Zentrix::Scripts {

void Brick::OnCreate() {
    rowObject = GetComponent<RowObject>();
}

// The component references are dropped, not mapped; the accessors at the end look them up on the
// clone at first use.
void Brick::OnCloned(const engine::CloneMap& map) {
    spriteRenderer = map.Map(spriteRenderer);
    lifeText = map.Map(lifeText);
    rowObject = map.Map(rowObject);
    _rigid.Reset();
    _boxCollider.Reset();
    _animationController.Reset();
}

void Brick::OnEnable() {
    if (auto* anim = animationController()) anim->Play(CLIP_SPAWN);
}

void Brick::OnStart() {
    // A life given before the first frame is kept, not overwritten from the score.
    if (isLifeSet) return;
    auto* scores = score.Get();
    const std::int32_t current = scores ? scores->score() : 0;
    const bool isDouble = scores && scores->IsScoreMultipleOf(10);
    // A score of 21 gives life 21; a score of 20, being a multiple of 10, gives a double brick
    // with life 40.
    SetLife(current * (isDouble ? 2 : 1), isDouble);
}

void Brick::SetLife(std::int32_t lifeToSet, bool isDouble) {
    life = lifeToSet;
    isLifeSet = true;
    isDoubleLife = isDouble;
    ShowLife();
    SetColorBasedOnLife();
}

void Brick::ShowLife() {
    if (lifeText) lifeText->text = std::to_string(life);
}

engine::Color Brick::getTargetColorBasedOnLife() const {
    auto* palette = colors.Get();
    if (!palette) return spriteRenderer ? spriteRenderer->color : engine::Color::White();
    const std::int32_t current = score ? score->score() : 0;
    const float max = static_cast<float>(current * (isDoubleLife ? 2 : 1));
    const float lf = static_cast<float>(life);
    // Equals (life - 1) / max: with max 10, life 5 gives 0.4 and life 1 gives 0. A life at or
    // above max takes 1.0 below, which also keeps a life of 0 at score 0 from dividing by zero.
    if (lf < max) return palette->GetColor(isDoubleLife, lf / max - 1.0f / max);
    return palette->GetColor(isDoubleLife, 1.0f);
}

void Brick::SetColorBasedOnLife() {
    if (spriteRenderer) spriteRenderer->color = getTargetColorBasedOnLife();
}

void Brick::IncreaseSortingOrder(int valueToAdd) {
    if (spriteRenderer) spriteRenderer->sortingOrder += valueToAdd;
    if (lifeText) lifeText->sortingOrder += valueToAdd;
}

void Brick::InstantiateDestroyParticle() {
    if (!hitParticlePrefab) return;
    gameObject()->scene()->Clone(hitParticlePrefab.Get(), transform().position(), 0);
}

void Brick::OnCollision(const engine::Collision& collision) {
    if (!collision.otherCollider || collision.otherCollider->tag != Tag::BALL_ID) return;
    TakeDamage();
    PlayEvents::onBrickHit.Invoke();
}

// Several balls can hit before the fall begins, so life may drop below zero. Each such hit starts
// another Destruction, and _isFalling lets just one go on. The label stops at 0.
void Brick::TakeDamage() {
    life -= 1;
    if (life > 0) {
        // Without this, two blends would pull the colour towards different targets at once.
        StopTask(_colorTask);
        _colorTask = StartTask(DamageColor());
    } else {
        StartTask(Destruction());
    }
    if (life >= 0) ShowLife();
    if (gameManager && gameManager->IsShowBrickHit())
        if (auto* anim = animationController()) anim->Play(CLIP_HIT);
}

engine::Task Brick::DamageColor() {
    const engine::Color target = getTargetColorBasedOnLife();
    float t = 0;
    do {
        t += engine::Time::deltaTime() / COLOR_BLEND_TIME;
        // Blends from the present colour with a growing t, so it closes in faster than a straight
        // fade: at t 0.25 and then 0.5, 0.75 and then 0.375 of the difference is left.
        if (spriteRenderer) spriteRenderer->color = engine::Color::Lerp(spriteRenderer->color, target, t);
        co_await engine::EndOfFrame();
    } while (t < 1);
}

engine::Task Brick::Destruction() {
    // These waits move the body and collider changes out of the collision callback that started
    // the task.
    co_await engine::EndOfFrame();
    co_await engine::NextPhysicsStep();
    if (_isFalling) co_return; // a second hit at zero life: the first fall removes the brick
    IncreaseSortingOrder(10);
    // With its collider off, the falling brick no longer stops balls or catches on other bricks.
    if (auto* c = boxCollider()) c->SetEnabled(false);
    if (auto* body = rigid()) {
        body->SetBodyType(engine::BodyType::dynamicBody);
        body->AddTorque(GameRandom::Range(-FALL_TORQUE, FALL_TORQUE));
    }
    // From here OnPhysicsStep applies the pull, and other waiting Destruction tasks end at the
    // check above.
    _isFalling = true;
    co_await engine::Wait(FALL_TIME);
    if (rowObject) rowObject->DestroySelf();
}

void Brick::OnPhysicsStep() {
    if (!_isFalling) return;
    // Multiplying by mass gives bricks of any mass the same downward acceleration.
    if (auto* body = rigid()) body->AddForce({0, -FALL_GRAVITY * body->mass});
}

engine::Rigidbody2D* Brick::rigid() {
    if (!_rigid) _rigid = GetComponent<engine::Rigidbody2D>();
    return _rigid.Get();
}

engine::Collider* Brick::boxCollider() {
    if (!_boxCollider) _boxCollider = GetComponent<engine::Collider>();
    return _boxCollider.Get();
}

engine::Animator* Brick::animationController() {
    if (!_animationController) _animationController = GetComponent<engine::Animator>();
    return _animationController.Get();
}

} // namespace Zentrix::Scripts
