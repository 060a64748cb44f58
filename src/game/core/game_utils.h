#pragma once

#include <functional>
#include <span>
#include <string>

#include "engine/base/math/geometry.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class Animator;

/// Small helpers that the whole game shares. Their bodies are in core/utils, a file for each group.
namespace GameUtils {

// The ground, and closest points.

inline constexpr Bounds zeroBounds{kZero, kZero};
inline constexpr LayerMask TraceLayerMask = ~LayerMask{Layer::IgnoreTriggers, Layer::NoHit};
inline constexpr LayerMask GroundCheckLayerMask = TraceLayerMask & ~LayerMask(Layer::Water);
inline constexpr LayerMask GroundLayerMask = GroundCheckLayerMask & ~LayerMask(Layer::Projectiles);
inline constexpr LayerMask CollisionLayerMask{Layer::Ground, Layer::Stone, Layer::Dirt,
                                              Layer::Metal,  Layer::Wood,  Layer::Water};

using ShouldIgnoreHitFunc = std::function<bool(const RaycastHit&)>;

void SortRaycastHitsByDistance(std::span<RaycastHit> hits);
/// The nearest solid surface straight below.
std::optional<RaycastHit> FindGroundBelow(Vec3 position, float distance = kInfinity,
                                          const ShouldIgnoreHitFunc& shouldIgnore = nullptr);
void SnapPositionToGroundBelow(Vec3& position, const ShouldIgnoreHitFunc& shouldIgnore = nullptr);
/// Just above the ground below `origin`, not counting the object's own colliders.
std::optional<Vec3> FindGroundedPosition(const Object& sourceObject, Vec3 origin, float offsetAboveGround = 0.025f);
/// The object's position, just above the highest ground under the box's corners.
Vec3 FindGroundedPosition(const Object& sourceObject, const Bounds& originBounds, float offsetAboveGround = 0.025f);
/// Gives the fraction of the way from `a` to `b`.
float GetClosestPointOnLineSegment(Vec3 p, Vec3 a, Vec3 b, Vec3& point);
/// Gives the distance of p's projection from `a`, not clamped.
float GetClosestPointOnLineSegment2D(Vec2 p, Vec2 a, Vec2 b, Vec2& point);
/// Whether a ray from `from` towards the middle of one of the solid colliders hits it. `bounds` grows round them all.
bool GetClosestPointOnColliders(const Object& object, Vec3 from, Vec3& point, Bounds& bounds);

// Distances, directions and headings. The 2D forms ignore height.

/// A point, or the object that stands at it.
struct Point : Vec3 {
    Point(Vec3 position) : Vec3(position) {}
    Point(const Object& object) : Vec3(object.Position()) {}
};

float DistanceFrom(Point a, Point b);
float DistanceSquaredFrom(Point a, Point b);
float DistanceFrom2D(Point a, Point b);
float DistanceSquaredFrom2D(Point a, Point b);
float DeltaHeight(Point a, Point b);
Vec3 DirectionTo(Point a, Point b);
Vec3 DirectionFrom(Point a, Point b);
Vec3 DirectionTo2D(Point a, Point b);
Vec3 ForceDirection(Point a, Point b);
/// A comparison that sorts the nearest first.
int SortTransforms(Vec3 pos, const Object& a, const Object& b);

/// `a2 - a1` in [-180, 180]; 0 when that is not finite.
float GetAngleDiff(float a1, float a2);
float GetAngleSigned(Vec3 v1, Vec3 v2, Vec3 normal);
/// Negative for a turn to the right, seen from above.
float SignedAngle(Vec3 from, Vec3 to);
float SignedAngle(Vec2 from, Vec2 to);
/// Degrees that `up` leans about a look along `forward`: 0 upright, positive toward the look's right.
float RollAngle(Vec3 up, Vec3 forward);
/// The yaw of a direction in [0, 360), or `fallback` when its squared length is below `epsilon`.
float GetHeading(Vec3 dir, float epsilon = 0.001f, float fallback = 0.0f);
/// One step of at most `turnspeed` degrees, the short way round. The result may leave [0, 360).
float UpdateHeading(float heading, float destheading, float turnspeed);
Vec3 GetVelocityFromHeading(float heading);

bool IsFacing(Vec3 a, Vec3 b, float minDot = 0.8f);
bool IsFacing(Vec3 a, Vec3 b, Vec3 forward, float minDot = 0.6f);
bool IsFacing(const Object& object, const Object& target, float minDot = 0.6f);
bool IsFacing2D(Vec3 a, Vec3 b, Vec3 forward, float minDot = 0.6f);
bool IsFacing2D(const Object& object, const Object& target, float minDot = 0.6f);
/// What IsFacing2D compares with `minDot`.
float FacingDot2D(Vec3 a, Vec3 b, Vec3 forward);
/// Whether `a` lies in the cone round `forward`, seen from `b`.
bool IsInFrontOf(Vec3 a, Vec3 b, Vec3 forward, float minDot = 0.8f);

/// `turnRate` is in radians a second. A zero direction turns nothing.
void RotateTowardsDirection(Object& object, Vec3 dir, float turnRate, bool immediately = false, bool clampAxis = true);
void RotateTowardsTarget(Object& object, Vec3 position, Vec3 target, float turnRate, bool immediately = false,
                         bool clampAxis = true);
/// Here `turnRate` is the share of the remaining turn a second.
void RotateTowardsPosition(Object& object, Vec3 pos, float turnRate, bool immediately = false, bool clampAxis = true);

struct Stance {
    bool isSprinting = false;
    bool isCrouched = false;
    bool isZoomed = false;
};

/// A shot's direction with random spread; not normalised. `clamping` scales the spread sideways (x) and upwards (y).
Vec3 GetProjectileVector(const Object& muzzle, float shotSpread, float shotAccuracy, Stance stance = {});
Vec3 GetProjectileVector(Vec3 muzzleDirection, float shotSpread, float shotAccuracy, Stance stance = {});
Vec3 GetProjectileVector(Vec3 muzzleDirection, Vec3 clamping, float shotSpread, float shotAccuracy, Stance stance = {});

// Objects. A null parent has no children.

namespace detail {
Ref<Object> FindChild(Ref<Object> parent, std::string_view name, bool activeOnly, bool activeParentOnly,
                      bool (*accepts)(const Object&));
}

/// A descendant by name: a direct child (or path) first, then depth first.
Ref<Object> FindChild(Ref<Object> parent, std::string_view name, bool activeOnly = false,
                      bool activeParentOnly = false);

template <class T>
Ref<T> FindChild(Ref<Object> parent, const char* name, bool activeOnly = false, bool activeParentOnly = false) {
    const auto hasT = [](const Object& object) { return object.GetComponent<T>() != nullptr; };
    const Ref<Object> found = detail::FindChild(parent, name, activeOnly, activeParentOnly, hasT);
    return found ? found->GetComponent<T>() : nullptr;
}

template <class T>
Ref<T> FindChild(Ref<Object> parent, const std::string& name, bool activeOnly = false, bool activeParentOnly = false) {
    return FindChild<T>(parent, name.c_str(), activeOnly, activeParentOnly);
}

/// The first descendant's T. `activeOnly` looks at the direct children only.
template <class T>
Ref<T> FindChild(Ref<Object> parent, bool activeOnly = false) {
    if (!parent) return nullptr;
    for (Object& child : parent->Children()) {
        if (activeOnly && !child.IsActiveSelf()) continue;
        if (const Ref<T> found = child.GetComponentInChildren<T>(Inactive::Include)) return found;
    }
    return nullptr;
}

template <class T>
Ref<T> FindComponentInChild(Ref<Object> parent, std::string_view name) {
    const Ref<Object> child = FindChild(parent, name);
    return child ? child->GetComponent<T>() : nullptr;
}

/// `activeOnly` looks at `child` only.
template <class T>
Ref<T> FindComponentInParent(Ref<Object> child, bool activeOnly = false) {
    return child && (!activeOnly || child->IsActiveSelf()) ? child->GetComponentInParent<T>() : nullptr;
}

/// Appends the descendants whose name contains `name`, and gives the list's size.
int FindChildren(const Object& parent, std::string_view name, FastList<Ref<Object>>& children);

template <class T>
int FindChildrenWithComponent(const Object& parent, FastList<Ref<T>>& children, bool recursive = true) {
    for (Object& child : parent.Children()) {
        if (const Ref<T> component = child.GetComponent<T>()) children.Add(component);
        if (recursive) FindChildrenWithComponent(child, children);
    }
    return children.size;
}

template <class T>
T& AddMissingComponent(Object& object) {
    const Ref<T> existing = object.GetComponent<T>();
    return existing ? *existing : object.AddComponent<T>();
}

/// A copy with exactly the template's name; with a parent, at that parent's origin.
Ref<Object> Instantiate(Ref<Object> original, Ref<Object> parent = nullptr);

template <class T>
Ref<T> Instantiate(Ref<Object> original, Ref<Object> parent = nullptr) {
    const Ref<Object> copy = GameUtils::Instantiate(original, parent);
    return copy ? copy->GetComponent<T>() : nullptr;
}

/// Only a newly made object is made persistent.
Object& FindOrCreate(std::string_view objectName, bool dontDestroyOnLoad = false);
/// These set the object's own switch only, and take null.
void SetActiveSelf(Ref<Object> object, bool active);
void SetActiveRecursively(Ref<Object> object, bool active);
bool IsActive(Ref<Object> object);

/// True on the master client, and on any client that is not connected.
bool IsNetAuthoritative();

// Numbers and choices.

/// Jumps to the other end; takes no remainder.
template <class T>
constexpr T Wrap(T val, T min, T max) {
    return val < min ? max : val > max ? min : val;
}

constexpr float VLerp(float from, float to, float t) {
    return (to - from) * t + from;
}

/// Not clamped.
template <class T>
T SmoothStep(T current, T target, float step, float totalSteps) {
    const float t = step / totalSteps;
    const float s = t * t * (3.0f - 2.0f * t);
    return s * target + (1.0f - s) * current;
}

template <class T>
T SmoothStep(T current, T target, float t) {
    return t <= 0.0f ? current : t >= 1.0f ? target : SmoothStep(current, target, t, 1.0f);
}

/// The highest set bit; 0 for anything below 2.
int BitMaskToIndex(int bitmask);
/// By one place: to the left for a positive `dir`.
void RotateArray(std::span<int> array, int dir);

/// An index below `count` that differs from the last one, where it can; 0 when there is nothing to choose.
int GetRandomIndex(size_t count, int lastUsedIdx = -1);
int GetRandomPrefab(std::span<const Ref<Object>> prefabs, int lastUsedIdx = -1);
int GetSequentialPrefab(std::span<const Ref<Object>> prefabs, int lastUsedIdx = -1);

float RoundToDecimal(float val, float size = 0.1f);
Vec3 TruncatePrecision(Vec3 vec, float precision = 0.01f);
Vec3 SnapToGrid(Vec3 pt, float gridSizeOverride = 0.0f);
Vec2 SnapToGrid2(Vec2 pt, float gridSizeOverride = 0.0f);

// Text.

/// "MM:SS", or "--:--" from 100 minutes on and below zero. Five characters need no allocation.
std::string FormatTime(float secs);
std::string SecondsToHoursMinsSecs(int seconds);
/// Puts at most `capacity` characters into `dest`, whose storage is reused, and gives how many.
int CopyStringBuilderToString(std::string_view source, std::string& dest, int capacity);
/// Both take "<break>" as a line break.
std::string WordWrapText(std::string_view text, int lineLength);
std::vector<std::string> WordWrapReaderText(std::string_view text, int lineLength);
/// Lower case, with the digits moved to where a display font keeps its small ones.
std::string ConvertToSpecialLowercase(std::string_view text);

}  // namespace GameUtils

namespace Utils {

Object& FindOrCreate(std::string_view objectName);
Vec3 SnapPointToGrid(Vec3 pt, float gridSizeOverride = 0.0f);
Vec2 SnapPointToGrid2(Vec2 pt, float gridSizeOverride = 0.0f);

}  // namespace Utils

namespace TransformExtensions {
void SetLayerRecursive(Object& object, Layer layer);
}

namespace AnimatorExtensions {
bool ContainsParam(const Animator& animator, std::string_view name);
}

namespace StringHelper {
/// At most `maxLen` characters, the last three being "..." where there is room.
std::string TruncatedString(std::string_view source, int maxLen);
}  // namespace StringHelper

namespace EnumHelper {
template <class T>
T GetEnumFromString(std::string_view stringValue, T defaultValue) {
    return ParseEnum<T>(stringValue).value_or(defaultValue);
}
}  // namespace EnumHelper

}  // namespace qh
