/*
 * Turns a position difference into a heading within about ±180 degrees; coinciding points give 0.
 */
#include "core/Extensions.h"

#include "engine/scene/Transform.h"

#include <cmath>

float Extensions::LookAt2D_Angle(const engine::Transform& t, engine::Vector3 lookAt) {
    engine::Vector3 dir = (lookAt - t.position()).Normalized();
    return std::atan2(dir.y, dir.x) * engine::math::RAD2DEG;
}
