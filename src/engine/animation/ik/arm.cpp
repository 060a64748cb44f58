#include "engine/animation/ik/arm.h"

#include "engine/animation/ik/bone_math.h"

namespace qh {
namespace {

// A right arm at ease, in the chest's space. Every other elbow is this one carried along as the arm swings, so the
// one direction that has no answer is up and behind the other shoulder.
constexpr Vec3 kEasyReach{0.5f, -0.3f, 0.8f};
constexpr Vec3 kEasyElbow{0.6f, -1.0f, -0.4f};
constexpr float kHandSway = 0.3f;   // how much the wrist leads the elbow
constexpr float kMaxShrug = 30.0f;  // degrees

/// -1 for a left arm and 1 for a right one.
float SideOf(const ArmBones& bones) {
    return Sign(bones.lower->LocalPosition().x);
}

/// The shoulder follows a hand that reaches far, but hardly downwards.
void Shrug(const ArmBones& bones, Quat chest, Vec3 goal, float reach, float weight) {
    const Vec3 socket = bones.upper->Position();
    const float effort = InverseLerp(0.6f * reach, 1.15f * reach, Distance(socket, goal));
    Vec3 pull = Inverse(chest) * Normalized(goal - socket);
    pull = {0.0f, std::max(pull.y, 0.15f * pull.y), pull.z};
    const Vec3 collarBone = Normalized(socket - bones.shoulder->Position());
    Turn(*bones.shoulder, AngleAxis(kMaxShrug * Length(pull) * effort * weight, Cross(collarBone, chest * pull)));
}

Vec3 ElbowDirection(const Arm& arm, const ArmBones& bones, Quat chest, Vec3 along, Quat hand) {
    const Vec3 mirror{SideOf(bones), 1.0f, 1.0f};
    static const Vec3 kEasyElbowAcross = Normalized(ProjectOnPlane(kEasyElbow, kEasyReach));
    const Vec3 easy = kEasyElbowAcross * mirror;
    Vec3 elbow = chest * (FromToRotation(kEasyReach * mirror, Inverse(chest) * along) * easy);

    // Rigs differ in which way a right hand's axes point; the fingers and thumb of ours never point back.
    const Vec3 fingers = arm.wristToPalmAxis * Sign(Dot(arm.wristToPalmAxis, bones.hand->LocalPosition()));
    const Vec3 thumb = arm.palmToThumbAxis * Sign(arm.palmToThumbAxis.z);
    elbow -= hand * (fingers + thumb) * kHandSway;

    const Vec3 asked = arm.bendGoal ? arm.bendGoal->Position() - bones.upper->Position() : arm.bendDirection;
    elbow = Lerp(elbow, Normalized(asked), arm.bendGoalWeight);
    return AngleAxis(arm.swivelOffset, -along) * elbow;
}

void Reach(const Arm& arm, const ArmBones& bones, Vec3 goal, Quat hand) {
    const Vec3 hinge = Cross(kRight * SideOf(bones), kBack);
    const Limb limb{*bones.upper, *bones.lower, *bones.hand, hinge, hinge};
    const float reach = limb.Reach() * arm.armLengthMultiplier;
    if (reach <= 0.0f) return;

    const Ref<Object> carrier = (bones.shoulder ? bones.shoulder : bones.upper)->Parent();
    const Quat chest = carrier ? carrier->Rotation() : kIdentity;
    const float weight = Clamp01(arm.positionWeight);
    if (bones.shoulder) Shrug(bones, chest, goal, reach, arm.shoulderRotationWeight * weight);

    const Vec3 toGoal = goal - limb.upper.Position();
    const float stretch = arm.armLengthMultiplier * (1.0f + arm.stretchCurve.Evaluate(Length(toGoal) / reach));
    for (Object* bone : {&limb.lower, &limb.tip}) {
        bone->SetLocalPosition(bone->LocalPosition() * Lerp(1.0f, stretch, weight));
    }

    const Quat animatedUpper = limb.upper.LocalRotation();
    const Quat animatedLower = limb.lower.LocalRotation();
    limb.Bend(goal, ElbowDirection(arm, bones, chest, Normalized(toGoal), hand));
    if (weight == 1.0f) return;
    limb.upper.SetLocalRotation(Slerp(animatedUpper, limb.upper.LocalRotation(), weight));
    limb.lower.SetLocalRotation(Slerp(animatedLower, limb.lower.LocalRotation(), weight));
}

}  // namespace

void Arm::Describe(Type<Arm>& type) {
    QH_FIELDS(type, target, positionWeight, rotationWeight, shoulderRotationWeight, bendGoal, bendGoalWeight,
              swivelOffset, armLengthMultiplier, stretchCurve, wristToPalmAxis, palmToThumbAxis);
}

void Arm::Pose(const ArmBones& bones) const {
    if (!target) return;
    const Quat hand = target->Rotation();
    if (positionWeight > 0.0f) Reach(*this, bones, target->Position() + offset, hand);
    bones.hand->SetRotation(Slerp(bones.hand->Rotation(), hand, rotationWeight));
}

}  // namespace qh
