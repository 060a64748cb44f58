/*
 * Finds the ground under points and objects, and the nearest points on segments and colliders. The
 * ground searches all go through FindGroundBelow, which casts straight down on the ground layers
 * and ignores triggers; the others add a filter, an offset or several probes. The segment
 * functions share one projection and differ in what they return.
 */
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/core/game_utils.h"

namespace qh::GameUtils {
namespace {

/// Gives how far along the segment `p` lies, in metres and not clamped.
template <class Vector>
float ProjectOnSegment(Vector p, Vector a, Vector b, Vector& point) {
    const Vector direction = Normalized(b - a);
    // With a at (0, 0) and b at (10, 0), p at (3, 4) gives 3 and the point (3, 0), while p at (12,
    // 5) gives 12 and the point b.
    const float along = Dot(direction, p - a);
    point = along <= 0.0f ? a : along >= Length(b - a) ? b : a + direction * along;
    return along;
}

}  // namespace

void SortRaycastHitsByDistance(std::span<RaycastHit> hits) {
    std::ranges::sort(hits, {}, &RaycastHit::distance);
}

std::optional<RaycastHit> FindGroundBelow(Vec3 position, float distance, const ShouldIgnoreHitFunc& shouldIgnore) {
    const Ray down{position, kDown};
    if (!shouldIgnore) return Physics::Raycast(down, distance, GroundLayerMask, Triggers::Ignore);
    // A single raycast would stop at its first hit, which may be one to ignore, so a filter needs
    // them all.
    for (const RaycastHit& hit : Physics::RaycastAll(down, distance, GroundLayerMask, Triggers::Ignore)) {
        if (!shouldIgnore(hit)) return hit;
    }
    return std::nullopt;
}

void SnapPositionToGroundBelow(Vec3& position, const ShouldIgnoreHitFunc& shouldIgnore) {
    if (const auto ground = FindGroundBelow(position, kInfinity, shouldIgnore)) position.y = ground->point.y;
}

std::optional<Vec3> FindGroundedPosition(const Object& sourceObject, Vec3 origin, float offsetAboveGround) {
    // Without this filter the object could be found standing on its own colliders.
    const auto isOwn = [&](const RaycastHit& hit) { return hit.collider->GetObject().IsWithin(sourceObject); };
    const auto ground = FindGroundBelow(origin, kInfinity, isOwn);
    return ground ? std::optional(ground->point + kUp * offsetAboveGround) : std::nullopt;
}

Vec3 FindGroundedPosition(const Object& sourceObject, const Bounds& originBounds, float offsetAboveGround) {
    const Vec3 position = sourceObject.Position();
    // The probes start one height of the bounds above the object's position, so ground that rises
    // under a corner is still met from above: at y 2 with a height of 1.5 they start at 3.5.
    const float probeHeight = position.y + originBounds.Size().y;
    std::optional<float> highest;
    for (const float x : {originBounds.Min().x, originBounds.Max().x}) {
        for (const float z : {originBounds.Min().z, originBounds.Max().z}) {
            const auto grounded = FindGroundedPosition(sourceObject, Vec3(x, probeHeight, z), offsetAboveGround);
            if (grounded) highest = std::max(highest.value_or(-kInfinity), grounded->y);
        }
    }
    // The highest corner wins, so that no corner sinks into a slope. With no ground under any
    // corner the object's own height stays, without the offset.
    return {position.x, highest.value_or(position.y), position.z};
}

float GetClosestPointOnLineSegment(Vec3 p, Vec3 a, Vec3 b, Vec3& point) {
    // Gives the place along the segment as a fraction of its length, where the 2D form gives
    // metres: 3 m along 10 m is 0.3.
    return InverseLerp(0.0f, Distance(a, b), ProjectOnSegment(p, a, b, point));
}

float GetClosestPointOnLineSegment2D(Vec2 p, Vec2 a, Vec2 b, Vec2& point) {
    return ProjectOnSegment(p, a, b, point);
}

bool GetClosestPointOnColliders(const Object& object, Vec3 from, Vec3& point, Bounds& bounds) {
    float closest = kInfinity;
    for (const Ref<Collider>& collider : object.GetComponentsInChildren<Collider>()) {
        if (collider->IsTrigger() || !collider->IsActiveAndEnabled()) continue;
        const Bounds box = collider->GetBounds();
        // Zero extents mean that the bounds are still empty; encapsulating into them directly
        // would draw in their old centre. Bounds that the caller has already filled are grown
        // instead.
        if (bounds.extents == kZero) bounds = box;
        bounds.Encapsulate(box);

        // The ray runs only as far as the centre of the box, so the point is where that line meets
        // the collider. If no ray hits, point is left as it was, though bounds may have grown.
        const auto hit = collider->Raycast({from, DirectionTo(from, box.center)}, Distance(from, box.center));
        if (!hit || hit->distance >= closest) continue;
        closest = hit->distance;
        point = hit->point;
    }
    return closest < kInfinity;
}

}  // namespace qh::GameUtils
