/*
 * Moves three target objects, for the head and both hands, runs the full-body solver and measures
 * the joints it leaves. The fixture turns model-space positions into world poses for the targets
 * and reads bones back through the inverse, so expected numbers do not depend on where the model
 * stands. Control goes through the stage's step where a whole frame matters, and through a direct
 * solve where one call is enough. Several tests solve again and again to look for jumps, drift or
 * a pose that is not given back.
 */
#include "engine/animation/ik/full_body_ik.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/animation/ik/bone_math.h"
#include "engine/animation/ik/ground_ik.h"
#include "engine/base/math/random.h"
#include "support/stage.h"

namespace qh {
namespace {

using enum HumanoidBone;

class FullBodyIKTest : public testing::Test {
protected:
    FullBodyIKTest() {
        ik.spine.headTarget = head;
        ik.leftArm.target = left;
        ik.rightArm.target = right;
        Place({0, 1.58f, 0}, {-0.25f, 1.1f, 0.3f}, {0.25f, 1.1f, 0.3f});
    }

    /// Positions are in the model's space; the hands point forward with their thumbs up.
    void Place(Vec3 headAt, Vec3 leftAt, Vec3 rightAt, Vec3 look = kZero) {
        head.SetPose(model.TransformPoint(headAt), model.Rotation() * Euler(look));
        left.SetPose(model.TransformPoint(leftAt), model.Rotation() * LookRotation(kUp, kLeft));
        right.SetPose(model.TransformPoint(rightAt), model.Rotation() * LookRotation(kUp, kRight));
    }
    Object& Bone(HumanoidBone bone) { return *ik.Bones()[bone]; }
    Vec3 At(HumanoidBone bone) { return model.InverseTransformPoint(Bone(bone).Position()); }
    /// Where a joint sticks out from the line between its neighbours.
    Vec3 Bulge(HumanoidBone joint) {
        // HumanoidBone must hold a limb's three bones in a row, because the values just before and
        // after the joint are taken as its neighbours. Only a middle joint such as LeftLowerArm
        // fits.
        const Vec3 root = At(HumanoidBone(int(joint) - 1));
        return ProjectOnPlane(At(joint) - root, At(HumanoidBone(int(joint) + 1)) - root);
    }

    Stage stage;
    // Standing off the origin and turned by 130 degrees, the model shows up a mix of world and
    // model space. It is declared after the stage because members are initialised in order of
    // declaration.
    FullBodyIK& ik = stage.Add<FullBodyIK>(
        R"({"template": "Humanoid/Skeleton", "position": [3, 1, -2], "rotation": [0, 130, 0], "FullBodyIK": {}})");
    Object& model = ik.GetObject();
    Object& head = Object::Create("Head Target");
    Object& left = Object::Create("Left Target");
    Object& right = Object::Create("Right Target");
};

TEST_F(FullBodyIKTest, ReachesItsTargetsWithHumanJoints) {
    struct Case {
        const char* name;
        Vec3 head, left, right, look;
    };
    for (const Case& pose : std::initializer_list<Case>{
             {"standing", {0, 1.58f, 0}, {-0.25f, 1.1f, 0.3f}, {0.25f, 1.1f, 0.3f}},
             {"arms down", {0, 1.58f, 0}, {-0.25f, 0.95f, 0}, {0.25f, 0.95f, -0.1f}},
             {"aiming", {0, 1.55f, 0.05f}, {0.05f, 1.35f, 0.45f}, {0.1f, 1.45f, 0.25f}, {10, 20, 5}},
             {"hands up", {0, 1.58f, 0}, {-0.35f, 1.8f, 0.1f}, {0.35f, 1.8f, 0.1f}, {-30, 0, 0}},
             {"leaning", {0.3f, 1.45f, 0}, {0, 1.1f, 0.3f}, {0.55f, 1.2f, 0.3f}, {0, 0, -25}},
             {"crouched", {0, 1.0f, 0.1f}, {-0.25f, 0.7f, 0.35f}, {0.2f, 0.9f, 0.45f}},
             {"picking up", {0, 0.9f, 0.3f}, {-0.3f, 0.6f, 0.3f}, {0.2f, 0.35f, 0.4f}, {80, 0, 0}}}) {
        SCOPED_TRACE(pose.name);
        Place(pose.head, pose.left, pose.right, pose.look);
        stage.Step();
        for (const auto& [bone, target] : {std::pair{Head, &head}, {LeftHand, &left}, {RightHand, &right}}) {
            EXPECT_THAT(Bone(bone).Position(), IsNear(target->Position(), 0.01f));
            EXPECT_LT(Angle(Bone(bone).Rotation(), target->Rotation()), 0.5f);
        }
        EXPECT_THAT(At(LeftFoot), IsNear({-0.1f, 0.09f, 0}, 0.01f));
        EXPECT_THAT(At(RightFoot), IsNear({0.1f, 0.09f, 0}, 0.01f));
        EXPECT_GT(At(Hips).y, 0.3f);

        // Each joint folds about its hinge alone, and only the way that a person's does.
        for (const auto& [joint, hinge] :
             {std::pair{LeftLowerLeg, kRight}, {RightLowerLeg, kRight}, {LeftLowerArm, kUp}, {RightLowerArm, kDown}}) {
            // The axis has a sign: the arms mirror each other, so the left elbow folds about up
            // and the right about down, while both knees share one hinge.
            EXPECT_THAT(ToAngleAxis(Bone(joint).LocalRotation()).axis, IsNear(hinge, 0.02f));
        }
        EXPECT_GT(Bulge(LeftLowerLeg).z, 0.0f);
        EXPECT_GT(Bulge(RightLowerLeg).z, 0.0f);
        for (const auto& [elbow, side] : {std::pair{LeftLowerArm, -1.0f}, {RightLowerArm, 1.0f}}) {
            // Normalising leaves a pure direction, so 0.2 permits a lean of about 11.5 degrees
            // however slight the bend is. For the left elbow the side of -1 turns this into x <
            // 0.2.
            EXPECT_GT(Normalized(Bulge(elbow)).x * side, -0.2f) << "elbows do not point inwards";
            EXPECT_LT(Normalized(Bulge(elbow)).y, 0.2f) << "nor up";
        }
    }
}

TEST_F(FullBodyIKTest, TheElbowNeverJumpsAsTheHandSweepsRound) {
    for (const float yaw : {-50.0f, 0.0f, 60.0f, 120.0f}) {
        std::optional<Vec3> last;
        for (float pitch = -100.0f; pitch <= 120.0f; pitch += 2.0f) {
            // The hand circles a point by the shoulder at 0.4 m. Two degrees of pitch move it
            // about 14 mm, and the elbow may move 40 mm at most.
            right.SetPosition(model.TransformPoint(Vec3(0.19f, 1.43f, 0) + Euler(pitch, yaw, 0) * kForward * 0.4f));
            ik.Solve();
            // The first pitch of a sweep has no predecessor, so the elbow is compared with itself.
            EXPECT_THAT(At(RightLowerArm), IsNear(last.value_or(At(RightLowerArm)), 0.04f)) << yaw << " " << pitch;
            last = At(RightLowerArm);
        }
    }
}

// A hand's controller reads the animated hand's rotation so, before the solve moves the arm; it must be the refresh's.
TEST_F(FullBodyIKTest, ARotationMadeBelowABoneIsTheRefreshsToTheBit) {
    // Bit patterns tell +0 from -0 and let no rounding error through.
    const auto bits = [](Quat q) {
        std::array<uint32_t, 4> out;
        std::memcpy(out.data(), &q, sizeof out);
        return out;
    };
    RandomGenerator random(3);
    int compared = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Place({0.1f * std::sin(frame * 0.1f), 1.5f, 0.05f}, {-0.3f, 1.0f + 0.3f * std::cos(frame * 0.2f), 0.3f},
              {0.2f + 0.1f * std::sin(frame * 0.3f), 1.3f, 0.4f}, {10, float(frame % 40), 5});
        stage.Step();
        for (const HumanoidBone above : {Hips, Chest}) {
            for (const HumanoidBone bone :
                 {Chest, Neck, Head, LeftShoulder, LeftHand, RightLowerArm, RightHand, LeftIndexDistal, RightFoot}) {
                // Every bone below a moved one is stale, as after the animation's step.
                for (const HumanoidBone moved : {Hips, Chest, LeftShoulder, RightUpperArm}) {
                    Bone(moved).SetLocalRotation(Bone(moved).LocalRotation() * Euler(random.OnUnitSphere() * 3.0f));
                }
                // This has to come before Rotation() is read below, while the bone is still stale;
                // afterwards there would be nothing left to work out.
                const Quat made = RotationBelow(Bone(above), Bone(bone));
                ASSERT_EQ(bits(made), bits(Bone(bone).Rotation())) << frame << " " << int(above) << " " << int(bone);
                ++compared;
            }
        }
    }
    // Two upper bones times nine lower ones make 18 pairs a frame, among them the chest with
    // itself.
    EXPECT_EQ(compared, 120 * 18);
    EXPECT_EQ(bits(RotationBelow(Bone(LeftHand), Bone(Chest))), bits(Bone(Chest).Rotation())) << "not below it";
}

TEST_F(FullBodyIKTest, DoesNotDriftAndGivesThePoseBack) {
    // The right hand's target is out of plain reach, so the arm must lengthen by this curve, which
    // rises from 0 at 1.0 to 0.3 at 1.3.
    ik.rightArm.stretchCurve = Curve::Linear(1.0f, 0.0f, 1.3f, 0.3f);
    Place({0.1f, 1.2f, 0.1f}, {-0.3f, 0.9f, 0.3f}, {0.3f, 1.1f, 0.75f});
    stage.Step();
    const Vec3 elbow = At(RightLowerArm);
    EXPECT_THAT(Bone(RightHand).Position(), IsNear(right.Position(), 0.01f)) << "by stretching";
    stage.Step(100);
    EXPECT_THAT(At(RightLowerArm), IsNear(elbow));

    const float crouched = At(Hips).y;
    ik.weight = 0.5f;
    stage.Step();
    // Half weight puts the hips midway between the solved height and the unsolved 0.98: a crouch
    // at 0.7 would give 0.84.
    EXPECT_NEAR(At(Hips).y, (crouched + 0.98f) / 2, 1e-3f);
    ik.weight = 0.0f;
    stage.Step();
    // The unsolved arm points straight out, 0.55 m from a shoulder at x = 0.19, so the stretch has
    // to be undone as well as the rotations.
    EXPECT_THAT(At(RightHand), IsNear({0.74f, 1.45f, 0}));
}

TEST_F(FullBodyIKTest, TheModelFollowsAHeadThatTurnsFar) {
    head.SetRotation(Euler(0, 150, 0));
    ik.Solve();
    EXPECT_NEAR(EulerAngles(model.Rotation()).y, 130.0f, 0.1f);
    // A head 20 degrees off left the model alone, but here it is 100 degrees off and the model
    // turns until 25 remain: 230 - 25 = 205. Pitched by 90, the head's forward points straight
    // down and gives no heading by itself.
    head.SetRotation(Euler(90, 230, 0));
    ik.Solve();
    EXPECT_NEAR(EulerAngles(model.Rotation()).y, 205.0f, 0.1f);
}

TEST_F(FullBodyIKTest, AHeadTooHighLiftsOnlyFeetThatAreNotPlanted) {
    head.SetPosition(model.TransformPoint({0, 1.9f, 0}));
    ik.Solve();
    EXPECT_NEAR(At(LeftFoot).y, 0.09f, 0.005f);
    ik.plantFeet = false;
    ik.Solve();
    EXPECT_NEAR(At(Head).y, 1.9f, 0.005f);
}

TEST_F(FullBodyIKTest, FeetFindTheGround) {
    // This box spans x from 1.025 to 2.975 with its top at 1.2, and the floor's top is at 1, the
    // model's own height. Turned by 130 degrees, the right foot stands at x = 2.94, on the box,
    // and the left at 3.06, beside it. So the right foot rises by 0.2, from 0.09 to 0.29.
    stage.Add(R"({"position": [2, 1, -2], "layer": "Ground", "BoxCollider": {"size": [1.95, 0.4, 2]}})");
    stage.Add(R"({"position": [3, 0.5, -2], "layer": "Ground", "BoxCollider": {"size": [9, 1, 9]}})");
    model.AddComponent<GroundIK>();
    stage.Run(0.3f);
    EXPECT_NEAR(At(LeftFoot).y, 0.09f, 0.01f);
    EXPECT_NEAR(At(RightFoot).y, 0.29f, 0.01f);
}

}  // namespace
}  // namespace qh
