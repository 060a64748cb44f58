#pragma once

// The world is left-handed: y is up, z is forward, and a yaw of 90 faces +x. Angles are in degrees.

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace qh {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  ///< Its constructor takes w first.
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kMaxFloat = std::numeric_limits<float>::max();

inline constexpr Vec3 kZero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 kOne{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kLeft{-1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kDown{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kBack{0.0f, 0.0f, -1.0f};
inline constexpr Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

/// Unlike std::clamp, defined for a range that is the wrong way round: the lower limit is tested first.
constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : value > max ? max : value;
}
constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : value > max ? max : value;
}
constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}
/// 1 for zero and above, otherwise -1.
constexpr float Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}
constexpr float Square(float value) {
    return value * value;
}

/// Rounds halves to the even neighbour.
inline float Round(float value) {
    return std::nearbyint(value);
}
/// Truncates. This and the three below saturate at the limits of int, and give 0 for a NaN.
int ToInt(float value);
int RoundToInt(float value);
int FloorToInt(float value);
int CeilToInt(float value);

inline bool IsFinite(float value) {
    return std::isfinite(value);
}
bool IsFinite(Vec2 v);
bool IsFinite(Vec3 v);
bool IsFinite(Quat q);

/// Equal to within a millionth of the larger. No approximate comparison can order a sort.
bool Approximately(float a, float b);
/// Less than 1e-5 apart.
bool Approximately(Vec2 a, Vec2 b);
bool Approximately(Vec3 a, Vec3 b);
/// The same rotation, to about a sixth of a degree.
bool Approximately(Quat a, Quat b);

/// Wraps into [0, length]; 0 for a length of 0.
float Repeat(float value, float length);
/// The shortest turn from one angle to another, in (-180, 180].
float DeltaAngle(float from, float to);

inline float Dot(Vec2 a, Vec2 b) {
    return glm::dot(a, b);
}
inline float Dot(Vec3 a, Vec3 b) {
    return glm::dot(a, b);
}
inline float Dot(Quat a, Quat b) {
    return glm::dot(a, b);
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return glm::cross(a, b);
}
inline float SqrLength(Vec2 v) {
    return Dot(v, v);
}
inline float SqrLength(Vec3 v) {
    return Dot(v, v);
}
inline float Length(Vec2 v) {
    return std::sqrt(SqrLength(v));
}
inline float Length(Vec3 v) {
    return std::sqrt(SqrLength(v));
}
inline float SqrDistance(Vec3 a, Vec3 b) {
    return SqrLength(a - b);
}
inline float Distance(Vec2 a, Vec2 b) {
    return Length(a - b);
}
inline float Distance(Vec3 a, Vec3 b) {
    return Length(a - b);
}
/// The vector with its height removed.
inline Vec3 Flattened(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

/// Zero for a length of 1e-5 or less.
Vec2 Normalized(Vec2 v);
Vec3 Normalized(Vec3 v);
/// The identity for a quaternion without length.
Quat Normalized(Quat q);
Vec2 ClampMagnitude(Vec2 v, float maxLength);
Vec3 ClampMagnitude(Vec3 v, float maxLength);

/// The part of `v` along `axis`, which may have any length; zero for a zero axis.
Vec3 Project(Vec3 v, Vec3 axis);
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
/// Mirrors a direction at a surface with this unit normal.
Vec3 Reflect(Vec3 direction, Vec3 normal);
/// Some unit vector at a right angle to `v`.
Vec3 Perpendicular(Vec3 v);

/// In [0, 180]; 0 if either vector is zero.
float Angle(Vec2 a, Vec2 b);
float Angle(Vec3 a, Vec3 b);
float Angle(Quat a, Quat b);
/// Positive from +x towards +y.
float SignedAngle(Vec2 from, Vec2 to);
/// The whole angle between the vectors, negative if the turn goes against `axis`.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);

/// Rotates about z, then x, then y.
Quat Euler(Vec3 angles);
Quat Euler(float x, float y, float z);
/// Undoes Euler, with each angle in [0, 360).
Vec3 EulerAngles(Quat rotation);
/// The identity for a zero axis.
Quat AngleAxis(float angle, Vec3 axis);

struct AngleAndAxis {
    float angle = 0.0f;
    Vec3 axis = kRight;
};
/// Takes the short arc, so the angle is in [0, 180].
AngleAndAxis ToAngleAxis(Quat rotation);

/// Turns +z to `forward`, and +y as near to `up` as it can. The identity for a zero `forward`.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
/// The shortest rotation between two directions, opposite ones included.
Quat FromToRotation(Vec3 from, Vec3 to);
/// The opposite of a rotation of unit length.
inline Quat Inverse(Quat rotation) {
    return glm::conjugate(rotation);
}

/// The matrix that scales, then rotates, then translates.
Mat4 Trs(Vec3 position, Quat rotation, Vec3 scale);
Vec3 MultiplyPoint(const Mat4& matrix, Vec3 point);
Vec3 MultiplyVector(const Mat4& matrix, Vec3 vector);

constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline Vec4 LerpUnclamped(Vec4 a, Vec4 b, float t) {
    return a + (b - a) * t;
}
Quat LerpUnclamped(Quat a, Quat b, float t);

/// Blends from `a` to `b`, with `t` held to [0, 1].
constexpr float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
inline Vec4 Lerp(Vec4 a, Vec4 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
Quat Lerp(Quat a, Quat b, float t);
/// Blends two angles the short way round.
float LerpAngle(float a, float b, float t);
/// Blends with a gentle start and end.
float SmoothStep(float a, float b, float t);

/// Where `value` lies between `a` (0) and `b` (1); 0 if they are equal.
constexpr float InverseLerpUnclamped(float a, float b, float value) {
    return a == b ? 0.0f : (value - a) / (b - a);
}
constexpr float InverseLerp(float a, float b, float value) {
    return Clamp01(InverseLerpUnclamped(a, b, value));
}

/// Turns at an even rate, and blends the length too.
Vec3 Slerp(Vec3 a, Vec3 b, float t);
Vec3 SlerpUnclamped(Vec3 a, Vec3 b, float t);
/// Turns at an even rate, the short way round.
Quat Slerp(Quat a, Quat b, float t);
Quat SlerpUnclamped(Quat a, Quat b, float t);

/// Steps by at most `maxDelta`, and lands exactly on the target.
float MoveTowards(float current, float target, float maxDelta);
Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
Quat RotateTowards(Quat current, Quat target, float maxDegrees);
/// Mind the unit: this turn alone is in radians.
Vec3 RotateTowards(Vec3 current, Vec3 target, float maxRadians, float maxLengthDelta);

/// A critically damped spring that arrives in about `smoothTime` and never overshoots. The caller keeps `velocity`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = kInfinity);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = kInfinity);

}  // namespace qh
