/*
 * Before each solve of the full body, a ray cast down at each foot gives the leg a lift and a
 * tilt. The lifts are kept between solves so that they can follow the ground at a limited speed.
 */
#include "engine/animation/ik/ground_ik.h"

#include "engine/physics/physics.h"

namespace qh {
namespace {

constexpr float kMaxTilt = 35.0f;  // degrees

}  // namespace

void GroundIK::Describe(Type<GroundIK>& type) {
    QH_FIELDS(type, ik, layers, maxStep, footSpeed);
}

void GroundIK::OnStart() {
    if (!ik) ik = GetComponent<FullBodyIK>();
    if (ik) ik->OnPreSolve.Subscribe(this, &GroundIK::PlaceFeet);
}

void GroundIK::PlaceFeet() {
    if (!IsActiveAndEnabled()) return;
    PlaceFoot(ik->leftLeg, HumanoidBone::LeftFoot, leftLift);
    PlaceFoot(ik->rightLeg, HumanoidBone::RightFoot, rightLift);
}

void GroundIK::PlaceFoot(FullBodyIK::Leg& leg, HumanoidBone foot, float& lift) const {
    const float floor = ik->Position().y;
    // With the floor at 0 and a maxStep of 0.5, the ray runs from 0.5 down to -0.5.
    const Vec3 above = Flattened(ik->Bones()[foot]->Position()) + kUp * (floor + maxStep);
    const auto hit = Physics::Raycast(Ray(above, kDown), 2.0f * maxStep, layers, Triggers::Ignore);
    lift = MoveTowards(lift, hit ? hit->point.y - floor : 0.0f, footSpeed * Time::Delta());
    leg.footOffset.y += lift;
    if (hit) leg.footTilt = RotateTowards(kIdentity, FromToRotation(kUp, hit->normal), kMaxTilt);
}

}  // namespace qh
