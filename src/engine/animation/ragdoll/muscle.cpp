#include "engine/animation/ragdoll/muscle.h"

#include "engine/animation/ragdoll/ragdoll_controller.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"

namespace qh {
namespace {

constexpr float kFullUnpin = 10.0f;
constexpr float kPinRate = 30.0f;      // share of the error that a pin closes in a second
constexpr float kMaxPinSpeed = 15.0f;  // metres a second
constexpr float kDampingSecs = 0.1f;   // a joint's damper, as a share of its spring

}  // namespace

void Muscle::Describe(Type<Muscle>& type) {
    QH_FIELDS(type, group, target);
}

void Muscle::Hit(float unpin, Vec3 force, Vec3 point) {
    if (!IsFinite(unpin) || !IsFinite(force) || !IsFinite(point)) {
        return Log::Error("[Muscle] Refused a hit that is not finite on \"{}\".", GetObject().Path());
    }
    if (controller) controller->Loosen(*this, unpin / kFullUnpin);
    if (body) body->AddForceAtPosition(force, point);
}

void Muscle::OnCollisionEnter(const Collision& collision) {
    // Only what moves can knock a ragdoll about: the floor strikes its feet at every step.
    if (!controller || !collision.body || collision.body->GetObject().IsWithin(controller->GetObject())) return;
    controller->Loosen(*this, Length(collision.impulse) / controller->collisionResistance);
}

void Muscle::Pin(float weight) {
    if (weight <= 0.0f) return;
    // Even a little of this correction at every step holds a body up, so a weak pin must be very weak.
    const float share = Square(Square(weight));
    const Vec3 center = body->CenterOfMass();
    const Vec3 toTarget = target->TransformPoint(GetObject().InverseTransformPoint(center)) - center;
    body->SetVelocity(Lerp(body->Velocity(), ClampMagnitude(toTarget * kPinRate, kMaxPinSpeed), share));
    const auto [angle, axis] = ToAngleAxis(target->Rotation() * Inverse(Rotation()));
    body->SetAngularVelocity(Lerp(body->AngularVelocity(), axis * (angle * kDegToRad * kPinRate), share));
}

void Muscle::Flex(float spring) {
    if (!joint || !parent || !parent->target) return;
    joint->slerpDrive = {.spring = spring, .damper = spring * kDampingSecs};
    joint->targetRotation = Inverse(parent->target->Rotation() * restRotation) * target->Rotation();
}

}  // namespace qh
