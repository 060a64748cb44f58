/*
 * Checks the life cycle of a body as the network drives it. Spawn, Kill and Respawn record
 * requests, and the following frames carry them out one at a time, which is why the tests step the
 * stage before looking at the result. On death the ragdoll's parts turn free and the model leaves
 * its parent; a respawn undoes both and shows a remote body after a short wait. Further tests feed
 * the proxy anchors, hand locks, eye height and spawn effect. The last one uses a local player's
 * body, which stays hidden until death.
 */
#include "game/body/tracked/tracked_body_networked.h"
#include "engine/net/network.h"
#include "engine/physics/rigid_body.h"
#include "engine/xr/tracked_rig.h"
#include "game/body/body.h"
#include "game/body/eyes.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {
namespace {

using namespace testing;

class NetworkedBody : public Test {
protected:
    NetworkedBody() : body(AddBody(stage)) {
        TrackedBodyNetworked::OnAfterSpawned.Subscribe(&stage, [this] { ++spawns; });
        stage.Step();
    }

    SpawnPoint& AddSpawnPoint(Vec3 position, float yaw) {
        Object& point = Object::Create("Spawn Point");
        point.SetPose(position, Euler(0, yaw, 0));
        return point.AddComponent<SpawnPoint>();
    }

    bool AllKinematic() const {
        return std::ranges::all_of(body.rigidbodies, [](const Ref<RigidBody>& part) { return part->IsKinematic(); });
    }

    Stage stage;
    AvatarBody& body;
    int spawns = 0;
};

TEST_F(NetworkedBody, CarriesOutOneRequestAFrameSpawnThenKillThenRespawn) {
    SpawnPoint& first = AddSpawnPoint({2, 0, 3}, 90);
    // Both calls come before any Spawn; the three frames below would carry them out if they were
    // kept.
    body.Kill(kForward);
    body.Respawn(&first);
    EXPECT_TRUE(stage.log.Contains("Trying to kill a character that has not spawned yet."));
    stage.Step(3);
    EXPECT_FALSE(body.spawned) << "a body that never spawned carries out nothing";
    EXPECT_TRUE(body.isAlive);

    body.Spawn(&first, 1.78f, false);
    body.Spawn(&first, 1.78f, false);
    EXPECT_TRUE(stage.log.Contains("Can not spawn a character more then once. Use Respawn."));
    EXPECT_FALSE(body.IsVisible());
    stage.Step();
    EXPECT_EQ(spawns, 1);
    EXPECT_TRUE(body.spawned);
    EXPECT_TRUE(body.IsVisible()) << "a remote player's body shows at once";
    EXPECT_THAT(body.Position(), IsNear({2, 0, 3}));

    SpawnPoint& second = AddSpawnPoint({-4, 0, 1}, 0);
    // The requests up to the next Step fall in one frame: two kills and three respawns leave one
    // of each, the respawn with the last point given.
    body.Kill(kForward);
    body.Kill(kForward);
    EXPECT_TRUE(stage.log.Contains("Trying to kill this character more than once per frame."));
    body.Respawn(&first);
    body.Respawn(&first);
    EXPECT_TRUE(stage.log.Contains("[TrackedBody] The Respawn command has already been received, waiting to execute."));
    body.Respawn(&second);
    stage.Step();
    EXPECT_FALSE(body.isAlive) << "the kill first";
    body.Kill(kForward);
    EXPECT_TRUE(stage.log.Contains("Trying to kill a character that is already dead."));
    stage.Step();
    EXPECT_TRUE(body.isAlive) << "the respawn in the next frame";
    EXPECT_THAT(body.Position(), IsNear({-4, 0, 1})) << "the later spawn point wins";
    // Extra frames, since a kill that had been queued would be carried out in one of these.
    stage.Step(3);
    EXPECT_TRUE(body.isAlive) << "the second kill was refused";
    EXPECT_EQ(spawns, 1);
}

TEST_F(NetworkedBody, DeathLetsTheRagdollFallWhereItIsAndRespawnTakesItBack) {
    body.Spawn(nullptr, 1.78f, false);
    stage.Step();
    ASSERT_TRUE(AllKinematic());
    // Taken while standing, as the measure for both the fall and the return to standing.
    const float hips = BoneOf(body, HumanoidBone::Hips).Position().y;
    // Kept to feed the eye pose after the respawn, when the test has to play the part of the
    // stream.
    const Vec3 eye = body.centerEyeProxy->LocalPosition();

    ASSERT_TRUE(body.eyes) << "the figure's eyes are the body's";
    EXPECT_EQ(body.eyes->lookAtWeight, 1.0f);
    Object& other = Object::Create("Other Player's Eye");
    body.SetLookAtTarget(&other);
    EXPECT_EQ(body.eyes->lookAtTarget, &other);

    body.Kill(Vec3(0, 0, 2));
    stage.Step();
    EXPECT_FALSE(body.isAlive);
    EXPECT_EQ(body.eyes->lookAtWeight, 0.0f) << "a dead body's eyes neither move nor blink";
    EXPECT_TRUE(std::ranges::none_of(body.rigidbodies, [](const Ref<RigidBody>& part) { return part->IsKinematic(); }));
    EXPECT_FALSE(body.Model()->Parent()) << "the model stays where it falls";
    // The body moves 5 m away while the model is detached; hips that stay below x = 1 show that
    // the ragdoll did not go along.
    body.GetObject().SetPosition({5, 0, 0});
    stage.Run(1.5f);
    EXPECT_LT(BoneOf(body, HumanoidBone::Hips).Position().y, hips - 0.4f);
    EXPECT_LT(BoneOf(body, HumanoidBone::Hips).Position().x, 1.0f);

    body.Respawn(nullptr);
    stage.Step();
    EXPECT_TRUE(body.isAlive);
    EXPECT_EQ(body.eyes->lookAtWeight, 1.0f);
    EXPECT_TRUE(AllKinematic());
    EXPECT_EQ(body.Model()->Parent(), &body.GetObject());
    EXPECT_THAT(body.Model()->LocalPosition(), IsNear(kZero));
    EXPECT_FALSE(body.IsVisible()) << "a remote player shows a moment later";
    // The stream keeps the eye where the player stands.
    const auto stand = [&](float secs) {
        // Sends the pose once a frame for the given time. The rig proxy turns the saved local eye
        // position into the world position that it has now.
        for (float end = Time::Now() + secs; Time::Now() < end; stage.Step()) {
            body.SetProxyAnchor(Anchor::CenterEye, body.cameraRigProxy->TransformPoint(eye), body.Rotation());
        }
    };
    // Still hidden after 0.25 s and visible by about 0.55 s, which brackets the delay without
    // fixing its exact length.
    stand(0.25f);
    EXPECT_FALSE(body.IsVisible());
    stand(0.3f);
    EXPECT_TRUE(body.IsVisible());
    EXPECT_NEAR(BoneOf(body, HumanoidBone::Hips).Position().y, hips, 0.05f) << "standing again";

    body.OnPreDespawn();
    EXPECT_EQ(body.Model()->Parent(), &body.GetObject());
}

// The aiming modes turn the spine and chest of a living figure after each animated pose; a dead one's bones are the
// ragdoll's, and a turn added every frame would wring its torso round.
TEST_F(NetworkedBody, AFigureKilledWhileAimingARifleFallsWithoutItsTorsoTwisting) {
    body.Spawn(nullptr, 1.78f, false);
    stage.Step();
    // The compass angle of a bone's forward axis, 0 along z and 90 along x; the height part is
    // left out.
    const auto yawOf = [&](HumanoidBone bone) {
        const Vec3 forward = BoneOf(body, bone).Forward();
        return std::atan2(forward.x, forward.z) * kRadToDeg;
    };
    // DeltaAngle wraps round the circle, so yaws of 170 and -170 count as 20 degrees apart and not
    // 340.
    const auto twist = [&] { return std::abs(DeltaAngle(yawOf(HumanoidBone::Hips), yawOf(HumanoidBone::Chest))); };
    body.SetIKMode(IKMode::RifleRight);
    stage.Run(1.0f);
    ASSERT_GT(twist(), 15.0f) << "aiming turns the chest from the hips";

    body.Kill(kBack);
    stage.Step();
    // Keeps the largest twist of the whole second, since a torso wound round could happen to end
    // at a small angle.
    float most = 0.0f;
    for (float end = Time::Now() + 1.0f; Time::Now() < end; stage.Step()) most = std::max(most, twist());
    EXPECT_LT(most, 60.0f) << "the dead torso turns no further than the aim had turned it";
}

TEST_F(NetworkedBody, RemoteProxiesEaseTowardReceivedPosesOrJumpThere) {
    body.Spawn(nullptr, 1.78f, false);
    stage.Step(3);
    Object& proxy = *body.rightHandProxy;
    const Vec3 goal(0.4f, 1.3f, 0.5f);

    body.SetProxyAnchor(Anchor::RightHand, goal, Euler(0, 45, 0));
    const Vec3 from = proxy.Position();
    EXPECT_THAT(proxy.Position(), IsNear(from)) << "only the frame moves it";
    stage.Step();
    // One frame covers this share of the way that is left: a frame of 1/60 s would cover half of
    // it.
    const float share = 30.0f * Time::Delta();
    EXPECT_THAT(proxy.Position(), IsNear(Lerp(from, goal, share)));
    stage.Run(0.5f);
    EXPECT_THAT(proxy.Position(), IsNear(goal));
    EXPECT_LT(Angle(proxy.Rotation(), Euler(0, 45, 0)), 0.5f);

    body.interpolate = false;
    body.SetProxyAnchor(Anchor::RightHand, goal + kUp, kIdentity);
    EXPECT_THAT(proxy.Position(), IsNear(goal + kUp));

    // Nothing that a peer sends can poison the pose.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    body.SetProxyAnchor(Anchor::RightHand, Vec3(nan, 0, 0), kIdentity);
    body.SetProxyAnchor(Anchor::CenterEye, kZero, Quat(nan, 0, 0, 1));
    body.SetProxyAnchor(Anchor(7), kZero, kIdentity);
    stage.Step();
    EXPECT_THAT(proxy.Position(), IsNear(goal + kUp));
    EXPECT_TRUE(IsFinite(body.centerEyeProxy->Rotation()));
}

TEST_F(NetworkedBody, AHandLocksOntoAPointThatAMovingObjectCarries) {
    body.ikControllerRightHand.isTracked = true;
    body.Spawn(nullptr, 1.78f, false);
    stage.Step(3);
    Object& door = Object::Create("Door");
    door.SetPose({0.5f, 1.2f, 0.6f}, Euler(0, 90, 0));
    // The offset is in the door's space. It points up the axis the door is turned about, so the
    // point is at 1.2 + 0.1 = 1.3 m whatever the yaw.
    body.LockRightHandToProxy(0.0f, IKLockMode::Normal, &door, {0, 0.1f, 0}, kIdentity);
    EXPECT_TRUE(body.rightHandLocked());
    Object& point = *door.Find("RightHandLock");
    EXPECT_THAT(point.Position(), IsNear({0.5f, 1.3f, 0.6f}));

    stage.Run(0.3f);
    const IKControllerHand& hand = body.ikControllerRightHand;
    EXPECT_EQ(hand.anchorWeight, 1.0f);
    // The arm's target is not the lock point itself: the hand's own offset is added, turned by the
    // point's rotation.
    EXPECT_THAT(body.ik->rightArm.target->Position(),
                IsNear(point.Position() + point.Rotation() * hand.positionOffset));

    // Door and offset both change: x follows the door to 0.3, and the height becomes 1.2 + 0.2 =
    // 1.4.
    door.SetPosition({0.3f, 1.2f, 0.6f});
    body.UpdateRightHandLock({0, 0.2f, 0}, kIdentity);
    stage.Step();
    EXPECT_THAT(point.Position(), IsNear({0.3f, 1.4f, 0.6f}));
    EXPECT_THAT(body.ik->rightArm.target->Position(),
                IsNear(point.Position() + point.Rotation() * hand.positionOffset));

    // The lock fades over some frames, so the point is looked for under the rig proxy after a
    // while and not right after this call.
    body.UnlockRightHand();
    stage.Run(0.3f);
    EXPECT_FALSE(body.rightHandLocked());
    EXPECT_EQ(point.Parent(), body.cameraRigProxy) << "taken back once the lock has faded";
}

TEST_F(NetworkedBody, TheEyeHeightScalesARemoteBodyUnlessItIsNoNumber) {
    body.Spawn(nullptr, 1.78f, false);
    stage.Step();
    const Vec3 spawned = body.GetObject().LocalScale();
    body.SetCameraHeight(1.6f);
    const Vec3 scaled = body.GetObject().LocalScale();
    // The scale follows the ratio of the new height to the one given at the spawn, 1.6 / 1.78 or
    // about 0.9.
    EXPECT_NEAR(scaled.y / spawned.y, 1.6f / 1.78f, 1e-5f);
    EXPECT_EQ(scaled.x, scaled.z);
    EXPECT_EQ(scaled.x, scaled.y);

    // A peer's height that is no number leaves the body as it is.
    body.SetCameraHeight(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(body.GetObject().LocalScale(), scaled);
    stage.Step(2);
    EXPECT_TRUE(IsFinite(BoneOf(body, HumanoidBone::Head).Position()));
}

TEST_F(NetworkedBody, TheSpawnEffectStandsUnderTheEyeAtTheSpawnPointsHeight) {
    // An eye half a metre ahead of the rig, and a spawn point facing the rig's right.
    const Vec3 spawn(1, 2, 3);
    const Quat facingRight = LookRotation(kRight, kUp);
    // Facing right turns the eye's half metre ahead into half a metre along x: (1, 2, 3) becomes
    // (1.5, 2, 3). The eye's height of 1.6 is left out.
    body.centerEyeProxy->SetLocalPosition(0.5f * kForward + 1.6f * kUp);
    EXPECT_THAT(body.GetSpawnFXPosition(spawn, facingRight, Ref<TrackedRig>()), IsNear(spawn + 0.5f * kRight))
        << "without a rig, the body's own eye";

    Object& eye = Object::Create("Center Eye Anchor");
    eye.SetLocalPosition(-0.2f * kForward + 1.7f * kUp);
    EXPECT_THAT(body.GetSpawnFXPosition(spawn, facingRight, Ref<Object>(&eye)), IsNear(spawn - 0.2f * kRight));

    body.GetObject().SetPosition({0, 0.5f, 0});
    // The expected x and z come from the eye, while the height is the body's 0.5 and not the eye's
    // 1.7.
    eye.SetPosition({4, 1.7f, -2});
    EXPECT_THAT(body.GetSpawnFXPosition(Ref<Object>(&eye)), IsNear({4, 0.5f, -2})) << "at the body's height";
}

TEST(LocalBody, HidesAndRunsNoIKUntilThePlayerDiesAndSeesTheirBodyFall) {
    Stage stage;
    stage.DefineTemplate("LocalAvatar", R"({"template": "Humanoid/Body", "NetView": {}, "AvatarPlayer": {}})");
    // Offline mode and a room come before Instantiate, so that the new body belongs to this
    // player.
    Network::Client().SetOffline(true);
    Network::Client().CreateRoom("alone");
    AvatarBody& body = *Network::Instantiate("LocalAvatar", kZero, kIdentity)->GetComponent<AvatarBody>();
    stage.Step();
    ASSERT_TRUE(body.IsLocal());
    const Vec3 scale = body.GetObject().LocalScale();

    body.Spawn(nullptr, 1.78f, false);
    // For a living local body neither the IK request nor the camera height may change anything; a
    // remote body would be scaled by the latter.
    body.SetUserIKEnabled(true);
    body.SetCameraHeight(1.5f);
    stage.Run(0.2f);
    EXPECT_FALSE(body.IsVisible()) << "the player sees a first-person body instead";
    EXPECT_FALSE(body.IKEnabled());
    EXPECT_EQ(body.IKWeight(), 0.0f);
    EXPECT_EQ(body.GetObject().LocalScale(), scale);

    body.Kill(kBack);
    stage.Step();
    EXPECT_TRUE(body.IsVisible());
    EXPECT_FALSE(body.Model()->Parent());
}

}  // namespace
}  // namespace qh
