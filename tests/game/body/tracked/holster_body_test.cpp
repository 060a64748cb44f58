/*
 * Checks that a hand's pull to its thigh holster rises and falls over time, on a figure with a
 * left holster and no right one. Setting holsterLeft raises that hand's solver weight over the
 * following frames, and the hand ends at a target computed from the holster and the weight. The
 * side with no holster is logged and keeps zero weights even when asked.
 */
#include "engine/animation/ik/limb_ik.h"
#include "game/body/body.h"
#include "game/body/tracked/tracked_body_holster.h"
#include "game/hands/holster.h"

namespace qh {
namespace {

using namespace testing;

/// The figure with a holster on its left thigh only.
class HolsterBody : public Test {
protected:
    HolsterBody()
        : body(stage.Add<TrackedBodyHolster>(R"({"name": "Holstering", "TrackedBodyHolster": {
            "offsetAnimation": [[0, 0.1], [1, 0]]},
            "children": [{"template": "Humanoid/Model", "overrides": {"Hips/LeftUpperLeg": {"children": [
              {"name": "Holster", "position": [-0.1, 0.05, 0.1], "rotation": [90, 0, 0],
               "Holster": {"pointType": "ThirdPersonLeftHolster", "handPositionOffset": [0, 0.02, 0]}}]}}}]})")) {
        stage.Step(2);
    }

    // Gives the simulated seconds until the condition held, or about secs if it never did.
    float Run(float secs, const std::function<bool()>& until) {
        const float start = Time::Now();
        stage.RunUntil(until, secs);
        return Time::Now() - start;
    }

    Stage stage;
    TrackedBodyHolster& body;
};

TEST_F(HolsterBody, AHandGoesToItsHolsterAndComesBackFasterThanItWent) {
    EXPECT_TRUE(stage.log.Contains("One of the holsters were not found on the thighs of Holstering"));
    ASSERT_TRUE(body.leftHolster);
    EXPECT_FALSE(body.rightHolster);

    body.holsterLeft = true;
    body.holsterRight = true;
    const float rise = Run(3.0f, [&] { return body.leftHandIK->weight > 0.95f; });
    stage.Run(1.0f);
    const Vec3 target = body.GetHolsterTargetPosition(*body.leftHolster, body.leftHandIK->weight);
    EXPECT_THAT(BoneOf(body, HumanoidBone::LeftHand).Position(), IsNear(target, 0.03f));
    EXPECT_GT(body.ikControllerLeftHand.forceWeight, 0.95f);
    EXPECT_EQ(body.rightHandIK->weight, 0.0f) << "no holster on that side";
    EXPECT_EQ(body.ikControllerRightHand.forceWeight, 0.0f);

    body.holsterLeft = false;
    const float fall = Run(3.0f, [&] { return body.leftHandIK->weight < 0.05f; });
    // With a rise of 1 s, for example, the fall must take less than 0.75 s, yet more than 0.1 s,
    // so that it is no jump.
    EXPECT_LT(fall, rise * 0.75f);
    EXPECT_GT(fall, 0.1f);
}

}  // namespace
}  // namespace qh
