#pragma once
#include "engine/Math.h"

namespace engine {
class Transform;
}

class Extensions {
  public:
    // Degrees of the direction from t's position to lookAt: atan2(y, x) of the
    // normalised 3D difference, times 57.29578.
    static float LookAt2D_Angle(const engine::Transform& t, engine::Vector3 lookAt);
};
