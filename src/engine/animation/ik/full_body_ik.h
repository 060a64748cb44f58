#pragma once

#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/animation/ik/arm.h"
#include "engine/animation/ik/solver.h"

namespace qh {

/// Poses the humanoid below it from a head and two hands. The feet stay where the animation put them.
class FullBodyIK : public Solver {
public:
    struct Spine {
        static void Describe(Type<Spine>& type);

        Ref<Object> headTarget;  ///< The pose of the head bone.
        float positionWeight = 1.0f;
        float rotationWeight = 1.0f;
        float bodyPositionStiffness = 0.55f;  ///< At 1 the hips follow the head sideways; at 0 the body leans.
        float bodyRotationStiffness = 0.1f;   ///< The share of the head's turn that the hips take.
        float neckStiffness = 0.2f;           ///< The share of the head's nod and tilt that the chest takes.
        float maintainPelvisPosition = 0.2f;  ///< At 1 the hips stay above where they were animated.
        float moveBodyBackWhenCrouching = 0.5f;
        float maxRootAngle = 25.0f;      ///< Degrees that the head turns before the whole model follows.
        float rootHeadingOffset = 0.0f;  ///< Degrees from the head's heading to the model's.
        Vec3 headOffset;                 ///< World metres added to the target.
        Vec3 pelvisOffset;               ///< World metres added to the hips.
    };

    struct Leg {
        static void Describe(Type<Leg>& type);

        float swivelOffset = 0.0f;  ///< Degrees. Positive turns the knee to the right.
        Curve stretchCurve;         ///< From the foot's distance to the length added, both in leg lengths.
        Vec3 footOffset;            ///< World metres added to the animated foot.
        Quat footTilt = kIdentity;  ///< In world space.
    };

    static constexpr int kUnseenLevelOfDetail = 2;

    static void Describe(Type<FullBodyIK>& type);

    const Humanoid& Bones() const { return bones; }

    Spine spine;
    Arm leftArm;
    Arm rightArm;
    Leg leftLeg;
    Leg rightLeg;
    bool plantFeet = true;  ///< Whether the head falls short of a target that would lift the feet.
    /// From kUnseenLevelOfDetail on, only head and hands are solved, since guns are held and aimed by them.
    int levelOfDetail = 0;
    /// Handlers may turn the humanoid's bones and add to the offsets; both count for this solve alone.
    Event<> OnPreSolve;

private:
    struct Stance;
    struct Torso;

    void OnCreate() override;
    void Pose() override;

    void TurnRoot();
    void PoseSpine(Vec3 animatedHead, Quat animatedFacing);
    void BringHeadTo(Torso& torso, Vec3 goal, Vec3 hipsGoal);
    Stance StanceOf(const Leg& leg, HumanoidBone upperLeg) const;
    void KeepWithinReach(const Stance& stance);
    void ClearOffsets();

    Humanoid bones;
    std::vector<Ref<Object>> solvedBones;  ///< each bone that the solve may move, once
};

}  // namespace qh
