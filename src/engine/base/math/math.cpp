/*
 * Supplies the rounding, angle, vector, rotation, blending and smoothing functions behind math.h.
 * Angles are in degrees unless a parameter says radians. Vectors too short to have a direction
 * normalise to zero, and the functions that turn one direction into another test for that zero
 * before they go on. Most turns between directions pass through TurnBetween and AngleAxis, and the
 * clamped blends hand over to their unclamped forms. Nothing is kept between calls: a damped
 * motion's velocity lives with the caller.
 */
#include "engine/base/math/math.h"

#include <algorithm>

namespace qh {
namespace {

constexpr float kTinyLength = 1e-5f;
// The square of kTinyLength, for comparing squared lengths without a root.
constexpr float kTinySquare = 1e-10f;
constexpr float kSmallestNormal = std::numeric_limits<float>::min();

/// An angle in [0, 360). Rounding noise just under zero reads as 0, not as almost a whole turn.
float PositiveDegrees(double radians) {
    const auto degrees = static_cast<float>(radians * (180.0 / glm::pi<double>()));
    // -90 becomes 270. The threshold also keeps the sum below 360, which a float would round it to
    // for a much smaller negative angle.
    return degrees < -1e-4f ? degrees + 360.0f : std::max(0.0f, degrees);
}

/// The angle in degrees between two unit vectors and the unit axis about which the first turns to the second, as
/// Angle and the normalised cross product give them, from one cross product. Angle's guard against vectors too short
/// to have an angle never holds for vectors of unit length.
AngleAndAxis TurnBetween(Vec3 from, Vec3 to) {
    const Vec3 cross = Cross(from, to);
    const float sine = Length(cross);
    // For unit vectors the cross product's length is the sine and the dot product the cosine. With
    // almost no sine they point the same way or opposite ways, so the cross product has no usable
    // direction; an axis at right angles to `from` then serves for the half turn.
    return {std::atan2(sine, Dot(from, to)) * kRadToDeg, sine > kTinyLength ? cross / sine : Perpendicular(from)};
}

}  // namespace

int ToInt(float value) {
    // This is 2^31, which a float holds exactly, unlike the largest int. Converting a float
    // outside the int range is undefined, so the limits and NaN are handled before the cast, which
    // drops the fraction.
    constexpr float kLimit = 2147483648.0f;
    if (std::isnan(value)) return 0;
    if (value >= kLimit) return std::numeric_limits<int>::max();
    if (value <= -kLimit) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int RoundToInt(float value) {
    return ToInt(Round(value));
}

int FloorToInt(float value) {
    return ToInt(std::floor(value));
}

int CeilToInt(float value) {
    return ToInt(std::ceil(value));
}

bool IsFinite(Vec2 v) {
    return IsFinite(v.x) && IsFinite(v.y);
}

bool IsFinite(Vec3 v) {
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}

bool IsFinite(Quat q) {
    return IsFinite(Vec3(q.x, q.y, q.z)) && IsFinite(q.w);
}

bool Approximately(float a, float b) {
    // The equality catches equal infinities, whose difference is not a number. Otherwise the
    // tolerance grows with the values: about 1 at a million, and no less than the smallest normal
    // float near zero.
    return a == b || std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), kSmallestNormal);
}

bool Approximately(Vec2 a, Vec2 b) {
    return SqrLength(a - b) < kTinySquare;
}

bool Approximately(Vec3 a, Vec3 b) {
    return SqrLength(a - b) < kTinySquare;
}

bool Approximately(Quat a, Quat b) {
    // The absolute value is needed because q and -q are the same rotation.
    return std::abs(Dot(a, b)) > 1.0f - 1e-6f;
}

float Repeat(float value, float length) {
    if (length == 0.0f) return 0.0f;
    // Repeat(-30, 360) is -30 + 360 = 330. The clamp takes off rounding noise, and the result can
    // equal `length` itself when a tiny negative value rounds up to it.
    return Clamp(value - std::floor(value / length) * length, 0.0f, length);
}

float DeltaAngle(float from, float to) {
    // The short way round, above -180 and up to 180: from 350 to 10 is -340, repeated to 20; from
    // 10 to 350 is 340, then -20.
    const float delta = Repeat(to - from, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}

Vec2 Normalized(Vec2 v) {
    const float length = Length(v);
    return length > kTinyLength ? v / length : Vec2(0.0f);
}

Vec3 Normalized(Vec3 v) {
    const float length = Length(v);
    return length > kTinyLength ? v / length : kZero;
}

Quat Normalized(Quat q) {
    const float length = std::sqrt(Dot(q, q));
    return length > kTinyLength ? q / length : kIdentity;
}

Vec2 ClampMagnitude(Vec2 v, float maxLength) {
    return Vec2(ClampMagnitude(Vec3(v, 0.0f), maxLength));
}

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
    // A zero vector is never longer than the limit, so the division by its length is not reached.
    return SqrLength(v) > Square(maxLength) ? v / Length(v) * maxLength : v;
}

Vec3 Project(Vec3 v, Vec3 axis) {
    const float sqrLength = SqrLength(axis);
    // Dividing by the squared length lets the axis have any length. An axis of almost no length
    // gives zero, which makes ProjectOnPlane return its vector unchanged.
    return sqrLength < kSmallestNormal ? kZero : axis * Dot(v, axis) / sqrLength;
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) {
    return v - Project(v, planeNormal);
}

Vec3 Reflect(Vec3 direction, Vec3 normal) {
    // The normal must have unit length, as nothing here divides by it.
    return direction - 2.0f * Dot(direction, normal) * normal;
}

Vec3 Perpendicular(Vec3 v) {
    const Vec3 unit = Normalized(v);
    // A helper axis nearly parallel to `v` would leave almost nothing after the projection, so
    // kRight steps in when `v` is close to vertical. A zero vector gives kUp.
    return Normalized(ProjectOnPlane(std::abs(unit.y) < 0.9f ? kUp : kRight, unit));
}

float Angle(Vec2 a, Vec2 b) {
    return Angle(Vec3(a, 0.0f), Vec3(b, 0.0f));
}

float Angle(Vec3 a, Vec3 b) {
    if (SqrLength(a) * SqrLength(b) < 1e-30f) return 0.0f;
    // The arc cosine of the dot product would lose small angles.
    return std::atan2(Length(Cross(a, b)), Dot(a, b)) * kRadToDeg;
}

float Angle(Quat a, Quat b) {
    // Equal rotations must give exactly 0, where rounding in the product could leave a trace.
    return a == b ? 0.0f : ToAngleAxis(Inverse(a) * b).angle;
}

float SignedAngle(Vec2 from, Vec2 to) {
    return SignedAngle(Vec3(from, 0.0f), Vec3(to, 0.0f), kForward);
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

Quat Euler(Vec3 angles) {
    const Vec3 radians = angles * kDegToRad;
    // The product applies from right to left: roll about z, then pitch about x, then yaw about y.
    // EulerAngles undoes this order, so the two must change together.
    return glm::angleAxis(radians.y, kUp) * glm::angleAxis(radians.x, kRight) * glm::angleAxis(radians.z, kForward);
}

Quat Euler(float x, float y, float z) {
    return Euler(Vec3(x, y, z));
}

Vec3 EulerAngles(Quat rotation) {
    const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(rotation)));
    // The third column is the turned forward axis. This length is never negative, so pitch stays
    // within 90 degrees of level, and angles with a steeper pitch come back as another triple for
    // the same rotation.
    const double cosPitch = std::hypot(m[2].x, m[2].z);
    const float pitch = PositiveDegrees(std::atan2(-m[2].y, cosPitch));
    // Looking straight up or down, yaw and roll share an axis; yaw takes it all.
    if (cosPitch < 1e-5) return {pitch, PositiveDegrees(std::atan2(-m[0].z, m[0].x)), 0.0f};
    return {pitch, PositiveDegrees(std::atan2(m[2].x, m[2].z)), PositiveDegrees(std::atan2(m[0].y, m[1].y))};
}

Quat AngleAxis(float angle, Vec3 axis) {
    const float sqrLength = SqrLength(axis);
    if (sqrLength < kSmallestNormal) return kIdentity;
    // Dividing by the root here, not through Normalized, keeps axes shorter than kTinyLength
    // usable.
    return glm::angleAxis(angle * kDegToRad, axis / std::sqrt(sqrLength));
}

AngleAndAxis ToAngleAxis(Quat rotation) {
    // Flipping by the sign of w picks the shorter of the two equal turns, so the angle lies
    // between 0 and 180. The vector part's length is the sine of half the angle, hence the
    // doubling below.
    const Vec3 axis = Vec3(rotation.x, rotation.y, rotation.z) * Sign(rotation.w);
    const float sine = Length(axis);
    if (sine < 1e-7f) return {};
    return {2.0f * std::atan2(sine, std::abs(rotation.w)) * kRadToDeg, axis / sine};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 z = Normalized(forward);
    if (z == kZero) return kIdentity;
    const Vec3 x = Normalized(Cross(Normalized(up), z));
    // `up` is zero or runs along `forward`, so it cannot fix the roll; the shortest turn from
    // kForward is used.
    if (x == kZero) return FromToRotation(kForward, z);
    return Normalized(glm::quat_cast(glm::mat3(x, Cross(z, x), z)));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    from = Normalized(from);
    to = Normalized(to);
    if (from == kZero || to == kZero) return kIdentity;
    const AngleAndAxis turn = TurnBetween(from, to);
    return AngleAxis(turn.angle, turn.axis);
}

Mat4 Trs(Vec3 position, Quat rotation, Vec3 scale) {
    const glm::mat3 axes = glm::mat3_cast(rotation);
    // Columns are the turned axes times their scale, so a point is scaled, then rotated, then
    // moved. The rotation is expected to have unit length.
    return {Vec4(axes[0] * scale.x, 0.0f), Vec4(axes[1] * scale.y, 0.0f), Vec4(axes[2] * scale.z, 0.0f),
            Vec4(position, 1.0f)};
}

Vec3 MultiplyPoint(const Mat4& matrix, Vec3 point) {
    // A w of 1 takes in the matrix's translation; MultiplyVector's 0 leaves it out. The result's w
    // is dropped without a division.
    return Vec3(matrix * Vec4(point, 1.0f));
}

Vec3 MultiplyVector(const Mat4& matrix, Vec3 vector) {
    return Vec3(matrix * Vec4(vector, 0.0f));
}

Quat LerpUnclamped(Quat a, Quat b, float t) {
    // Flipping the sign of `b` when the two are more than half a turn apart blends the shorter
    // way.
    return Normalized(a * (1.0f - t) + b * (t * Sign(Dot(a, b))));
}

Quat Lerp(Quat a, Quat b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float SmoothStep(float a, float b, float t) {
    t = Clamp01(t);
    // The weight has zero slope at both ends; t = 0.25 becomes 0.0625 * 2.5 = 0.15625.
    return LerpUnclamped(a, b, t * t * (3.0f - 2.0f * t));
}

Vec3 Slerp(Vec3 a, Vec3 b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Vec3 SlerpUnclamped(Vec3 a, Vec3 b, float t) {
    const Vec3 from = Normalized(a);
    const Vec3 to = Normalized(b);
    if (from == kZero || to == kZero) return LerpUnclamped(a, b, t);
    const AngleAndAxis turn = TurnBetween(from, to);
    // Direction and length blend separately: halfway between lengths 1 and 3 the result has length
    // 2, where a straight blend would cut the corner.
    return AngleAxis(turn.angle * t, turn.axis) * from * LerpUnclamped(Length(a), Length(b), t);
}

Quat Slerp(Quat a, Quat b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

// glm's formula, term for term, but for the sines at either end of a blend, which a quarter of the blends in a match
// are (most of them a hand's forced pose at a weight of 0): glm takes the sine of the whole angle again for a share
// that is the whole, and the sine of a share of zero, which is that zero.
Quat SlerpUnclamped(Quat a, Quat b, float t) {
    float cosine = glm::dot(a, b);
    Quat far = b;
    // Negating a quaternion keeps its rotation, so this chooses the shorter arc.
    if (cosine < 0.0f) {
        far = -b;
        cosine = -cosine;
    }
    // Nearly equal rotations have a sine close to zero, by which the last line would divide, so
    // they blend component by component.
    if (cosine > 1.0f - glm::epsilon<float>()) {
        return Normalized(
            Quat(glm::mix(a.w, far.w, t), glm::mix(a.x, far.x, t), glm::mix(a.y, far.y, t), glm::mix(a.z, far.z, t)));
    }
    const float angle = std::acos(cosine);
    const float whole = std::sin(angle);
    const float rest = 1.0f - t;
    const auto sine = [&](float share) {
        const float part = share * angle;
        return share == 1.0f ? whole : part == 0.0f ? part : std::sin(part);
    };
    const float first = sine(rest);
    const float second = sine(t);
    return Normalized((first * a + second * far) / whole);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta) {
    return Vec2(MoveTowards(Vec3(current, 0.0f), Vec3(target, 0.0f), maxDelta));
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    const float distance = Distance(current, target);
    // The test for zero matters when `maxDelta` is negative, which moves away from the target:
    // without it equal points would divide by zero.
    if (distance == 0.0f || distance <= maxDelta) return target;
    return current + (target - current) / distance * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // From 350 towards 10 by at most 5 gives 355. Within reach the result is `target` as passed,
    // 10 and not 370.
    return std::abs(delta) <= maxDelta ? target : current + Sign(delta) * maxDelta;
}

Quat RotateTowards(Quat current, Quat target, float maxDegrees) {
    const float angle = Angle(current, target);
    if (angle == 0.0f || angle <= maxDegrees) return target;
    // The share of the whole turn that the limit allows: 30 of 90 degrees is a third. The return
    // above keeps the angle from being zero here.
    return SlerpUnclamped(current, target, maxDegrees / angle);
}

Vec3 RotateTowards(Vec3 current, Vec3 target, float maxRadians, float maxLengthDelta) {
    const Vec3 from = Normalized(current);
    const Vec3 to = Normalized(target);
    if (from == kZero || to == kZero) return MoveTowards(current, target, maxLengthDelta);
    const AngleAndAxis turn = TurnBetween(from, to);
    // The turn is in degrees and the limit in radians, so the limit is converted. Length moves on
    // its own, by its own limit.
    return AngleAxis(std::min(turn.angle, maxRadians * kRadToDeg), turn.axis) * from *
           MoveTowards(Length(current), Length(target), maxLengthDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    if (IsFinite(current) && IsFinite(target) && IsFinite(velocity) && IsFinite(smoothTime) && IsFinite(deltaTime)) {
        // The vector's sums on one axis: the other two axes stay zeros of one sign or the other, which add nothing to
        // its length or to the test for passing the target, so this is the vector's answer to the bit.
        if (deltaTime <= 0.0f) return current;
        // Keeps the stiffness finite when the smoothing time is zero.
        smoothTime = std::max(smoothTime, 1e-4f);
        const float stiffness = 2.0f / smoothTime;
        const float decay = std::exp(-stiffness * deltaTime);
        const float reach = maxSpeed * smoothTime;
        float offset = current - target;
        // Limits the distance worked with, and so the speed. The sums that follow aim at `current
        // - offset`, which is the target itself unless this line shortened the offset.
        if (offset * offset > Square(reach)) offset = offset / std::sqrt(offset * offset) * reach;
        const float drift = (velocity + stiffness * offset) * deltaTime;
        // A critically damped spring, solved exactly for the step. From 0 to 10 at rest, with a
        // smoothing time of 1, a step of 0.5 and no speed limit in play: stiffness 2, decay 0.368,
        // offset and drift -10, so next is 10 - 20 * 0.368 = 2.64 and the velocity 7.36.
        const float next = current - offset + (offset + drift) * decay;
        // Positive only when `next` lies beyond the target as seen from `current`; the motion then
        // stops there instead of overshooting.
        if ((target - current) * (next - target) > 0.0f) {
            velocity = 0.0f;
            return target;
        }
        velocity = (velocity - stiffness * drift) * decay;
        return next;
    }
    // A value that is not finite turns the vector's zeros into values that are not numbers: the vector's answer.
    Vec3 along = kRight * velocity;
    const Vec3 next = SmoothDamp(kRight * current, kRight * target, along, smoothTime, deltaTime, maxSpeed);
    velocity = along.x;
    return next.x;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    if (deltaTime <= 0.0f) return current;
    smoothTime = std::max(smoothTime, 1e-4f);
    const float stiffness = 2.0f / smoothTime;
    const float decay = std::exp(-stiffness * deltaTime);
    // Limited by length, so the direction holds. The float form repeats these steps and must keep
    // their order of operations to give equal results.
    const Vec3 offset = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vec3 drift = (velocity + stiffness * offset) * deltaTime;
    const Vec3 next = current - offset + (offset + drift) * decay;
    if (Dot(target - current, next - target) > 0.0f) {
        velocity = kZero;
        return target;
    }
    velocity = (velocity - stiffness * drift) * decay;
    return next;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // The target is moved to its nearest equal angle: from 350 to 10 it aims at 370, so results
    // can leave the range 0 to 360.
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, deltaTime, maxSpeed);
}

}  // namespace qh
