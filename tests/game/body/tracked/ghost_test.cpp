/*
 * Checks the second figure that takes a body's place while its player is dead. A body spawned with
 * EnableGhost gets a hidden ghost; Kill followed by a frame shows it and makes it the current
 * model, and Respawn followed by a frame hides it again. In between, the ghost follows the targets
 * of the body's own solver. A local player's ghost has neither a figure nor a solver and serves as
 * a bare transform.
 */
#include "engine/net/network.h"
#include "engine/scene/loading/templates.h"
#include "game/body/body.h"

namespace qh {
namespace {

using namespace testing;

class Ghost : public Test {
protected:
    Ghost() : body(AddBody(stage)) {
        // Without easing, a pose given to SetProxyAnchor applies at once instead of over several
        // frames.
        body.interpolate = false;
        body.ikControllerLeftHand.isTracked = body.ikControllerRightHand.isTracked = true;
        body.EnableGhost = true;
        body.Spawn(nullptr, 1.78f, false);
        stage.Step(2);
    }

    Stage stage;
    AvatarBody& body;
};

TEST_F(Ghost, ADeadPlayersGhostShowsWhereTheBodyFellAndFollowsTheHead) {
    ASSERT_TRUE(body.ghost);
    ASSERT_TRUE(body.ghostIK);
    EXPECT_FALSE(body.ghost->IsActiveSelf());
    EXPECT_EQ(body.currentModel(), body.Model());

    // Read before the kill, because afterwards the ragdoll moves the model.
    const Vec3 fell = body.Model()->Position();
    body.Kill({0, 0, 1});
    stage.Step();
    EXPECT_TRUE(body.ghostEnabled);
    EXPECT_TRUE(body.ghost->IsActive());
    EXPECT_EQ(body.currentModel(), body.ghost);
    EXPECT_THAT(body.ghost->Position(), IsNear(fell));

    const float scale = body.GetObject().LocalScale().x;
    // Heights are multiplied by the body's scale, so that the anchors suit a figure sized to the
    // player.
    body.SetProxyAnchor(Anchor::CenterEye, {0.3f, 1.5f * scale, 0.6f}, Euler(0, 30, 0));
    body.SetProxyAnchor(Anchor::RightHand, {0.5f, 1.3f * scale, 1.0f}, kIdentity);
    stage.Run(0.5f);
    const Object& head = *body.ghost->GetComponent<Animator>()->Bone(HumanoidBone::Head);
    EXPECT_THAT(head.Position(), IsNear(body.ik->spine.headTarget->Position(), 0.05f));
    EXPECT_THAT(body.ghostIK->rightArm.target->Position(), IsNear(body.ik->rightArm.target->Position()));
    EXPECT_NEAR(body.ghostIK->rightArm.positionWeight, 1.0f, 1e-3f);

    body.Respawn(nullptr);
    stage.Step();
    EXPECT_FALSE(body.ghostEnabled);
    EXPECT_FALSE(body.ghost->IsActiveSelf());
    EXPECT_EQ(body.currentModel(), body.Model());
}

TEST_F(Ghost, ALivingBodyRefusesItsGhostAndOneWithoutFallsAsARagdollOnly) {
    body.SetGhostEnabled(true);
    EXPECT_TRUE(stage.log.Contains("[TrackedBodyGhost] Can not enable the ghost of a living character."));
    EXPECT_FALSE(body.ghostEnabled);

    // Cleared after the spawn, so the flag must still count at the moment of death.
    body.EnableGhost = false;
    body.Kill({0, 0, 1});
    stage.Step();
    EXPECT_FALSE(body.ghostEnabled);
    EXPECT_EQ(body.currentModel(), body.Model());
}

TEST(LocalGhost, TheLocalPlayersGhostIsAnEmptyPlaceToFollow) {
    Stage stage;
    stage.DefineTemplate("LocalBody", R"({"template": "Humanoid/Body", "NetView": {}, "AvatarPlayer": {}})");
    Network::Client().SetOffline(true);
    Network::Client().JoinOrCreateRoom("ghost", {});
    AvatarBody& body = *Network::Instantiate("LocalBody", kZero, kIdentity)->GetComponent<AvatarBody>();
    body.EnableGhost = true;
    body.Spawn(nullptr, 1.78f, false);
    stage.Step(2);
    ASSERT_TRUE(body.ghost);
    EXPECT_EQ(body.ghost->Name(), "Ghost");
    EXPECT_FALSE(body.ghostIK);
    EXPECT_EQ(body.ghost->ChildCount(), 0);

    body.Kill({0, 0, 1});
    stage.Step();
    EXPECT_TRUE(body.ghost->IsActive());
    EXPECT_EQ(body.currentModel(), body.ghost);
}

}  // namespace
}  // namespace qh
