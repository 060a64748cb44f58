/*
 * Checks what game code asks of a body and passes it on to the physics::Body that this component
 * owns. A push goes through Accepts, which wakes the body and brings it up to date, and then
 * through Push, which changes velocity at once or adds to the accelerations for the next step. The
 * body joins the world in OnEnable and leaves it in OnDisable.
 */
#include "engine/physics/rigid_body.h"

#include "engine/physics/internal/world.h"

namespace qh {
namespace {

using physics::TheWorld;

bool IgnoresMass(ForceMode mode) {
    return mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
}

}  // namespace

void RigidBody::Describe(Type<RigidBody>& type) {
    QH_FIELDS(type.Early(Priority::Engine), mass, isKinematic, drag, angularDrag, maxAngularVelocity, sleepThreshold,
              useGravity, detectCollisions, interpolate, continuous, freezePosition, freezeRotation);
}

RigidBody::RigidBody() : body(std::make_unique<physics::Body>(*this)) {}

RigidBody::~RigidBody() = default;

void RigidBody::OnCreate() {
    // Puts the mass through the same check as a later change. The field is 1 while that runs, so a
    // refused value such as -2 leaves a mass of 1.
    SetMass(std::exchange(mass, 1.0f));
}

void RigidBody::OnEnable() {
    TheWorld().Add(*body);
}

void RigidBody::OnDisable() {
    TheWorld().Remove(*body);
    body->Stop();
}

void RigidBody::SetMass(float value) {
    if (!IsFinite(value) || value <= 0.0f)
        return Log::Error("[Physics] Refused a mass of {} for {}.", value, DebugName());
    mass = value;
    body->massChanged = true;
}

void RigidBody::SetKinematic(bool value) {
    if (isKinematic == value) return;
    // The flag changes while the body is out of the world, so Remove still sees the old kind and
    // Add the new one. A body that was outside, as when disabled, stays outside.
    const bool wasInWorld = body->inWorld;
    TheWorld().Remove(*body);
    isKinematic = value;
    body->Stop();
    if (wasInWorld) TheWorld().Add(*body);
}

Vec3 RigidBody::Velocity() const {
    return body->Velocity();
}

Vec3 RigidBody::AngularVelocity() const {
    return body->Spin();
}

void RigidBody::SetVelocity(Vec3 value) {
    // Writing the velocity that it already has does nothing, so this does not wake a sleeping
    // body.
    if (value != Velocity() && Accepts(value)) body->SetVelocity(value, body->Spin());
}

void RigidBody::SetAngularVelocity(Vec3 value) {
    if (value != AngularVelocity() && Accepts(value)) body->SetVelocity(body->Velocity(), value);
}

Vec3 RigidBody::CenterOfMass() const {
    return TheWorld().Current(*body).Center();
}

void RigidBody::MovePosition(Vec3 position) {
    const Vec3 before = Position();
    GetObject().SetPosition(position);
    if (isKinematic) body->Carry(Position() - before, TheWorld().StepCount());
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (force != kZero && Accepts(force)) Push(IgnoresMass(mode) ? force : force / mass, kZero, mode);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (torque != kZero && Accepts(torque)) Push(kZero, IgnoresMass(mode) ? torque : body->SpinFrom(torque), mode);
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    // The sum is not finite if either part is not, so one call checks both.
    if (force == kZero || !Accepts(force + position)) return;
    // Scaled up so that the division below cancels out while the torque still gets a true force:
    // an acceleration of 3 on a mass of 4 becomes a force of 12, then 3 again.
    if (IgnoresMass(mode)) force *= mass;
    Push(force / mass, body->SpinFrom(Cross(position - body->Center(), force)), mode);
}

void RigidBody::AddExplosionForce(float force, Vec3 origin, float radius, ForceMode mode) {
    if (!Accepts(origin)) return;
    const Vec3 nearest = body->ClosestPoint(origin);
    // With a force of 100, a radius of 10 and the nearest point 2.5 away, the strength is 100 * (1
    // - 0.25) = 75.
    const float strength = force * (radius > 0.0f ? Clamp01(1.0f - Distance(origin, nearest) / radius) : 1.0f);
    // An origin on the nearest point gives no direction, so the push goes through the centre
    // instead, and straight up if that coincides too.
    const Vec3 point = Approximately(nearest, origin) ? body->Center() : nearest;
    AddForceAtPosition((Approximately(point, origin) ? kUp : Normalized(point - origin)) * strength, point, mode);
}

bool RigidBody::IsSleeping() const {
    return isKinematic || TheWorld().Current(*body).asleep;
}

void RigidBody::Sleep() {
    TheWorld().Current(*body).FallAsleep();
}

void RigidBody::WakeUp() {
    body->Wake();
}

bool RigidBody::Accepts(Vec3 push) {
    // The squared length also catches finite values that are too large: 1e20 squared overflows a
    // float.
    if (!IsFinite(SqrLength(push))) {
        Log::Error("[Physics] Refused a force or velocity that is not finite for {}.", DebugName());
        return false;
    }
    if (isKinematic) return false;
    TheWorld().Current(*body).Wake();
    return true;
}

void RigidBody::Push(Vec3 velocityChange, Vec3 spinChange, ForceMode mode) {
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) {
        return body->SetVelocity(body->Velocity() + velocityChange, body->Spin() + spinChange);
    }
    // Pushes made before the same step add up.
    body->acceleration += velocityChange;
    body->angularAcceleration += spinChange;
}

}  // namespace qh
