/*
 * Measures distances, directions and angles between points, turns objects towards things, and
 * scatters shots. Most of the distance and direction helpers rest on one offset from the first
 * point to the second, and the 2D ones flatten it before measuring. Headings are in degrees about
 * the vertical, with 0 along +z and 90 along +x. The turning functions end in Face, which does the
 * actual rotation.
 */
#include "game/core/game_utils.h"

namespace qh::GameUtils {
namespace {

Vec3 Offset(Point from, Point to) {
    return static_cast<Vec3>(to) - static_cast<Vec3>(from);
}

// A direction that normalises to zero has no heading, so the object then keeps its rotation.
void Face(Object& object, Vec3 forward) {
    if (Normalized(forward) != kZero) object.SetRotation(LookRotation(forward));
}

// Gives a forward of 1 with a random sideways part, not normalised. The stance factors multiply,
// and a larger shotAccuracy scatters wider: a spread of 0.1 with accuracy 1, crouched and zoomed,
// is scaled by 0.375 and stays within 0.0375 on each axis.
Vec3 SpreadOffset(float shotSpread, float shotAccuracy, Stance stance) {
    float scale = shotAccuracy;
    if (stance.isCrouched) scale *= 0.75f;
    if (stance.isZoomed) scale *= 0.5f;
    if (stance.isSprinting) scale *= 1.25f;
    const auto draw = [&] { return scale * ((1.0f - 2.0f * Random::Value()) * shotSpread); };
    const float x = draw();
    const float y = draw();
    return {x, y, 1.0f};
}

}  // namespace

float DistanceFrom(Point a, Point b) {
    return Length(Offset(a, b));
}

float DistanceSquaredFrom(Point a, Point b) {
    return SqrLength(Offset(a, b));
}

float DistanceFrom2D(Point a, Point b) {
    return Length(Flattened(Offset(a, b)));
}

float DistanceSquaredFrom2D(Point a, Point b) {
    return SqrLength(Flattened(Offset(a, b)));
}

float DeltaHeight(Point a, Point b) {
    return std::abs(a.y - b.y);
}

Vec3 DirectionTo(Point a, Point b) {
    return Normalized(Offset(a, b));
}

Vec3 DirectionFrom(Point a, Point b) {
    return DirectionTo(b, a);
}

Vec3 DirectionTo2D(Point a, Point b) {
    return Normalized(Flattened(Offset(a, b)));
}

Vec3 ForceDirection(Point a, Point b) {
    return DirectionTo2D(a, b);
}

// Compares like a three-way sort: 1 if a is farther from pos, -1 if b is, 0 if they are level.
// Squared distances give the same order without the roots.
int SortTransforms(Vec3 pos, const Object& a, const Object& b) {
    const float toA = DistanceSquaredFrom(a, pos);
    const float toB = DistanceSquaredFrom(b, pos);
    return (toA > toB) - (toA < toB);
}

float GetAngleDiff(float a1, float a2) {
    if (!IsFinite(a2 - a1)) return 0.0f;
    const float diff = std::fmod(a2 - a1, 360.0f);
    // The remainder keeps its sign and lies within a full turn, so one correction is enough: from
    // 350 to 10 is -340, which becomes 20.
    return diff > 180.0f ? diff - 360.0f : diff < -180.0f ? diff + 360.0f : diff;
}

float GetAngleSigned(Vec3 v1, Vec3 v2, Vec3 normal) {
    // Both arguments scale alike with the lengths of v1 and v2, so these need not be unit vectors.
    return std::atan2(Dot(normal, Cross(v1, v2)), Dot(v1, v2)) * kRadToDeg;
}

float SignedAngle(Vec3 from, Vec3 to) {
    // The sign is the reverse of GetAngleSigned about the up axis: from +z to +x gives -90 here
    // and 90 there. Opposite level vectors give -180.
    return Cross(from, to).y < 0.0f ? Angle(from, to) : -Angle(from, to);
}

float SignedAngle(Vec2 from, Vec2 to) {
    return qh::SignedAngle(from, to);
}

float RollAngle(Vec3 up, Vec3 forward) {
    // Takes up into a frame that looks along forward without roll, where what is left of its
    // sideways lean is the roll.
    const Vec3 local = Inverse(LookRotation(forward)) * up;
    return std::atan2(local.x, local.y) * kRadToDeg;
}

float GetHeading(Vec3 dir, float epsilon, float fallback) {
    // The epsilon is held against the squared length, so 0.01 stands for a length of 0.1.
    return SqrLength(dir) >= epsilon ? EulerAngles(LookRotation(dir)).y : fallback;
}

float UpdateHeading(float heading, float destheading, float turnspeed) {
    if (!IsFinite(heading)) return 0.0f;
    heading = std::fmod(heading, 360.0f);
    if (heading < 0.0f) heading += 360.0f;
    // A tiny negative heading plus 360 can round to 360 itself, which would leave the range of 0
    // up to but not including 360.
    if (heading >= 360.0f) heading = 0.0f;

    float diff = destheading - heading;
    // Takes the shorter way round: from 350 to 10 the difference of -340 becomes 20, and a
    // turnspeed of 5 gives 355. The result may pass 360, and the next call wraps it.
    diff += diff > 180.0f ? -360.0f : diff < -180.0f ? 360.0f : 0.0f;
    if (diff == 0.0f || std::isnan(diff)) return heading;
    return std::abs(diff) < turnspeed ? destheading : heading + Sign(diff) * turnspeed;
}

Vec3 GetVelocityFromHeading(float heading) {
    return {std::sin(heading * kDegToRad), 0.0f, std::cos(heading * kDegToRad)};
}

bool IsFacing(Vec3 a, Vec3 b, float minDot) {
    return Dot(a, b) > minDot;
}

bool IsFacing(Vec3 a, Vec3 b, Vec3 forward, float minDot) {
    return Dot(forward, DirectionTo(a, b)) > minDot;
}

bool IsFacing(const Object& object, const Object& target, float minDot) {
    return IsFacing(object.Position(), target.Position(), object.Forward(), minDot);
}

bool IsFacing2D(Vec3 a, Vec3 b, Vec3 forward, float minDot) {
    return FacingDot2D(a, b, forward) > minDot;
}

bool IsFacing2D(const Object& object, const Object& target, float minDot) {
    return IsFacing2D(object.Position(), target.Position(), object.Forward(), minDot);
}

float FacingDot2D(Vec3 a, Vec3 b, Vec3 forward) {
    // Only the direction is flattened. A unit forward pitched by 60 degrees can therefore reach no
    // more than 0.5, which matters when choosing minDot.
    return Dot(forward, DirectionTo2D(a, b));
}

bool IsInFrontOf(Vec3 a, Vec3 b, Vec3 forward, float minDot) {
    // The points are swapped because forward belongs to b: the test is whether b faces a.
    return IsFacing(b, a, forward, minDot);
}

void RotateTowardsDirection(Object& object, Vec3 dir, float turnRate, bool immediately, bool clampAxis) {
    if (clampAxis) dir.y = 0.0f;
    // Tested after the flattening, since a direction straight up or down has nothing left once y
    // is cleared.
    if (Normalized(dir) == kZero) return;
    Face(object, immediately ? dir : RotateTowards(object.Forward(), dir, turnRate * Time::Delta(), 0.0f));
}

void RotateTowardsTarget(Object& object, Vec3 position, Vec3 target, float turnRate, bool immediately, bool clampAxis) {
    RotateTowardsDirection(object, DirectionTo(position, target), turnRate, immediately, clampAxis);
}

void RotateTowardsPosition(Object& object, Vec3 pos, float turnRate, bool immediately, bool clampAxis) {
    Vec3 dir = DirectionTo(object, pos);
    if (clampAxis) dir.y = 0.0f;
    // Covers a share of the remaining gap per frame, so the turn slows as it nears its end, unlike
    // the steady rate of RotateTowardsDirection.
    Face(object, immediately ? dir : Lerp(object.Forward(), dir, turnRate * Time::Delta()));
}

Vec3 GetProjectileVector(const Object& muzzle, float shotSpread, float shotAccuracy, Stance stance) {
    return muzzle.TransformDirection(SpreadOffset(shotSpread, shotAccuracy, stance));
}

Vec3 GetProjectileVector(Vec3 muzzleDirection, float shotSpread, float shotAccuracy, Stance stance) {
    return GetProjectileVector(muzzleDirection, kOne, shotSpread, shotAccuracy, stance);
}

Vec3 GetProjectileVector(Vec3 muzzleDirection, Vec3 clamping, float shotSpread, float shotAccuracy, Stance stance) {
    // The clamping scales the scatter and does not limit it: 0 in x keeps the shots in the
    // vertical plane, and kOne changes nothing.
    const Vec3 offset = SpreadOffset(shotSpread, shotAccuracy, stance) * Vec3(clamping.x, clamping.y, 1.0f);
    return LookRotation(muzzleDirection) * offset;
}

}  // namespace qh::GameUtils
