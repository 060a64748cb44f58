#include "engine/animation/ik/look_at_ik.h"

#include "engine/animation/ik/bone_math.h"

namespace qh {

void LookAtIK::Describe(Type<LookAtIK>& type) {
    QH_FIELDS(type.Base<Solver>(), targetPosition, eyesOffset, bodyWeight, headWeight, eyesWeight, clampWeight,
              eyesClampWeight);
}

void LookAtIK::OnCreate() {
    bones = Humanoid(GetObject());
}

void LookAtIK::Pose() {
    using enum HumanoidBone;
    const Ref<Object> head = bones[Head];
    if (!head || !Accepts(targetPosition + eyesOffset)) return;

    // Clamped once against the animated pose, or each bone would add its own allowance.
    const Vec3 toTarget = targetPosition - head->Position();
    const Vec3 point = head->Position() + ClampDirection(toTarget, head->Forward() * Length(toTarget), clampWeight, 2);
    Look(Spine, *head, point, bodyWeight / 2.0f, 0.0f);
    Look(Chest, *head, point, bodyWeight / (2.0f - Clamp01(bodyWeight)), 0.0f);
    Look(Head, *head, point, headWeight, 0.0f);
    for (const HumanoidBone eye : {LeftEye, RightEye}) {
        if (bones[eye]) Look(eye, *bones[eye], targetPosition + eyesOffset, eyesWeight, eyesClampWeight);
    }
}

void LookAtIK::Look(HumanoidBone bone, const Object& from, Vec3 point, float share, float clamp) {
    const Vec3 direction = ClampDirection(Normalized(point - from.Position()), from.Forward(), clamp, 2);
    if (!bones[bone] || direction == kZero) return;
    Borrow(bones[bone]);
    // Yaw and pitch only: the shortest turn would tilt the head when it looks up and aside.
    const Vec3 up = GetObject().Up();
    Turn(*bones[bone], Partly(LookRotation(direction, up) * Inverse(LookRotation(from.Forward(), up)), share));
}

}  // namespace qh
