/*
 * Checks a box-shaped fence that makes guns click instead of firing, both as a containment test
 * and as a switch. The fixture builds a player with hands and two fences, then steps the stage so
 * that the fences have started and turned themselves off before a test begins. Tests that need a
 * working fence therefore enable it first. The hand test moves the head and one hand separately,
 * then follows the dry-fire flags, which the hands hold and the fence clears when it is disabled.
 */
#include "game/match/triggers/fence_trigger.h"

#include "game/hands/hand_controller.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {
namespace {

struct Probe {
    std::string_view fence;
    Vec3 point;
    bool inside;
};

void PrintTo(const Probe& probe, std::ostream* out) {
    *out << probe.fence << " " << fmt::format("{}", probe.point);
}

/// Two fences round spawn areas: a plain box 2 m wide at x = 5, and a long box turned a quarter round at z = 10.
class AFence : public testing::Test {
protected:
    // The hands and the avatar go in before the fences, and the closing steps let the fences run
    // their start, which the first test relies on.
    AFence() {
        AddHands(stage);
        SpawnBareAvatar(stage);
        stage.Add(R"({"name": "Plain", "position": [5, 0, 0], "BoxCollider": {"isTrigger": true, "size": [2, 2, 2],
            "center": [0, 1, 0]}, "FenceTrigger": {}})");
        stage.Add(R"({"name": "Turned", "position": [0, 0, 10], "rotation": [0, 90, 0], "BoxCollider": {"isTrigger":
            true, "size": [1, 3, 4], "center": [0, 1.5, 0]}, "FenceTrigger": {}})");
        stage.Step(2);
    }

    // Looks the fence up by name on each call and dereferences without a check, so a misspelt name
    // crashes the test instead of failing an expectation.
    static FenceTrigger& Fence(std::string_view name) {
        return *Scenes::FindObject(name)->GetComponent<FenceTrigger>();
    }

    Stage stage;
};

TEST_F(AFence, SwitchesItselfOffAtStartAndGoesOutOfTheBulletsWay) {
    EXPECT_FALSE(Fence("Plain").IsEnabled()) << "its spawn point switches it on";
    EXPECT_EQ(Fence("Plain").GetObject().GetLayer(), Layer::IgnoreRaycast);
}

class AFencesBox : public AFence, public testing::WithParamInterface<Probe> {};

TEST_P(AFencesBox, HoldsWhatIsStrictlyInsideIt) {
    EXPECT_EQ(Fence(GetParam().fence).CheckPointInOABB(GetParam().point), GetParam().inside);
}

// Plain spans x 4 to 6, y 0 to 2 and z -1 to 1, with the faces themselves outside. Turned has its
// 4 m side along x, so it reaches x = 2 either way but only z 9.5 to 10.5, which is why 1.8 along
// x is in and z = 10.8 is out.
INSTANTIATE_TEST_SUITE_P(Points, AFencesBox,
                         testing::Values(Probe{"Plain", {5.0f, 1.0f, 0.0f}, true},   // the centre
                                         Probe{"Plain", {5.9f, 0.1f, 0.9f}, true},   // a corner
                                         Probe{"Plain", {6.0f, 1.0f, 0.0f}, false},  // on a face
                                         Probe{"Plain", {5.0f, 2.0f, 0.0f}, false},  // on the top
                                         Probe{"Plain", {5.0f, -0.1f, 0.0f}, false},
                                         // The long side runs along x once the box is turned.
                                         Probe{"Turned", {1.8f, 1.0f, 10.0f}, true},
                                         Probe{"Turned", {0.0f, 1.0f, 10.8f}, false},
                                         Probe{"Turned", {0.0f, 2.9f, 10.3f}, true}));

TEST_F(AFence, ClicksTheGunOfAHandInsideAndBothWhenTheHeadIs) {
    FenceTrigger& fence = Fence("Plain");
    fence.SetEnabled(true);
    // Both start true so that the first call has to write false into them, not merely leave them
    // alone.
    bool left = true, right = true;
    EXPECT_FALSE(fence.TestTrigger(left, right));
    EXPECT_FALSE(left || right) << "nobody near it";

    // The near face is at x = 4, so the head at 3.8 is out while the left hand at 4.3 is in.
    Player().StepTo(Vec3(3.8f, 0.0f, 0.0f));
    Player().Reach(Controller::Left, Vec3(4.3f, 1.2f, 0.1f));
    EXPECT_FALSE(fence.TestTrigger(left, right)) << "the head is outside";
    EXPECT_TRUE(left);
    EXPECT_FALSE(right);

    Player().StepTo(Vec3(5.0f, 0.0f, 0.0f));
    EXPECT_TRUE(fence.TestTrigger(left, right));
    EXPECT_TRUE(left && right) << "with the head inside, both guns click whatever the hands do";

    HandController::SetFenceTriggerDryFire(true, true);
    fence.SetEnabled(false);
    EXPECT_FALSE(HandOf(Controller::Left).FenceDryFire || HandOf(Controller::Right).FenceDryFire)
        << "switching it off lets the guns fire again";
    EXPECT_FALSE(HandOf(Controller::Left).ForceDryFire() || HandOf(Controller::Right).ForceDryFire());

    // A dry fire that the game forces, as the town does, is not the fence's to end.
    HandController::ForceDryFire(true);
    // The flag set by ForceDryFire is separate from the fence's, so turning the fence on and off
    // again must leave both hands still forced.
    fence.SetEnabled(true);
    HandController::SetFenceTriggerDryFire(true, true);
    fence.SetEnabled(false);
    EXPECT_TRUE(HandOf(Controller::Left).ForceDryFire() && HandOf(Controller::Right).ForceDryFire());
}

}  // namespace
}  // namespace qh
