#pragma once
// The launch point. It turns to face the held finger, within rotationLimit degrees of
// straight up, and keeps that aim for the next volley; its height is fixed by the
// scene, its x slides to the first ball that comes back after each volley and is kept
// in the saved game. One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

namespace engine {
class Camera;
}

namespace Zentrix::Scripts {

class BottomBound;
class Character;

class Ball;

class Pointer : public SceneInstance<Pointer> {
  public:
    // Handed over by the scene builder: the camera that turns the finger into a world
    // point, the figure whose waiting ball shows again after the slide, and the bottom
    // wall that learns the first ball is back.
    engine::Ref<engine::Camera> camera;
    engine::Ref<Character> character;
    engine::Ref<BottomBound> bottomBound;
    // Declared; not used.
    float rotationSensibility = 0.3f;
    // Largest aim angle from straight up, in degrees, either side.
    float rotationLimit = 85;
    // The aim last applied, degrees about the view axis (0 straight up, positive to
    // the left); the volley is fired along it.
    float lastRotation = 0;
    // World units per second of the slide to the first returned ball.
    float moveToPointerVelocity = 10;
    // Seconds spent in the current slide.
    float moveToPointerTime = 0;
    // Longest slide so far in this process, in seconds.
    static inline float moveToPointerTimeMax = 0;
    // Seconds after which a slide that cannot finish is ended.
    static constexpr float MOVE_TO_BALL_TIME_LIMIT = 2.5f;

    // The held finger is above the launch line and not over an on-screen control (as
    // of the last frame it was held or pressed).
    bool isShotAllowed() const;
    // The aim's unit direction: the up vector turned by `degrees` ((-sin, cos)).
    static engine::Vector2 Direction(float degrees);
    // World position of the held finger, as of the last frame it was held or pressed.
    engine::Vector3 mousePos() const { return _mousePos; }
    bool isClickUI() const { return _isClickUI; }

    // Slides the launch point to the first collected ball, then shows the waiting ball,
    // marks the first ball as returned and destroys `ball`. A task of the pointer.
    engine::Task MoveToBall(engine::Ref<Ball> ball);

    void OnFrame() override;

  private:
    engine::Vector3 _mousePos{};
    bool _isClickUI = false;
};

} // namespace Zentrix::Scripts
