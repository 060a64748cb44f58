/*
 * Puts a head with two eyes and two lid shapes on the stage and watches the lid weights and eye
 * rotations as frames pass. The face's settings fix the blink times and set the chances to zero,
 * so that each test turns on just the behaviour it is about. Changes have to be made between
 * adding the face and the first step if they are to count from the start. Blinking and gaze are
 * checked apart, since the lids must go on when the eyes cannot turn.
 */
#include "game/body/eyes.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/scene/time.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A head facing +z with two eyes, a lid shape for each, and a target straight ahead.
constexpr std::string_view kFace = R"({"name": "Face", "position": [0, 1.6, 0], "Eyes": {
    "mesh": "Lids", "head": "Head", "leftEye": "Head/LeftEye", "rightEye": "Head/RightEye",
    "leftEyeBlendIdx": 0, "rightEyeBlendIdx": 1, "timeBetweenBlinks": [1, 1], "blinkDuration": [0.05, 0.05],
    "chanceForDoubleBlink": 0, "glanceProbability": 0, "longStareProbability": 0, "glanceChestProbability": 0},
  "children": [
    {"name": "Head", "children": [{"name": "LeftEye", "position": [-0.03, 0, 0.08]},
                                  {"name": "RightEye", "position": [0.03, 0, 0.08]}]},
    {"name": "Lids", "SkinnedMeshRenderer": {"mesh": {"box": [0.1, 0.02, 0.02],
      "blendShapes": {"LeftLid": {"scale": [1, 3, 1]}, "RightLid": {"scale": [1, 3, 1]}}}}}]})";

class EyesTest : public testing::Test {
protected:
    /// It starts with the first step, so a test may change it first.
    Eyes& AddFace() {
        Eyes& eyes = stage.Add<Eyes>(kFace);
        // A second call points this at the newer face, so CountBlinks watches the face added last.
        lids = eyes.mesh;
        return eyes;
    }
    /// How often the lids shut within so many seconds.
    int CountBlinks(float secs) {
        int blinks = 0;
        bool shut = false;
        // A second is 72 frames here, so 3.2 s gives int(230.4) = 230 steps.
        for (int frame = 0; frame < int(secs * 72); ++frame) {
            stage.Step();
            const bool nowShut = lids->BlendShapeWeight(0) > 90.0f;
            // Only the change from open to shut counts, so lids that stay shut for several frames
            // make one blink.
            if (nowShut && !shut) ++blinks;
            shut = nowShut;
        }
        return blinks;
    }

    Stage stage;
    Ref<SkinnedMeshRenderer> lids;
};

TEST_F(EyesTest, WithoutATargetTheEyesStayButBlinkAndRestAlmostOpen) {
    Eyes& eyes = AddFace();
    const Quat before = eyes.leftEye->Rotation();
    // With the pause fixed at 1 s, blinks fall near 1, 2 and 3 s, so 3.2 s holds three.
    EXPECT_EQ(CountBlinks(3.2f), 3);
    EXPECT_EQ(lids->BlendShapeWeight(0), lids->BlendShapeWeight(1));
    // Lids at rest need not be at exactly 0, so up to a tenth of the full weight passes.
    EXPECT_LE(lids->BlendShapeWeight(0), 10.0f);
    EXPECT_EQ(eyes.leftEye->Rotation(), before);
}

TEST_F(EyesTest, ADoubleBlinkIsNeverFollowedByAnother) {
    AddFace().chanceForDoubleBlink = 1.0f;
    // The three blinks of the plain case each become a pair. If the second of a pair could double
    // again, the count would run far past 6.
    EXPECT_EQ(CountBlinks(3.2f), 6) << "two quick ones, then a pause";
}

TEST_F(EyesTest, MissingLidsSwitchBlinkingOffAndSaySoUnlessThereAreNone) {
    Eyes& none = AddFace();
    // Both at -1 means the face has no lids, which is no error. This face goes first because the
    // log is shared, and the next one does write the message.
    none.leftEyeBlendIdx = none.rightEyeBlendIdx = -1;
    EXPECT_EQ(CountBlinks(0.1f), 0);
    EXPECT_FALSE(none.enableEyeBlink || stage.log.Contains("missing blendshapes"));
    Eyes& missing = AddFace();
    // The mesh has only shapes 0 and 1, so 4 and 5 point at nothing.
    missing.leftEyeBlendIdx = 4;
    missing.rightEyeBlendIdx = 5;
    stage.Step();
    EXPECT_FALSE(missing.enableEyeBlink);
    EXPECT_TRUE(stage.log.Contains("[Eyes] ERROR - missing blendshapes on Lids"));
}

TEST_F(EyesTest, EyesFollowATargetOnlyAsFarAsTheyTurnAndStopAtNoWeight) {
    Eyes& eyes = AddFace();
    Object& target = stage.Add(R"({"name": "Target", "position": [0.3, 1.6, 2]})");
    eyes.lookAtTarget = target;
    stage.Run(0.5f);
    const auto gaze = [&] { return eyes.rightEye->Forward(); };
    // From the right eye the target is 0.27 m to the side and 1.92 m ahead, and atan(0.27 / 1.92)
    // is about 8 degrees.
    EXPECT_LT(Angle(gaze(), target.Position() - eyes.rightEye->Position()), 1.0f) << "8 degrees off is in reach";

    // Now it is 2.97 m to the side and 0.42 m ahead, about 82 degrees off and well beyond the
    // upper bound below.
    target.SetPosition({3, 1.6f, 0.5f});
    stage.Run(0.5f);
    const float off = Angle(gaze(), kForward);
    EXPECT_GT(off, 20.0f);
    EXPECT_LT(off, 60.0f) << "a target far to the side is looked at only as far as the eyes turn";

    eyes.lookAtWeight = 0.0f;
    const Quat held = eyes.rightEye->Rotation();
    target.SetPosition({-0.3f, 1.6f, 2});
    stage.Run(0.5f);
    EXPECT_EQ(eyes.rightEye->Rotation(), held) << "a weight of 0 stops the eyes";
}

TEST_F(EyesTest, WhatIsMissingOrStillIsLeftOutAndTheLidsGoOn) {
    Eyes& eyes = AddFace();
    Object& target = stage.Add(R"({"name": "Target", "position": [0.3, 1.6, 2]})");
    eyes.lookAtTarget = target;
    eyes.distractions = {Eyes::Distraction(nullptr), Eyes::Distraction(target)};
    // A glance is now certain to be wanted, so the empty distraction is met and has to be passed
    // over.
    eyes.glanceProbability = 1.0f;
    Object& head = *eyes.head;
    eyes.head = nullptr;
    const Quat before = eyes.rightEye->Rotation();
    EXPECT_EQ(CountBlinks(1.5f), 2) << "no head: the eyes do not turn, and still blink";
    EXPECT_EQ(eyes.rightEye->Rotation(), before);

    eyes.head = head;
    // A target at the eye's own position leaves no direction to look in, and a time scale of 0
    // makes frames that last no time. Either could put a NaN into the rotation, and it would stay
    // there.
    target.SetPosition(eyes.rightEye->Position());
    Time::SetScale(0.0f);
    stage.Step(3);
    // Time must run again before the half second below, or the eyes would have no time to turn.
    Time::SetScale(1.0f);
    stage.Step(3);
    const Quat held = eyes.rightEye->Rotation();
    EXPECT_TRUE(std::isfinite(held.w) && std::isfinite(held.x)) << "a frame without time, a target in the eye";
    target.SetPosition({0.3f, 1.6f, 2});
    stage.Run(0.5f);
    EXPECT_LT(Angle(eyes.rightEye->Forward(), target.Position() - eyes.rightEye->Position()), 10.0f);
}

}  // namespace
}  // namespace qh
