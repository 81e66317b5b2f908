#pragma once
// The aim guide beside the dotted help line: a thin line from the launch point to the
// first wall or brick a ball fired along the aim would touch, a ghost ball where it
// touches, and a short segment of its rebound from there. The path is asked of the
// physics world's swept-circle cast, the sweep the balls themselves are moved by, so
// the guide shows where a ball goes. It shows exactly while the help line does (the
// help line's scale is not zero) and fades in and out with it. It only reads the
// world. One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

#include <optional>

namespace engine {
class Collider;
class SceneObject;
class SpriteRenderer;
} // namespace engine

namespace Zentrix::Scripts {

class Arrow;
class HelpLine;
class Pointer;

class AimGuide : public SceneInstance<AimGuide> {
  public:
    // The path of one shot: where the ball touches first (its centre there, the
    // surface normal, what it touches) and where the rebound segment ends.
    struct Path {
        engine::Vector2 origin, direction;
        engine::Vector2 contact, normal;
        engine::Vector2 reboundEnd;
        engine::Collider* collider = nullptr;
    };

    // The three pictures (scene-configured): a box sprite stretched along the way to
    // the contact, a circle for the ghost ball, a box sprite for the rebound.
    engine::Ref<engine::SpriteRenderer> line, ghost, rebound;
    // The ball's collider (filter and ignored pairs of the cast), and its radius.
    engine::Ref<engine::Collider> ballCollider;
    float ballRadius = 0.11f;
    // Handed over by the scene builder: the help line it shows with, the launch point
    // it traces from and the arrow whose full size is the line's.
    engine::Ref<HelpLine> helpLine;
    engine::Ref<Pointer> pointer;
    engine::Ref<Arrow> arrow;
    // Longest way looked along (world units) and the rebound segment's length.
    float reach = 40;
    float reboundLength = 1.1f;
    // Width of the line and the rebound segment (world units).
    float thickness = 0.03f;

    // The path of a ball of `radius` fired from `origin` along `direction` (unit),
    // through the running world: nullopt when nothing lies within `reach`. The rebound
    // turns the direction off the surface (elastic, as the balls bounce) and ends
    // after `reboundLength`, or where the ball would touch something sooner.
    static std::optional<Path> Trace(engine::Vector2 origin, engine::Vector2 direction, float radius,
                                     float reach, float reboundLength, const engine::Collider* as);

    // The path drawn now (nothing while hidden).
    const std::optional<Path>& shownPath() const { return _shown; }
    bool isShown() const { return _shown.has_value(); }

    void OnStart() override;
    void OnLateFrame() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    void Hide();
    // Lays a box sprite from `a` to `b`.
    void Segment(engine::SpriteRenderer* sprite, engine::Vector2 a, engine::Vector2 b, float alpha);
    std::optional<Path> _shown;
    engine::Color _lineColor, _ghostColor, _reboundColor;
};

} // namespace Zentrix::Scripts
