/*
 * Eases a hand model between its authored local pose and a gun grip, picking the goal afresh each
 * late frame from the animator's HandPose integer.
 */
#include "game/body/props/magic_hands.h"

#include "engine/animation/animator.h"
#include "game/hands/hand_types.h"

namespace qh {

void MagicHands::Describe(Type<MagicHands>& type) {
    QH_FIELDS(type, gunGripOffset, gunGripAngles, blendSpeed);
}

void MagicHands::OnCreate() {
    thisTransform = GetObject();
    animator = GetComponent<Animator>();
    defaultLocalPosition = GetObject().LocalPosition();
    defaultRotation = GetObject().LocalRotation();
    // Converted once here, so a later change to gunGripAngles does not reach the pose.
    gunGripRotation = Euler(gunGripAngles);
    handPoseId = Animator::Hash("HandPose");
}

void MagicHands::OnLateFrame() {
    const bool gripping = animator->GetInteger(handPoseId) == int(HandPose::GunGrip);
    const Vec3 position = gripping ? gunGripOffset : defaultLocalPosition;
    const Quat rotation = gripping ? gunGripRotation : defaultRotation;
    // At the default blendSpeed a 0.02 s frame covers 0.8 of what is left.
    const float t = Time::Delta() * blendSpeed;
    thisTransform->SetLocalPose(Lerp(thisTransform->LocalPosition(), position, t),
                                Slerp(thisTransform->LocalRotation(), rotation, t));
}

}  // namespace qh
