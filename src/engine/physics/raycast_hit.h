#pragma once

#include "engine/base/math/math.h"
#include "engine/base/ref.h"

namespace qh {

class Collider;

/// Where a ray or a swept sphere met a collider.
struct RaycastHit {
    Ref<Collider> collider;
    Vec3 point = kZero;  ///< On the collider's surface.
    Vec3 normal = kZero;
    float distance = 0.0f;  ///< Metres that the ray's tip or the sphere's centre travelled.
    Vec2 uv{0.0f};          ///< Zero on all but a triangle mesh.
};

}  // namespace qh
