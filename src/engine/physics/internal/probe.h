#pragma once

#include <optional>

#include "engine/base/math/math.h"

namespace qh::physics {

/// A point, sphere or capsule that travels in a straight line.
struct Probe {
    bool IsValid() const {
        return IsFinite(origin) && SqrLength(direction) > 0.5f && reach >= 0.0f && IsFinite(radius);
    }
    bool IsRay() const { return radius < 1e-3f && halfAxis == kZero; }
    /// Half the size of the box round it.
    Vec3 Extents() const { return glm::abs(halfAxis) + radius; }

    Vec3 origin = kZero;
    Vec3 direction = kForward;  ///< Of unit length.
    float reach = 0.0f;
    float radius = 0.0f;
    Vec3 halfAxis = kZero;          ///< From the origin to the centre of one cap.
    bool blockedByOverlap = false;  ///< Stops it going deeper into what it starts in, where a query would pass through.
};

struct ProbeHit {
    float distance = 0.0f;
    Vec3 point = kZero;
    Vec3 normal = kUp;
    Vec2 uv{0.0f};
    float depth = 0.0f;  ///< How far a probe that is blocked by overlap already reaches in.
};

/// The point of the segment `center` ± `halfAxis` that is nearest to a convex solid.
template <class ClosestPoint>
Vec3 NearestToSolid(Vec3 center, Vec3 halfAxis, const ClosestPoint& closestPoint) {
    if (halfAxis == kZero) return center;
    // The distance to a convex solid has one valley along a line, so its slope says on which side the bottom lies.
    float low = -1.0f;
    float high = 1.0f;
    for (int i = 0; i < 16; ++i) {
        const float middle = (low + high) * 0.5f;
        const Vec3 point = center + halfAxis * middle;
        (Dot(point - closestPoint(point), halfAxis) > 0.0f ? high : low) = middle;
    }
    return center + halfAxis * ((low + high) * 0.5f);
}

/// Sweeps a probe against all that lies within `skin` of a convex solid, which is known only by its closest points.
/// Each round advances to the plane that separates the two: exact at once for a face, and never too far.
template <class ClosestPoint>
std::optional<ProbeHit> SweepConvex(const Probe& probe, float skin, const ClosestPoint& closestPoint) {
    constexpr float kTouching = 1e-4f;
    const float leastClosing = probe.blockedByOverlap ? 1e-3f : 1e-6f;

    float distance = 0.0f;
    for (int round = 0; round < 32; ++round) {
        const Vec3 own = NearestToSolid(probe.origin + probe.direction * distance, probe.halfAxis, closestPoint);
        const Vec3 other = closestPoint(own);
        const Vec3 normal = Normalized(own - other);
        const float gap = Distance(own, other) - probe.radius - skin;
        if (round > 0 && gap < kTouching) return ProbeHit{distance, other + normal * skin, normal};

        const float closing = -Dot(probe.direction, normal);
        if (closing < leastClosing) return {};
        if (gap < 0.0f) {
            if (!probe.blockedByOverlap) return {};
            return ProbeHit{.point = other + normal * skin, .normal = normal, .depth = -gap};
        }
        distance += gap / closing;
        if (distance > probe.reach) return {};
    }
    return {};
}

}  // namespace qh::physics
