/*
 * Brakes a body that moves against its axis and turns it with a torque, once each physics step.
 */
#include "game/motion/wing.h"

#include "engine/physics/rigid_body.h"
#include "engine/scene/time.h"

namespace qh {

void Wing::Describe(Type<Wing>& type) {
    QH_FIELDS(type, axis, drag, wind);
}

void Wing::OnCreate() {
    r = GetComponent<RigidBody>();
}

void Wing::OnPhysicsStep() {
    if (!r) return;
    const Vec3 a = Rotation() * axis;
    const Vec3 v = r->Velocity();
    if (Dot(v, a) < 0.0f) {
        // Dividing by Dot(a, a) keeps the projection right for an axis that is not of unit length.
        const Vec3 along = a * (Dot(v, a) / Dot(a, a));
        r->AddForce(-along * drag, ForceMode::VelocityChange);
    }
    r->AddTorque(Lerp(a, kUp, 0.65f) * Time::Delta() * wind);
}

}  // namespace qh
