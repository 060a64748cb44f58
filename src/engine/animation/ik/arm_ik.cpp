/*
 * Poses a single arm found from its hand upwards, then raises an event on which TwistRelaxer moves
 * some of the hand's twist to a bone above it.
 */
#include "engine/animation/ik/arm_ik.h"

#include "engine/animation/ik/bone_math.h"

namespace qh {

void ArmIK::Describe(Type<ArmIK>& type) {
    QH_FIELDS(type.Base<Solver>(), hand, arm);
}

void ArmIK::Pose() {
    if (!hand) return;
    const Ref<Object> lower = hand->Parent();
    const Ref<Object> upper = lower->Parent();
    const ArmBones bones{upper->Parent(), upper, lower, hand};
    for (const Ref<Object> bone : {bones.shoulder, upper, lower, hand}) Borrow(bone);
    arm.Pose(bones);
    OnPostSolve.Raise();
}

void TwistRelaxer::Describe(Type<TwistRelaxer>& type) {
    QH_FIELDS(type, ik, hand, weight);
}

void TwistRelaxer::OnStart() {
    if (ik) ik->OnPostSolve.Subscribe(this, &TwistRelaxer::Relax);
}

void TwistRelaxer::Relax() {
    Object& bone = GetObject();
    if (!IsActiveAndEnabled() || !hand || hand == &bone || !hand->IsWithin(bone)) return;
    Ref<Object> next = hand;
    while (next->Parent() != &bone) next = next->Parent();

    const Quat twist = Partly(TwistAbout(hand->LocalRotation(), Normalized(hand->LocalPosition())), weight);
    const Vec3 axis = Normalized(next->LocalPosition());
    const auto [angle, about] = ToAngleAxis(twist);
    // The decomposed axis may point against the hand's direction, so the angle takes its sign from
    // the dot product.
    const Quat roll = AngleAxis(angle * Sign(Dot(about, hand->LocalPosition())), axis);
    bone.SetLocalRotation(bone.LocalRotation() * roll);
    // The child lies on the roll's axis and so keeps its place; undoing the roll here keeps its
    // rotation, and the hand, as solved.
    next->SetLocalRotation(Inverse(roll) * next->LocalRotation());
}

}  // namespace qh
