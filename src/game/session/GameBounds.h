#pragma once
// The playfield box: the four walls as numbers the rest of the game uses (inner
// width, inner top-left corner) and the limits stray balls are pushed back into.
// One per scene; main thread only.
#include "core/SceneInstance.h"
#include "engine/Math.h"

namespace engine {
class SceneObject;
}

namespace Zentrix::Scripts {

class GameBounds : public SceneInstance<GameBounds> {
  public:
    // The four walls, each carrying a BoxCollider2D (scene-configured).
    engine::Ref<engine::SceneObject> bottomBound, uppderBound, rightBound, leftBound;

    // Ball limits in world units, computed on the first Clamp of the process.
    static inline float worldPosXMin = 0, worldPosXMax = 0, worldPosYMin = 0, worldPosYMax = 0;
    static inline bool isWorldPosSet = false;
    static constexpr float offset = 0.1f;
    // Result of the last Clamp.
    static inline bool isClamped = false;

    // Inner top-left corner: the left wall's inner edge and the ceiling's lower face.
    engine::Vector2 topLeftCorner() const;
    // Distance between the two side walls' inner edges.
    float GetWidth() const;
    engine::Bounds leftBoundSize() const;
    engine::Bounds rightBoundSize() const;
    engine::Bounds upperBoundSize() const;

    // Moves a point more than `offset` outside the limits exactly onto them; true when moved.
    static bool Clamp(engine::Vector2& point);
    // x clamped to [worldPosXMin, worldPosXMax] without tolerance.
    static float ClampX(float x);

    // Test support: forget the limits so the next Clamp computes them again.
    static void ResetWorldPos() { isWorldPosSet = false; }

  private:
    static void CheckWP();
};

} // namespace Zentrix::Scripts
