#include "engine/animation/ik/full_body_ik.h"

#include <algorithm>

#include "engine/animation/ik/bone_math.h"

namespace qh {
namespace {

using Bone = HumanoidBone;

constexpr float kChestYawShare = 0.4f;  // of what the hips leave
constexpr float kMaxLean = 0.85f;       // the sine of the torso's angle from upright

constexpr std::array kSolvedBones{
    Bone::Hips,          Bone::Spine,         Bone::Chest,         Bone::Neck,          Bone::Head,
    Bone::LeftUpperLeg,  Bone::LeftLowerLeg,  Bone::LeftFoot,      Bone::RightUpperLeg, Bone::RightLowerLeg,
    Bone::RightFoot,     Bone::LeftShoulder,  Bone::LeftUpperArm,  Bone::LeftLowerArm,  Bone::LeftHand,
    Bone::RightShoulder, Bone::RightUpperArm, Bone::RightLowerArm, Bone::RightHand,
};

/// The bone that lies `steps` further down the same limb.
Bone Below(Bone bone, int steps) {
    return Bone(int(bone) + steps);
}

ArmBones ArmFrom(const Humanoid& bones, Bone shoulder) {
    return {bones[shoulder], bones[Below(shoulder, 1)], bones[Below(shoulder, 2)], bones[Below(shoulder, 3)]};
}

}  // namespace

/// A leg, and how it stood before the hips moved.
struct FullBodyIK::Stance {
    void Pose() const;

    const Leg& leg;
    Limb limb;
    Vec3 footPosition;
    Quat footRotation;
    Vec3 hinge;
};

void FullBodyIK::Spine::Describe(Type<Spine>& type) {
    QH_FIELDS(type, headTarget, positionWeight, rotationWeight, bodyPositionStiffness, bodyRotationStiffness,
              neckStiffness, maintainPelvisPosition, moveBodyBackWhenCrouching, maxRootAngle, rootHeadingOffset);
}

void FullBodyIK::Leg::Describe(Type<Leg>& type) {
    QH_FIELDS(type, swivelOffset, stretchCurve);
}

void FullBodyIK::Describe(Type<FullBodyIK>& type) {
    QH_FIELDS(type.Base<Solver>(), spine, leftArm, rightArm, leftLeg, rightLeg, plantFeet);
}

void FullBodyIK::OnCreate() {
    bones = Humanoid(GetObject());
    if (!bones.IsComplete()) Log::Error("[FullBodyIK] \"{}\" is not a whole humanoid.", GetObject().Path());
    solvedBones.clear();
    for (const Bone bone : kSolvedBones) {
        if (std::ranges::find(solvedBones, bones[bone]) == solvedBones.end()) solvedBones.push_back(bones[bone]);
    }
}

void FullBodyIK::Pose() {
    if (!bones.IsComplete()) return;
    TurnRoot();
    BorrowDistinct(solvedBones);

    const bool seen = levelOfDetail < kUnseenLevelOfDetail;
    const Vec3 animatedHead = bones[Bone::Head]->Position();
    const Quat animatedFacing = bones[Bone::Head]->Rotation();
    if (seen) OnPreSolve.Raise();
    const std::array stances{StanceOf(leftLeg, Bone::LeftUpperLeg), StanceOf(rightLeg, Bone::RightUpperLeg)};

    if (spine.headTarget) PoseSpine(animatedHead, animatedFacing);
    for (const Stance& stance : stances) {
        if (plantFeet) KeepWithinReach(stance);
    }
    for (const Stance& stance : stances) {
        if (seen) stance.Pose();
    }
    leftArm.Pose(ArmFrom(bones, Bone::LeftShoulder));
    rightArm.Pose(ArmFrom(bones, Bone::RightShoulder));
    ClearOffsets();
}

void FullBodyIK::TurnRoot() {
    if (!spine.headTarget) return;
    Object& root = GetObject();
    // The twist about the vertical is a heading even for a head that looks straight down.
    const Vec3 facing = TwistAbout(Inverse(root.Rotation()) * spine.headTarget->Rotation(), kUp) * kForward;
    const float angle = DeltaAngle(0.0f, std::atan2(facing.x, facing.z) * kRadToDeg + spine.rootHeadingOffset);
    const float excess = angle - Clamp(angle, -spine.maxRootAngle, spine.maxRootAngle);
    if (excess != 0.0f) Turn(root, AngleAxis(excess * Clamp01(weight), root.Up()));
}

/// The bones from the hips up to the head as the spine's solve turns them. Each bone's pose in the world is read once
/// and carried through the turns, a turn of one bone carrying every bone above it along, so that no bone is refreshed
/// between the turns; the bones take their poses when the solve is done.
struct FullBodyIK::Torso {
    struct Link {
        Object* bone;
        Vec3 position;
        Quat rotation;
    };

    explicit Torso(const Humanoid& bones) {
        for (const Bone bone : {Bone::Hips, Bone::Spine, Bone::Chest, Bone::Neck, Bone::Head}) {
            if (Object* object = bones[bone].Get()) links[count++] = {object, object->Position(), object->Rotation()};
        }
    }

    Link& Hips() { return links[0]; }
    Link& Head() { return links[count - 1]; }
    Vec3 HipsToHead() const { return links[count - 1].position - links[0].position; }

    /// Turns the bone about itself by a rotation given in world space.
    void Turn(const Object* bone, Quat rotation) {
        std::size_t first = 0;
        while (first < count && links[first].bone != bone) ++first;
        if (first == count) return;
        const Vec3 pivot = links[first].position;
        for (std::size_t link = first; link < count; ++link) {
            links[link].rotation = rotation * links[link].rotation;
            if (link > first) links[link].position = pivot + rotation * (links[link].position - pivot);
        }
    }

    void MoveHipsTo(Vec3 position) {
        const Vec3 shift = position - links[0].position;
        for (std::size_t link = 0; link < count; ++link) links[link].position += shift;
    }

    /// Each bone's rotation in its parent's space comes from the parent's carried pose where the parent is the bone
    /// before it.
    void Apply() const {
        links[0].bone->SetPose(links[0].position, links[0].rotation);
        for (std::size_t link = 1; link < count; ++link) {
            Object& bone = *links[link].bone;
            const Ref<Object> above = bone.Parent();
            if (above != links[link - 1].bone) {
                bone.SetRotation(links[link].rotation);
                continue;
            }
            bone.SetLocalRotation(Inverse(links[link - 1].rotation) * links[link].rotation);
        }
    }

    std::array<Link, 5> links{};
    std::size_t count = 0;
};

void FullBodyIK::PoseSpine(Vec3 animatedHead, Quat animatedFacing) {
    const Object& root = GetObject();
    Torso torso(bones);
    const Vec3 up = root.Up();
    const Vec3 goal = Lerp(animatedHead, spine.headTarget->Position(), spine.positionWeight) + spine.headOffset;
    // Turning from the animated pose, and not to the target, keeps what a pre-solve handler did to the head.
    const Quat turn = Partly(spine.headTarget->Rotation() * Inverse(animatedFacing), spine.rotationWeight);
    const Quat facing = turn * torso.Head().rotation;

    torso.Turn(bones[Bone::Hips].Get(), Partly(turn, spine.bodyRotationStiffness));
    const Quat left = facing * Inverse(torso.Head().rotation);
    const Quat yaw = TwistAbout(left, up);
    const Quat half = Partly(left * Inverse(yaw), spine.neckStiffness / 2.0f) * Partly(yaw, kChestYawShare / 2.0f);
    for (const Bone bone : {Bone::Spine, Bone::Chest}) torso.Turn(bones[bone].Get(), half);
    torso.Turn(bones[Bone::Neck].Get(), Partly(facing * Inverse(torso.Head().rotation), 0.4f));

    const float crouch = std::max(Dot(animatedHead - goal, up), 0.0f);
    const Vec3 shift = (goal - torso.Head().position) * spine.bodyPositionStiffness -
                       root.Forward() * (crouch * spine.moveBodyBackWhenCrouching);
    BringHeadTo(torso, goal,
                torso.Hips().position + shift * (1.0f - spine.maintainPelvisPosition) + spine.pelvisOffset);
    torso.Head().rotation = facing;
    torso.Apply();
}

// The hips stay above or below `hipsGoal` if the torso can lean that far, at the height that its length asks for.
void FullBodyIK::BringHeadTo(Torso& torso, Vec3 goal, Vec3 hipsGoal) {
    const Vec3 up = GetObject().Up();
    const float length = Length(torso.HipsToHead());
    const Vec3 lean = ClampMagnitude(ProjectOnPlane(goal - hipsGoal, up), kMaxLean * length);
    const Vec3 wanted = lean + up * std::sqrt(Square(length) - SqrLength(lean));

    torso.Turn(bones[Bone::Hips].Get(), Partly(FromToRotation(torso.HipsToHead(), wanted), 0.5f));
    for (const Bone bone : {Bone::Spine, Bone::Chest}) {
        torso.Turn(bones[bone].Get(), FromToRotation(torso.HipsToHead(), wanted));
    }
    torso.MoveHipsTo(goal - torso.HipsToHead());
}

FullBodyIK::Stance FullBodyIK::StanceOf(const Leg& leg, Bone upperLeg) const {
    const Vec3 hinge = Cross(kDown, kForward);
    const Limb limb{*bones[upperLeg], *bones[Below(upperLeg, 1)], *bones[Below(upperLeg, 2)], hinge, hinge};
    return {leg, limb, limb.tip.Position() + leg.footOffset, leg.footTilt * limb.tip.Rotation(),
            limb.upper.TransformDirection(hinge)};
}

void FullBodyIK::KeepWithinReach(const Stance& stance) {
    const Vec3 up = GetObject().Up();
    const Vec3 toHip = stance.limb.upper.Position() - stance.footPosition;
    const float room = Square(stance.limb.Reach()) - SqrLength(ProjectOnPlane(toHip, up));
    if (room <= 0.0f) return;
    Object& hips = *bones[Bone::Hips];
    const float excess = Dot(toHip, up) - std::sqrt(room);
    if (excess > 0.0f) hips.SetPosition(hips.Position() - up * excess);
}

void FullBodyIK::Stance::Pose() const {
    const Vec3 toFoot = footPosition - limb.upper.Position();
    const float reach = limb.Reach();
    if (reach <= 0.0f) return;
    const float stretch = 1.0f + leg.stretchCurve.Evaluate(Length(toFoot) / reach);
    for (Object* bone : {&limb.lower, &limb.tip}) bone->SetLocalPosition(bone->LocalPosition() * stretch);
    limb.Bend(footPosition, AngleAxis(leg.swivelOffset, -toFoot) * Cross(hinge, toFoot));
    limb.tip.SetRotation(footRotation);
}

void FullBodyIK::ClearOffsets() {
    spine.headOffset = spine.pelvisOffset = leftArm.offset = rightArm.offset = kZero;
    for (Leg* leg : {&leftLeg, &rightLeg}) {
        leg->footOffset = kZero;
        leg->footTilt = kIdentity;
    }
}

}  // namespace qh
