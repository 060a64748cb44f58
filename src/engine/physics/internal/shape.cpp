/*
 * Keeps a shape's copy of its collider's pose, scale and volume, and turns local bounds into world
 * bounds. `Refresh` takes the pose, derives the axes from the rotation, and from these the scale
 * and then the volume. `WorldBounds` and `Cast` answer from that copy, so they lag behind the
 * object until the next `Refresh`. The SSE2 and plain forms of the bounds must add in the same
 * order to round alike.
 */
#include "engine/physics/internal/shape.h"

#include "engine/physics/internal/body.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qh::physics {

Bounds TurnedBoundsOneAtATime(Vec3 position, Quat rotation, const Bounds& local, float roundness) {
    const glm::mat3 axes(rotation);
    // Only the core is turned, since the rounding reaches equally far whichever way the form
    // faces. Extents of (0.5, 1, 0.5) with a roundness of 0.5 leave a core of (0, 0.5, 0); a
    // quarter turn about z makes that (0.5, 0, 0), and the bounds (1, 0.5, 0.5).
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

/// The lanes of the turn in the order that the indices give, the last lane first.
template <int W, int Z, int Y, int X>
__m128 Lanes(__m128 q) {
    return _mm_shuffle_ps(q, q, _MM_SHUFFLE(W, Z, Y, X));
}

TurnAxes AxesOf(Quat rotation) {
    static_assert(sizeof(Quat) == 16 && offsetof(Quat, x) == 0 && offsetof(Quat, w) == 12);
    const __m128 q = _mm_loadu_ps(&rotation.x);  // x, y, z, w
    // Flipping one lane's sign bit turns its sum into a difference. Each column has one such lane:
    // z of the first, xz - wy; x of the second, xy - wz; y of the third, yz - wx.
    const __m128 negateZ = _mm_castsi128_ps(_mm_setr_epi32(0, 0, int(0x80000000), 0));
    const __m128 negateY = _mm_castsi128_ps(_mm_setr_epi32(0, int(0x80000000), 0, 0));
    const __m128 negateX = _mm_castsi128_ps(_mm_setr_epi32(int(0x80000000), 0, 0, 0));
    // The shuffles put x in the last lane, which would come out as 4x² rather than the 0 that
    // `TurnAxes` promises.
    const __m128 lanesXYZ = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    // The products of glm's matrix, as in the scalar forms (y, x, x) * (y, y, z) + (z, w, -w) * (z, z, y) and so on.
    const auto axis = [&](__m128 a, __m128 b, __m128 c, __m128 d, __m128 diagonal) {
        return _mm_and_ps(lanesXYZ, Axis(_mm_mul_ps(a, b), _mm_mul_ps(c, d), diagonal));
    };
    TurnAxes axes;
    _mm_storeu_ps(&axes[0].x, axis(Lanes<0, 0, 0, 1>(q), Lanes<0, 2, 1, 1>(q),
                                   _mm_xor_ps(negateZ, Lanes<0, 3, 3, 2>(q)), Lanes<0, 1, 2, 2>(q), kLaneX));
    _mm_storeu_ps(&axes[1].x, axis(Lanes<0, 1, 0, 0>(q), Lanes<0, 2, 0, 1>(q),
                                   _mm_xor_ps(negateX, Lanes<0, 3, 2, 3>(q)), Lanes<0, 0, 2, 2>(q), kLaneY));
    _mm_storeu_ps(&axes[2].x, axis(Lanes<0, 0, 1, 0>(q), Lanes<0, 0, 2, 2>(q),
                                   _mm_xor_ps(negateY, Lanes<0, 1, 3, 3>(q)), Lanes<0, 1, 0, 1>(q), kLaneZ));
    return axes;
}

Bounds TurnedBounds(Vec3 position, const TurnAxes& axes, const Bounds& local, float roundness) {
    const __m128 axisX = _mm_loadu_ps(&axes[0].x);
    const __m128 axisY = _mm_loadu_ps(&axes[1].x);
    const __m128 axisZ = _mm_loadu_ps(&axes[2].x);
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
TurnAxes AxesOf(Quat rotation) {
    const glm::mat3 matrix(rotation);
    return {Vec4(matrix[0], 0.0f), Vec4(matrix[1], 0.0f), Vec4(matrix[2], 0.0f)};
}

Bounds TurnedBounds(Vec3 position, const TurnAxes& axes, const Bounds& local, float roundness) {
    const glm::mat3 matrix(Vec3(axes[0]), Vec3(axes[1]), Vec3(axes[2]));
    const Vec3 core = local.extents - roundness;
    const Vec3 extents = glm::abs(matrix[0]) * core.x + glm::abs(matrix[1]) * core.y + glm::abs(matrix[2]) * core.z;
    return {position + matrix * local.center, extents + roundness};
}
#endif

Bounds TurnedBounds(Vec3 position, Quat rotation, const Bounds& local, float roundness) {
    return TurnedBounds(position, AxesOf(rotation), local, roundness);
}

// Projecting a column of the world matrix on its unit axis keeps the sign, which a length would
// lose: (0, -3, 0) along (0, 1, 0) gives -3.
Vec3 ScaleAlong(const Object& object, const TurnAxes& axes) {
    if (!object.Parent()) return object.LocalScale();
    const Mat4& world = object.WorldMatrix();
    const auto along = [&](int axis) { return glm::dot(Vec3(axes[axis]), Vec3(world[axis])); };
    return {along(0), along(1), along(2)};
}
bool Shape::Refresh() {
    const Object& object = collider.GetObject();
    position = object.TransformPoint(collider.center);
    rotation = object.Rotation();
    axes = AxesOf(rotation);

    // A scale that is worked out through rotated parents wavers in its last digits.
    const Vec3 newScale = ScaleAlong(object, axes);
    // Compared with the scale of the last rebuild, which a skipped change leaves alone, so slow
    // drift adds up until it counts. At (1, 1, 1) the limit is a change of about 0.00017. The pose
    // has been taken even when this returns false.
    if (!formChanged && SqrDistance(newScale, scale) <= 1e-8f * SqrLength(scale)) return false;
    scale = newScale;
    volume = collider.MakeVolume(scale);
    // The flag is cleared before the other tests, or the volume would be made again at every call.
    // Trying a scale of one tells a form without size from a collider merely scaled to nothing,
    // which is not reported.
    if (std::exchange(formChanged, false) && !volume && !reportedEmpty && !collider.AwaitsForm() &&
        !collider.MakeVolume(kOne)) {
        Log::Error("[Physics] {} has no size, and will hit nothing.", collider.DebugName());
        reportedEmpty = true;
    }
    return true;
}

// Hashes the ids from the object up to its body's owner, or to the root without a body, so changes
// above the body go unnoticed. The new hash is stored at once, so each change is told once.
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

// The order decides: a trigger stays one even on a dynamic body, and a solid shape without a body
// is fixed only until it has moved.
Group Shape::CurrentGroup() const {
    if (collider.IsTrigger()) return Group::Trigger;
    if (body && body->IsDynamic()) return Group::Dynamic;
    return body || hasMoved ? Group::Moved : Group::Fixed;
}

Bounds Shape::WorldBounds() const {
    if (!volume) return {position, kZero};
    return TurnedBounds(position, axes, volume->bounds, volume->roundness);
}

// The volume must not be null. It has the scale in it already, so the hit's distance needs no
// conversion. With the centre at (5, 0, 0) and no turn, an origin of (2, 0, 0) becomes (-3, 0, 0),
// and a hit at (-1, 0, 0) goes back to (4, 0, 0).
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
