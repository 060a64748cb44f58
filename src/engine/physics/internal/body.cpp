#include "engine/physics/internal/body.h"

#include <LinearMath/btTransformUtil.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ranges>
#include "engine/physics/physics.h"

namespace qh::physics {
namespace {

constexpr float kStep = Time::kPhysicsStep;
constexpr float kMaxSpeed = 1000.0f;
/// The least inertia about any axis, as a share of the most: a needle would spin faster than joints can follow.
constexpr float kLeastInertiaShare = 0.15f;
/// Joules of motion for each kilogram (some 0.2 m/s), below which a body held by joints is taken to be settling: what
/// is left of its motion then is the jitter of its contacts and joints, which a real body's friction and flesh would
/// take out. A free body is left alone: one balanced on an edge starts to topple at no speed at all.
constexpr float kSettlingEnergy = 0.02f;
/// The share of a settling body's motion that each step takes out.
constexpr float kSettlingDamping = 0.25f;
/// How far a shape may move or turn on its body before the body's mass and the shape's contacts are worked out anew.
constexpr float kLeastShift = 1e-3f;  // metres
constexpr float kLeastTurn = 3e-3f;   // radians

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

Vec3 FreeAxes(const std::array<bool, 3>& frozen) {
    return Vec3(!frozen[0], !frozen[1], !frozen[2]);
}

Vec3 BoxInertia(Vec3 halfSize) {
    return (Vec3(SqrLength(halfSize)) - halfSize * halfSize) / 3.0f;
}

bool HasMass(const Shape* shape) {
    return shape->volume && !shape->collider.IsTrigger();
}

float Bulk(const Shape& shape) {
    const Vec3 size = shape.volume->bounds.Size() + 1e-3f;
    return size.x * size.y * size.z * (shape.volume->roundness > 0.0f ? 0.6f : 1.0f);
}

Vec3 CenterInBody(const Shape& shape) {
    return shape.positionInBody + shape.rotationInBody * shape.volume->bounds.center;
}

/// For one kilogram, about the body's axes through the shape's own centre.
Vec3 Inertia(const Shape& shape) {
    const Vec3 own = BoxInertia(shape.volume->bounds.extents) * (shape.volume->roundness > 0.0f ? 0.7f : 1.0f);
    const glm::mat3 axes(shape.rotationInBody);
    return axes[0] * axes[0] * own.x + axes[1] * axes[1] * own.y + axes[2] * axes[2] * own.z;
}

}  // namespace

Body::Body(RigidBody& owner)
    : owner(owner),
      bullet(1.0f, nullptr, nullptr, btVector3(1.0f, 1.0f, 1.0f)),
      localInertia(FromBullet(bullet.getLocalInertia())) {
    bullet.setFlags(0);  // no gyroscopic forces
}

Vec3 Body::ClosestPoint(Vec3 point) const {
    Vec3 closest = Center();
    for (const Shape* shape : shapes | std::views::filter(HasMass)) {
        const Vec3 candidate = shape->ToWorld(shape->volume->ClosestPoint(shape->ToLocal(point)));
        if (SqrDistance(candidate, point) < SqrDistance(closest, point)) closest = candidate;
    }
    return closest;
}

void Body::SetVelocity(Vec3 velocity, Vec3 spin) {
    bullet.setLinearVelocity(ToBullet(velocity * FreeAxes(owner.freezePosition)));
    bullet.setAngularVelocity(ToBullet(spin * FreeAxes(owner.freezeRotation)));
}

void Body::Stop() {
    SetVelocity(kZero, kZero);
    acceleration = angularAcceleration = kZero;
    previous = pose;
}

void Body::Wake() {
    motion = kInfinity;
    asleep = false;
    restSecs = 0.0f;
}

void Body::FallAsleep() {
    Stop();
    asleep = true;
}

void Body::Carry(Vec3 displacement, int step) {
    if (std::exchange(carriedStep, step) != step) carried = kZero;
    carried += displacement;
}

void Body::Pull() {
    const bool moved = owner.Position() != shown.position;
    const bool turned = owner.Rotation() != shown.rotation;
    if (!moved && !turned) return;
    NoteShown();
    if (moved) previous.position = pose.position = shown.position;
    if (turned) previous.rotation = pose.rotation = shown.rotation;
    PlaceBullet();
    Wake();
}

void Body::Show(float share) {
    if (share >= 1.0f || !owner.interpolate) return owner.GetObject().SetPose(pose.position, pose.rotation);
    owner.GetObject().SetPose(Lerp(previous.position, pose.position, share),
                              Lerp(previous.rotation, pose.rotation, share));
}

void Body::CheckPulled() const {
    ++comparing->pulled;
    if (!SameBits(owner.Position(), shown.position) || !SameBits(owner.Rotation(), shown.rotation))
        Differs("the pose seen");
}

void Body::NoteShown() {
    shown = {owner.Position(), owner.Rotation()};
}

bool Body::HasShifted(const Shape& shape) const {
    const Quat toBody = Inverse(shown.rotation);
    if (SqrDistance(toBody * (shape.position - shown.position), shape.positionInBody) > Square(kLeastShift))
        return true;
    // A rotation made down a chain of bones strays from unit length in its last digits, by more than a tiny turn would
    // change it, so the turn is read from the axis part against the whole, which no length changes.
    const Quat turn = Inverse(shape.rotationInBody) * (toBody * shape.rotation);
    return SqrLength(Vec3(turn.x, turn.y, turn.z)) > Square(std::sin(0.5f * kLeastTurn)) * Dot(turn, turn);
}

void Body::UpdateMass() {
    if (!std::exchange(massChanged, false)) return;
    for (Shape* shape : shapes) {
        shape->positionInBody = Inverse(shown.rotation) * (shape->position - shown.position);
        shape->rotationInBody = Inverse(shown.rotation) * shape->rotation;
    }

    auto solids = shapes | std::views::filter(HasMass);
    float bulk = 0.0f;
    for (const Shape* shape : solids) bulk += Bulk(*shape);
    localCenter = kZero;
    for (const Shape* shape : solids) localCenter += CenterInBody(*shape) * (Bulk(*shape) / bulk);

    Vec3 inertia = solids.empty() ? kOne : kZero;
    for (const Shape* shape : solids) {
        inertia += (Inertia(*shape) + 3.0f * BoxInertia(CenterInBody(*shape) - localCenter)) * (Bulk(*shape) / bulk);
    }
    inertia = glm::max(inertia, std::max({inertia.x, inertia.y, inertia.z}) * kLeastInertiaShare);
    bullet.setMassProps(owner.Mass(), ToBullet(inertia * owner.Mass()));
    localInertia = FromBullet(bullet.getLocalInertia());
    PlaceBullet();
}

void Body::Accelerate() {
    if (owner.useGravity) acceleration += Physics::kGravity;
    // Of the motion that the body kept from the last step alone: whatever the game pushes is woken, and what this step
    // adds, such as the pull of a slope, still moves the body.
    const bool settling = !joined.empty() && motion < std::min(kSettlingEnergy, 4.0f * owner.sleepThreshold);
    const float keep = settling ? 1.0f - kSettlingDamping : 1.0f;
    const Vec3 velocity =
        (Velocity() * keep + std::exchange(acceleration, kZero) * kStep) * Clamp01(1.0f - owner.drag * kStep);
    const Vec3 spin =
        (Spin() * keep + std::exchange(angularAcceleration, kZero) * kStep) * Clamp01(1.0f - owner.angularDrag * kStep);
    if (comparing) {
        CompareSetMotion(velocity, spin);
    } else {
        SetMotion(velocity, spin);
    }
    bullet.setLinearFactor(ToBullet(FreeAxes(owner.freezePosition)));
    bullet.setAngularFactor(ToBullet(FreeAxes(owner.freezeRotation)));
}

// Each product with the free axes leaves the same product unchanged when taken again, so the limits of the motion are
// taken once, where they were taken on velocities set three times.
void Body::SetMotion(Vec3 velocity, Vec3 spin) {
    const Vec3 freeAxes = FreeAxes(owner.freezePosition);
    const Vec3 freeTurns = FreeAxes(owner.freezeRotation);
    velocity *= freeAxes;
    spin *= freeTurns;
    if (!IsFinite(SqrLength(velocity) + SqrLength(spin))) return StopUnbounded();
    bullet.setLinearVelocity(ToBullet(ClampMagnitude(velocity, kMaxSpeed) * freeAxes));
    bullet.setAngularVelocity(ToBullet(ClampMagnitude(spin, owner.maxAngularVelocity) * freeTurns));
}

void Body::SetMotionOneByOne(Vec3 velocity, Vec3 spin) {
    SetVelocity(velocity, spin);
    LimitMotion();
    SetVelocity(Velocity(), ClampMagnitude(Spin(), owner.maxAngularVelocity));
}

void Body::CompareSetMotion(Vec3 velocity, Vec3 spin) {
    const btVector3 velocityBefore = bullet.getLinearVelocity();
    const btVector3 spinBefore = bullet.getAngularVelocity();
    const Pose previousBefore = previous;
    SetMotionOneByOne(velocity, spin);
    const btVector3 velocityOneByOne = bullet.getLinearVelocity();
    const btVector3 spinOneByOne = bullet.getAngularVelocity();
    const Pose previousOneByOne = previous;
    bullet.setLinearVelocity(velocityBefore);
    bullet.setAngularVelocity(spinBefore);
    previous = previousBefore;
    SetMotion(velocity, spin);
    ++comparing->steps;
    if (!SameBits(bullet.getLinearVelocity(), velocityOneByOne) ||
        !SameBits(bullet.getAngularVelocity(), spinOneByOne) ||
        !SameBits(previous.position, previousOneByOne.position) ||
        !SameBits(previous.rotation, previousOneByOne.rotation))
        Differs("the motion set");
}

void Body::Differs(const char* what) const {
    if (comparing->apart++ == 0)
        comparing->first = fmt::format("{} of {} after {} steps", what, owner.DebugName(), comparing->steps);
}

void Body::Advance(float share) {
    LimitMotion();
    btTransform next;
    btTransformUtil::integrateTransform(bullet.getWorldTransform(), bullet.getLinearVelocity(),
                                        bullet.getAngularVelocity(), kStep * share, next);
    previous = pose;
    const Quat rotation = FromBullet(next.getRotation());
    const Vec3 position = FromBullet(next.getOrigin()) - rotation * localCenter;
    if (IsFinite(position) && IsFinite(rotation)) pose = {position, rotation};
    PlaceBullet();

    if (comparing && !SameBits(localInertia, FromBullet(bullet.getLocalInertia()))) Differs("the inertia kept");
    const Vec3 spin = Spin() * pose.rotation;
    motion = 0.5f * (SqrLength(Velocity()) + Dot(spin * spin, localInertia) / owner.Mass());
    restSecs = motion < owner.sleepThreshold ? restSecs + kStep : 0.0f;
}

void Body::Displace(Vec3 offset) {
    pose.position += offset;
    PlaceBullet();
}

void Body::PlaceBullet() {
    bullet.setWorldTransform(ToBullet(pose.position + pose.rotation * localCenter, pose.rotation));
    bullet.updateInertiaTensor();
}

void Body::LimitMotion() {
    if (IsFinite(SqrLength(Velocity()) + SqrLength(Spin())))
        return SetVelocity(ClampMagnitude(Velocity(), kMaxSpeed), Spin());
    StopUnbounded();
}

void Body::StopUnbounded() {
    Log::Error("[Physics] Stopped {}, whose motion was not finite.", owner.DebugName());
    Stop();
}

}  // namespace qh::physics
