#include "engine/physics/internal/shape.h"

#include "engine/physics/internal/body.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qh::physics {

Bounds TurnedBoundsOneAtATime(Vec3 position, Quat rotation, const Bounds& local, float roundness) {
    const glm::mat3 axes(rotation);
    const Vec3 core = local.extents - roundness;
    const Vec3 extents = glm::abs(axes[0]) * core.x + glm::abs(axes[1]) * core.y + glm::abs(axes[2]) * core.z;
    return {position + axes * local.center, extents + roundness};
}

#if defined(__SSE2__)
namespace {

Vec3 ToVec3(__m128 v) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return {lanes[0], lanes[1], lanes[2]};
}

/// A column of glm's matrix of a turn: twice the sum of two products in each lane, and one less that in the lane on the
/// diagonal. A difference of two products is the sum with the second negated, which rounds alike.
__m128 Axis(__m128 first, __m128 second, __m128 diagonal) {
    const __m128 twice = _mm_mul_ps(_mm_set1_ps(2.0f), _mm_add_ps(first, second));
    const __m128 onDiagonal = _mm_sub_ps(_mm_set1_ps(1.0f), twice);
    return _mm_or_ps(_mm_and_ps(diagonal, onDiagonal), _mm_andnot_ps(diagonal, twice));
}

const __m128 kLaneX = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, 0, 0));
const __m128 kLaneY = _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, 0));
const __m128 kLaneZ = _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, 0));

}  // namespace

Bounds TurnedBounds(Vec3 position, Quat rotation, const Bounds& local, float roundness) {
    const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    const __m128 axisX = Axis(_mm_mul_ps(_mm_setr_ps(y, x, x, 0.0f), _mm_setr_ps(y, y, z, 0.0f)),
                              _mm_mul_ps(_mm_setr_ps(z, w, -w, 0.0f), _mm_setr_ps(z, z, y, 0.0f)), kLaneX);
    const __m128 axisY = Axis(_mm_mul_ps(_mm_setr_ps(x, x, y, 0.0f), _mm_setr_ps(y, x, z, 0.0f)),
                              _mm_mul_ps(_mm_setr_ps(-w, z, w, 0.0f), _mm_setr_ps(z, z, x, 0.0f)), kLaneY);
    const __m128 axisZ = Axis(_mm_mul_ps(_mm_setr_ps(x, y, x, 0.0f), _mm_setr_ps(z, z, x, 0.0f)),
                              _mm_mul_ps(_mm_setr_ps(w, -w, y, 0.0f), _mm_setr_ps(y, x, y, 0.0f)), kLaneZ);

    const Vec3 core = local.extents - roundness;
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 extents = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(magnitude, axisX), _mm_set1_ps(core.x)),
                                                 _mm_mul_ps(_mm_and_ps(magnitude, axisY), _mm_set1_ps(core.y))),
                                      _mm_mul_ps(_mm_and_ps(magnitude, axisZ), _mm_set1_ps(core.z)));
    const __m128 offset = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(axisX, _mm_set1_ps(local.center.x)), _mm_mul_ps(axisY, _mm_set1_ps(local.center.y))),
        _mm_mul_ps(axisZ, _mm_set1_ps(local.center.z)));
    const __m128 at = _mm_setr_ps(position.x, position.y, position.z, 0.0f);
    return {ToVec3(_mm_add_ps(at, offset)), ToVec3(_mm_add_ps(extents, _mm_set1_ps(roundness)))};
}
#else
Bounds TurnedBounds(Vec3 position, Quat rotation, const Bounds& local, float roundness) {
    return TurnedBoundsOneAtATime(position, rotation, local, roundness);
}
#endif

bool Shape::Refresh() {
    const Object& object = collider.GetObject();
    position = object.TransformPoint(collider.center);
    rotation = object.Rotation();

    // A scale that is worked out through rotated parents wavers in its last digits.
    const Vec3 newScale = object.WorldScale();
    if (!formChanged && SqrDistance(newScale, scale) <= 1e-8f * SqrLength(scale)) return false;
    scale = newScale;
    volume = collider.MakeVolume(scale);
    if (std::exchange(formChanged, false) && !volume && !reportedEmpty && !collider.AwaitsForm() &&
        !collider.MakeVolume(kOne)) {
        Log::Error("[Physics] {} has no size, and will hit nothing.", collider.DebugName());
        reportedEmpty = true;
    }
    return true;
}

bool Shape::WasReparented() {
    const Object* top = body ? &body->owner.GetObject() : nullptr;
    uint64_t ancestors = 1;
    for (const Object* object = &collider.GetObject(); object; object = object->Parent().Get()) {
        ancestors = (ancestors ^ object->Id().Bits()) * 0x9E3779B97F4A7C15u;
        if (object == top) break;
    }
    return std::exchange(lineage, ancestors) != ancestors;
}

void Shape::Ignore(Collider& other, bool ignore) {
    std::erase_if(ignored, [&](const Ref<Collider>& entry) { return !entry || entry == &other; });
    if (ignore) ignored.push_back(other);
    if (body) body->Wake();
}

bool Shape::IsHidden() const {
    return body && !body->owner.detectCollisions;
}

Group Shape::CurrentGroup() const {
    if (collider.IsTrigger()) return Group::Trigger;
    if (body && body->IsDynamic()) return Group::Dynamic;
    return body || hasMoved ? Group::Moved : Group::Fixed;
}

Bounds Shape::WorldBounds() const {
    if (!volume) return {position, kZero};
    return TurnedBounds(position, rotation, volume->bounds, volume->roundness);
}

std::optional<ProbeHit> Shape::Cast(const Probe& probe) const {
    Probe local = probe;
    local.origin = ToLocal(probe.origin);
    local.direction = Inverse(rotation) * probe.direction;
    local.halfAxis = Inverse(rotation) * probe.halfAxis;
    std::optional<ProbeHit> hit = volume->Cast(local);
    if (!hit) return {};
    hit->point = ToWorld(hit->point);
    hit->normal = rotation * hit->normal;
    return hit;
}

}  // namespace qh::physics
