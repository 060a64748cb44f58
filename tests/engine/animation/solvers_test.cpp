/*
 * Exercises the smaller solvers one at a time on a plain skeleton at the origin: limb, aim,
 * look-at, rotation limit, arm and hand poser. A test adds the component to the model or a bone,
 * gives it a target, and then either steps the stage or calls the solver directly. Results are
 * read from the bones, mostly as positions or as angles in degrees.
 */
#include "engine/animation/ik/aim_ik.h"
#include "engine/animation/ik/arm_ik.h"
#include "engine/animation/ik/bone_math.h"
#include "engine/animation/ik/hand_poser.h"
#include "engine/animation/ik/limb_ik.h"
#include "engine/animation/ik/look_at_ik.h"
#include "engine/animation/ik/rotation_limit.h"
#include "support/stage.h"

namespace qh {
namespace {

class SolversTest : public testing::Test {
protected:
    Object& Bone(std::string_view name) { return *model.FindDescendant(name); }
    // The angle between the object's own axis and the line to the point; 0 means that it points
    // straight at it.
    float Miss(const Object& from, Vec3 axis, Vec3 point) {
        return Angle(from.TransformDirection(axis), point - from.Position());
    }

    Stage stage;
    Object& model = stage.Add(R"({"template": "Humanoid/Skeleton"})");
};

TEST_F(SolversTest, ALimbKeepsItsBendAndRefusesABadTarget) {
    LimbIK& limb = model.AddComponent<LimbIK>();
    // While disabled, the limb is left alone by the stage's step and moves only on the direct
    // calls below.
    limb.SetEnabled(false);
    limb.upper = Bone("RightUpperArm");
    limb.lower = Bone("RightLowerArm");
    limb.tip = Bone("RightHand");
    limb.targetPosition = {0.5f, 1.45f, 0};
    stage.Step();
    EXPECT_THAT(limb.tip->Position(), IsNear({0.74f, 1.45f, 0})) << "disabled, it waits to be stepped";

    limb.Solve();
    EXPECT_THAT(limb.tip->Position(), IsNear(limb.targetPosition));
    EXPECT_LT(limb.lower->Position().z, -0.1f);

    // The last solve's rotations have to be taken back first, so that the new bend is set on the
    // original pose. The solver then keeps to that bend: the elbow went backwards before, and now
    // it goes down.
    limb.Restore();
    limb.lower->SetLocalRotation(Euler(0, 0, 20));
    limb.Solve();
    EXPECT_LT(limb.lower->Position().y, 1.35f);

    limb.targetPosition = {0.19f, 1.45f, 5};
    limb.Solve();
    // The target is 5 m off and the arm 0.55 m long, so it ends up straight, pointing at the
    // target from the shoulder.
    EXPECT_THAT(limb.tip->Position(), IsNear({0.19f, 1.45f, 0.55f}));

    limb.targetPosition = Vec3(NAN);
    limb.Solve();
    EXPECT_EQ(stage.log.Count("not finite"), 1);
    // The straight arm of the solve before has been undone, and nothing new was solved: the elbow
    // is back at the 20 degrees set by hand.
    EXPECT_TRUE(Approximately(limb.lower->LocalRotation(), Euler(0, 0, 20)));
}

TEST_F(SolversTest, AimsAMuzzleWithTheWholeChain) {
    AimIK& aim = model.AddComponent<AimIK>();
    aim.bones = {Bone("Spine"), Bone("Chest"), Bone("RightUpperArm")};
    aim.aimTransform = Bone("RightHandAnchor");
    aim.axis = kRight;
    for (const Vec3& point : {Vec3(0, 1, 10), Vec3(2, 4, 1), Vec3(1, 0, -2), Vec3(-8, 1.4f, 1)}) {
        aim.targetPosition = point;
        stage.Step();
        EXPECT_LT(Miss(*aim.aimTransform, kRight, point), 0.2f);
        // The spine must take a real share of the turn; the aim alone could also be met by the
        // last bone.
        EXPECT_GT(Angle(Bone("Spine").LocalRotation(), kIdentity), 10.0f);
    }
}

TEST_F(SolversTest, LooksWithBodyHeadAndEyesButNotBackwards) {
    LookAtIK& look = model.AddComponent<LookAtIK>();
    look.bodyWeight = 0.25f;
    look.targetPosition = {4, 2.5f, 4};
    stage.Step();
    EXPECT_LT(Miss(Bone("LeftEye"), kForward, look.targetPosition), 0.2f);
    // The target lies 45 degrees to the side. The chest takes a quarter, 11.25 degrees, and the
    // head 0.625 of it, about 28, which is the body's 0.25 plus half of the remaining 0.75. The
    // eyes close the rest.
    EXPECT_NEAR(EulerAngles(Bone("Chest").Rotation()).y, 0.25f * 45, 1.5f);
    EXPECT_NEAR(EulerAngles(Bone("Head").Rotation()).y, 0.625f * 45, 1.5f);

    look.targetPosition = {0.5f, 1.6f, -4};
    stage.Step();
    // More than 0.5 keeps the head within 60 degrees of the front although the target is behind.
    EXPECT_GT(Bone("Head").Forward().z, 0.5f);
}

TEST_F(SolversTest, ARotationLimitCutsTheSwingAndLeavesTheTwist) {
    Object& hand = Bone("RightHand");
    RotationLimit& limit = hand.AddComponent<RotationLimit>();
    limit.axis = kRight;
    limit.limit = 80.0f;
    for (const auto& [swing, kept] : {std::pair{60.0f, 60.0f}, {130.0f, 80.0f}}) {
        // The twist comes first and the swing is laid over it. At 100 degrees the twist exceeds
        // the limit of 80, so a limit that counted it would show. A swing of 130 is cut to 80, and
        // one of 60 passes with changed still false.
        const Quat wanted = AngleAxis(swing, kUp) * AngleAxis(100, kRight);
        bool changed = false;
        EXPECT_LT(Angle(limit.Limit(wanted, &changed), AngleAxis(kept, kUp) * AngleAxis(100, kRight)), 0.3f);
        EXPECT_EQ(changed, swing != kept);
        hand.SetLocalRotation(wanted);
        limit.Solve();
        EXPECT_LT(Angle(hand.LocalRotation(), AngleAxis(kept, kUp) * AngleAxis(100, kRight)), 0.3f);
    }
}

TEST_F(SolversTest, AFirstPersonArmTakesOnTheHandModelsPose) {
    Object& glove = Instantiate(Bone("LeftHand"), {-0.2f, 1.3f, 0.35f}, Euler(0, 90, 0) * Euler(-90, 0, 0));
    glove.FindDescendant("LeftIndexIntermediate")->SetLocalRotation(Euler(0, 0, 70));
    ArmIK& ik = model.AddComponent<ArmIK>();
    ik.hand = Bone("LeftHand");
    ik.arm.target = glove;
    ik.arm.armLengthMultiplier = 0.85f;
    ik.hand->AddComponent<HandPoser>().poseRoot = glove;
    stage.Step();
    // Recorded before the relaxer exists, as the pose to compare with. The upper bound of 45 then
    // also shows that twenty steps do not pile up the relaxing turn.
    const Quat unrelaxed = Bone("LeftUpperArm").Rotation();

    TwistRelaxer& relaxer = Bone("LeftUpperArm").AddComponent<TwistRelaxer>();
    relaxer.ik = ik;
    relaxer.hand = ik.hand;
    stage.Step(20);
    EXPECT_THAT(Bone("LeftIndexDistal").Position(), IsNear(glove.FindDescendant("LeftIndexDistal")->Position()));
    // The multiplier shortens the bone itself, from 0.29 to 0.2465 m.
    EXPECT_NEAR(Length(Bone("LeftLowerArm").LocalPosition()), 0.29f * 0.85f, 1e-4f);
    EXPECT_THAT(Angle(Bone("LeftUpperArm").Rotation(), unrelaxed), testing::AllOf(testing::Gt(3), testing::Lt(45)));
}

TEST_F(SolversTest, AHandTakesTheMirrorImageOfAnOtherSidedHandsFingers) {
    Object& glove = Instantiate(Bone("RightHand"), {0.2f, 1.3f, 0.35f}, kIdentity);
    glove.FindDescendant("RightIndexProximal")->SetLocalRotation(Euler(10, 20, 70));
    HandPoser& poser = Bone("LeftHand").AddComponent<HandPoser>();
    poser.poseRoot = glove;
    poser.Solve();
    // A mirror image across x keeps the turn about x and reverses those about y and z.
    EXPECT_TRUE(Approximately(Bone("LeftIndexProximal").LocalRotation(), Euler(10, -20, -70)));
}

}  // namespace
}  // namespace qh
