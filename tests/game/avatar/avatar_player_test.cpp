/*
 * Drives a simulated player through its sticks, hands and head pose, lets time pass in measured
 * amounts, and checks where the eyes, root and hands end up and what the other clients are told.
 * The walking tests share a fixture that puts down hands and ground, spawns the player, switches
 * locomotion on and waits for it to start, in that order. The tests without walking begin with a
 * bare stage and spawn what they need. The two-client tests act on a chosen client, then let the
 * room run until the change has crossed the network before they look.
 */
#include "game/avatar/avatar_player.h"
#include <cmath>
#include "engine/animation/ik/full_body_ik.h"
#include "engine/audio/sound.h"
#include "engine/base/enum.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"
#include "engine/xr/tracked_rig.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/body/avatar_body.h"
#include "game/hands/hand.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/weapons/damage/damage_params.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;

/// The real player on open ground, spawned at the origin and walking; the left stick moves, the right one turns.
class Locomotion : public testing::Test {
protected:
    // The switch goes on after the hands and the player are in place, so that nothing they set up
    // turns it off again. The assertion ends the test here if locomotion has not started within a
    // second, and the last half second lets the player come to rest on the ground.
    void SetUp() override {
        AddHands(stage);
        // The box is 1 m thick and centred at -0.5, so its top face lies at y = 0, where the
        // player spawns. Its 400 m leave 200 m in each direction before an edge.
        stage.Add(R"({"name": "Ground", "position": [0, -0.5, 0],
                      "BoxCollider": {"size": [400, 1, 400], "walkable": true}})");
        avatar = SpawnLocalPlayer(stage);
        GameManager::Instance()->EnableLocomotion = true;  // the hands' point has it off
        ASSERT_TRUE(stage.RunUntil([&] { return avatar->IsLocomotionInitialized(); }, 1.0f));
        stage.Run(0.5f);
    }
    Object& Eye() const { return *avatar->CameraRig()->centerEyeAnchor; }
    /// Metres a second that the eye travels over the ground, measured over `secs` once the stick has been held a while.
    float GroundSpeed(Vec2 stick, float secs = 1.0f) {
        // The first half second is not measured, so a speed that is still building up cannot pull
        // the average down.
        player.State()[Left].stick = stick;
        stage.Run(0.5f);
        const Vec3 from = Eye().Position();
        stage.Run(secs);
        const Vec3 to = Eye().Position();
        // Letting go and waiting brings the player to rest, so that calls in a row do not inherit
        // each other's speed. The end point is already read, so this time does not count.
        player.State()[Left].stick = Vec2(0.0f);
        stage.Run(0.5f);
        return Length(Flattened(to - from)) / secs;
    }
    float Yaw() const { return EulerAngles(Eye().Rotation()).y; }

    // Members are destroyed in reverse order, so the reference to the avatar goes before the
    // player and the stage that it lives in.
    Stage stage;
    Player player;
    Ref<AvatarPlayer> avatar;
};

// Speed follows the stick in proportion: 5.5 at full push, 2.75 at half. GroundSpeed leaves the
// player where the walk ended, so the cases run on from one another and none may rely on the
// starting point.
TEST_F(Locomotion, AFullStickWalksAtFiveAndAHalfMetresASecondAndACrouchSlowsItDown) {
    EXPECT_TRUE(avatar->IsGrounded());
    EXPECT_NEAR(GroundSpeed({0, 1}), 5.5f, 0.1f);
    EXPECT_NEAR(GroundSpeed({1, 0}), 5.5f, 0.1f) << "sideways too";
    EXPECT_NEAR(GroundSpeed({0, 0.5f}), 2.75f, 0.1f);
    // Compared exactly, because so small a push must give no movement at all, not the 0.055 m/s
    // that proportion would make of it.
    EXPECT_EQ(GroundSpeed({0, 0.01f}), 0.0f) << "a stick of 0.01 is no push";
    EXPECT_NEAR(Eye().Position().y - avatar->Position().y, 1.78f, 0.05f) << "the root stays under the eyes";

    // The eyes 1.15 m above the root: half speed; 0.8 m or less: a quarter.
    const float standing = Eye().Position().y - avatar->Position().y;
    // Each pass sets the head from this first height and not from the pass before, so the offsets
    // do not add up. With a standing height of 1.78, eyes wanted at 1.15 put the head 0.63 m below
    // its start.
    const float head = player.State().head.position.y;
    // The last two heights expect the same 1.375, which shows that a quarter is the floor: going
    // lower slows the player no further.
    for (const auto [eyes, speed] : {std::pair{1.15f, 2.75f}, {0.8f, 1.375f}, {0.5f, 1.375f}}) {
        player.State().head.position.y = head + eyes - standing;
        EXPECT_NEAR(GroundSpeed({0, 1}), speed, 0.1f) << eyes;
    }
}

// The avatar writes its update into an empty stream, so no second client is needed. The values are
// read by position, the flag bits at 1 and the running weight at 3, so a change in the order in
// which the avatar writes them has to be followed here.
TEST_F(Locomotion, TheStreamTellsTheOtherClientsHowTheLegsRun) {
    ASSERT_TRUE(avatar->Body()->locomotion);
    // What the next update says of the legs: whether the stick moves them, and how much they run.
    const auto sent = [&] {
        NetStream stream;
        avatar->OnStream(stream);
        // A value that cannot be read as an int becomes 0, which fails the flag check below. The
        // weight falls back to -1 for the same reason: no expected weight, from 0 to 1, comes near
        // it.
        const int bits = FromValue<int>(stream.Values().at(1)).value_or(0);
        EXPECT_NE(bits & int(AvatarBase::NetworkBits::HasBodyLocomotion), 0);
        return std::pair{(bits & int(AvatarBase::NetworkBits::ThumbstickMove)) != 0,
                         FromValue<float>(stream.Values().at(3)).value_or(-1.0f)};
    };
    // Going from a full push down to none also checks that the weight falls again and that the
    // moving flag is cleared at rest.
    for (const auto [stick, weight] : {std::pair{1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}}) {
        player.State()[Left].stick = {0, stick};
        stage.Run(0.2f);
        const auto [moving, running] = sent();
        EXPECT_EQ(moving, stick > 0.0f) << stick;
        EXPECT_NEAR(running, weight, 0.01f) << stick;
    }
}

// The snap comes with the push; 0.9 s later the angle is still 30, and at 1.1 s it is 60. The push
// to the other side then takes 30 off again without waiting out a second, because the stick was
// let go in between.
TEST_F(Locomotion, AHeldStickSnapsThirtyDegreesEverySecondAndALetGoSnapsAgainAtOnce) {
    GameManager::UserProfile()->enableSmoothTurning = false;
    const Vec3 eye = Eye().Position();
    const float start = Yaw();
    // The angle turned since the start, wrapped into 0 to 360: from a start of 350 to a yaw of 20,
    // -330 + 360 gives 30. Without the added 360, fmod would return a negative angle there.
    const auto turned = [&] { return std::fmod(Yaw() - start + 360.0f, 360.0f); };

    player.State()[Right].stick = {0.7f, 0};
    stage.Run(0.5f);
    EXPECT_NEAR(turned(), 0.0f, 0.01f) << "0.7 is not past the snap";
    player.State()[Right].stick = {1, 0};
    stage.Step(2);
    EXPECT_NEAR(turned(), 30.0f, 0.01f);
    stage.Run(0.9f);
    EXPECT_NEAR(turned(), 30.0f, 0.01f) << "within the delay";
    stage.Run(0.2f);
    EXPECT_NEAR(turned(), 60.0f, 0.01f);
    // The steps at rest are needed for the release to be noticed. A jump straight from 1 to -1
    // would not give the player a frame with the stick below 0.2.
    player.State()[Right].stick = Vec2(0.0f);
    stage.Step(2);
    player.State()[Right].stick = {-1, 0};
    stage.Step(2);
    EXPECT_NEAR(turned(), 30.0f, 0.01f) << "released below 0.2, the next push snaps at once";
    EXPECT_THAT(Flattened(Eye().Position()), IsNear(Flattened(eye), 0.01f)) << "the turn is about the eyes";
}

// The stick is held for one second, so the degrees turned can be compared directly with a rate in
// degrees a second. The wide tolerance leaves room for the start and the end of the turn.
TEST_F(Locomotion, TheStickTurnsSmoothlyAtAboutItsRate) {
    const float start = Yaw();
    GameManager::UserProfile()->enableSmoothTurning = true;
    player.State()[Right].stick = {1, 0};
    stage.Run(1.0f);
    player.State()[Right].stick = Vec2(0.0f);
    stage.Run(0.5f);
    EXPECT_NEAR(std::fmod(Yaw() - start + 360.0f, 360.0f), GameManager::SmoothTurnRate(), 15.0f);
}

// A slow machine draws ten frames a second, each of many physics steps: the player walks up onto a porch and stands
// there, as at full speed, and walking against a station's board, or standing before it, never lifts the player.
TEST_F(Locomotion, AtTenFramesASecondAStepLiftsThePlayerOntoItAndABoardNever) {
    constexpr float kSlowFrame = 0.1f;
    // This has to agree with the box below: centred at 0.125 and 0.25 high, it has its top at
    // 0.25. It reaches from z = 1 to z = 7, so the board at 5.5 stands on it.
    constexpr float kPorch = 0.25f;
    stage.Add(
        R"({"name": "Porch", "position": [0, 0.125, 4], "BoxCollider": {"size": [4, 0.25, 6], "walkable": true}})");
    // A station's board on its posts, with the plank below it, as the hub's stations have them.
    stage.Add(R"({"name": "Board", "position": [0, 0.25, 5.5], "rotation": [0, 180, 0],
                  "BoxCollider": {"size": [1.9, 1.2, 0.12], "center": [0, 1.75, 0.03], "walkable": true},
                  "BoxCollider#plank": {"size": [1.6, 0.5, 0.06], "center": [0, 0.91, 0.05], "walkable": true},
                  "BoxCollider#leftPost": {"size": [0.1, 2.45, 0.1], "center": [-0.85, 1.225, 0.06], "walkable": true},
                  "BoxCollider#rightPost": {"size": [0.1, 2.45, 0.1], "center": [0.85, 1.225, 0.06], "walkable": true}})");
    // Both height checks are relative to this reading, taken before the walk, so they do not
    // depend on the exact height of the eyes.
    const float standing = Eye().Position().y;
    float highest = standing;
    const auto walk = [&](Vec2 stick, float secs) {
        player.State()[Left].stick = stick;
        for (float time = 0.0f; time < secs; time += kSlowFrame) {
            Frame::Step(kSlowFrame);
            // The peak is taken after each frame, since a lift that drops back before the walk
            // ends would not show in the final height.
            highest = std::max(highest, Eye().Position().y);
        }
    };
    // At 0.35 of 5.5 m/s the player makes about 1.9 m/s, so six seconds would cover more than 11
    // m. The board is 5.5 m away, which leaves about three seconds of pushing against it.
    walk({0.0f, 0.35f}, 6.0f);  // onto the porch and up against the board
    walk({0.0f, 0.0f}, 3.0f);
    EXPECT_GT(Eye().Position().z, 3.5f) << "the player did not walk onto the porch";
    EXPECT_LT(Eye().Position().z, 5.5f) << "the player walked through the board";
    EXPECT_NEAR(Eye().Position().y, standing + kPorch, 0.05f) << "the player does not stand on the porch";
    EXPECT_LT(highest, standing + kPorch + 0.1f) << "the player was lifted on the way";
}

// A step in the room with the stick at rest carries the player as far over the ground as the head went, whether the
// frames are short or, on a slow machine, each of many physics steps.
TEST_F(Locomotion, AStepInTheRoomCarriesThePlayerAsFarAsTheHeadAtAnyFrameRate) {
    // The rig is watched as well as the eyes: the head's pose is relative to the rig, so a rig
    // that followed the step would count the same two metres twice.
    const Object& rig = avatar->CameraRig()->GetObject();
    for (const float frame : {1.0f / 90.0f, 0.1f, 0.25f, 0.5f, 1.0f}) {
        const Vec3 eyeFrom = Eye().Position();
        const Vec3 rigFrom = rig.Position();
        // Frames of 0.1 s give 20 moves of 0.1 m, and frames of a second give 2 moves of 1 m.
        // Dividing the distance by the count makes the head go 2 m in total at each rate.
        const int frames = int(std::round(2.0f / frame));  // two seconds for two metres
        for (int i = 0; i < frames; ++i) {
            // The head is not put back between the rates, so each pass measures from where the one
            // before it ended.
            player.State().head.position.x -= 2.0f / float(frames);
            Frame::Step(frame);
        }
        // Frames with the head at rest give the body time to catch up, and would show a player
        // that keeps drifting after the step.
        for (int i = 0; i < 10; ++i) Frame::Step(frame);
        EXPECT_NEAR(Length(Flattened(Eye().Position() - eyeFrom)), 2.0f, 0.05f) << "frames of " << frame << " s";
        EXPECT_NEAR(Length(Flattened(rig.Position() - rigFrom)), 0.0f, 0.05f) << "frames of " << frame << " s";
    }
}

// The fall is timed from when the player is first seen off the ground: at 1.9 s nothing has
// happened yet, and by 2.1 s the respawn has come. The last count makes sure that the player is
// not brought back a second time after landing.
TEST_F(Locomotion, TwoSecondsOfFallingBringThePlayerBackToItsPoint) {
    int respawns = 0;
    AvatarBase::OnPlayerRespawned.Subscribe(&stage, [&](Ref<AvatarBase>, bool) { ++respawns; });
    // Shrinking the ground puts its edge at z = 5, about a second's walk away and well within the
    // three seconds allowed below.
    Scenes::FindObject("Ground")->GetComponent<BoxCollider>()->SetSize({10, 1, 10});
    player.State()[Left].stick = {0, 1};
    ASSERT_TRUE(stage.RunUntil([&] { return !avatar->IsGrounded(); }, 3.0f)) << "it walks off the edge";
    // With the stick released, the player does not walk on after it is brought back, so it can be
    // expected to stay at its point.
    player.State()[Left].stick = Vec2(0.0f);
    stage.Run(1.9f);
    EXPECT_LT(Eye().Position().y, -5.0f) << "it falls";
    EXPECT_EQ(respawns, 0);
    stage.Run(0.2f);
    EXPECT_EQ(respawns, 1);
    stage.Run(1.0f);
    EXPECT_TRUE(avatar->IsGrounded());
    EXPECT_THAT(avatar->Position(), IsNear(kZero, 0.1f));
    EXPECT_NEAR(Eye().Position().y, 1.78f, 0.1f);
    EXPECT_EQ(respawns, 1);
}

// Three seconds are longer than the two after which a fall otherwise ends in a respawn, so a count
// of zero means that the type of the spawn point held it back.
TEST_F(Locomotion, NobodyFallingFromAPointThatHidesAvatarsIsBroughtBack) {
    for (const SpawnPoint::SpawnType hiding : {SpawnPoint::SpawnType::Spectator, SpawnPoint::SpawnType::EndRound}) {
        avatar->GetSpawnPoint()->pointType = hiding;
        int respawns = 0;
        AvatarBase::OnPlayerRespawned.Subscribe(&stage, [&](Ref<AvatarBase>, bool) { ++respawns; });
        Scenes::FindObject("Ground")->GetComponent<BoxCollider>()->SetSize({10, 1, 10});
        // The ground now ends at z = 5, so this is a metre past the edge and the fall begins
        // without a walk.
        avatar->Teleport({0.0f, 0.0f, 6.0f});
        stage.Run(3.0f);
        EXPECT_FALSE(avatar->IsGrounded());
        EXPECT_EQ(respawns, 0) << EnumName(hiding);
        // The handler holds a reference to this pass's counter, so it has to go before the counter
        // does. Left in place, it would write to a variable that no longer exists on a later
        // respawn.
        AvatarBase::OnPlayerRespawned.Unsubscribe(&stage);
        // An ordinary point and firm ground let the second pass start like the first, without
        // inheriting its fall.
        avatar->GetSpawnPoint()->pointType = SpawnPoint::SpawnType::Lobby;
        avatar->Teleport(kZero);
        stage.Run(0.5f);
    }
}

// The wall is 0.1 m thick at z = 0.6, so it fills 0.55 to 0.65, between the eyes and a hand held
// at 0.9. The left hand stays on the near side throughout and shows that the flag belongs to one
// hand and not to the player.
TEST_F(Locomotion, AHandReachingThroughAWallCannotFireUntilItIsBack) {
    stage.Add(R"({"name": "Wall", "position": [0, 1.5, 0.6], "BoxCollider": {"size": [3, 2, 0.1], "walkable": true}})");
    stage.Step(4);
    EXPECT_FALSE(HandOf(Right).FenceDryFire || HandOf(Left).FenceDryFire);
    player.Reach(Right, {0.25f, 1.5f, 0.9f});
    stage.Step(4);  // each hand is tested every second step
    EXPECT_TRUE(HandOf(Right).FenceDryFire);
    EXPECT_TRUE(HandOf(Right).ForceDryFire());
    EXPECT_FALSE(HandOf(Left).FenceDryFire);
    // No step runs between the respawn and the check, so the flag is seen cleared before the next
    // test of the hand can set it again.
    avatar->OnRespawn(false, true);
    EXPECT_FALSE(HandOf(Right).FenceDryFire) << "a respawn clears it";
    stage.Step(4);
    EXPECT_TRUE(HandOf(Right).FenceDryFire) << "and the wall, still between eye and hand, sets it again";
    player.Rest(Right);
    stage.Step(4);
    EXPECT_FALSE(HandOf(Right).FenceDryFire);
}

/// The player alone in a room, without locomotion.
class Players : public testing::Test {
protected:
    // It starts with neither hands nor ground, so a test adds the hands before it spawns a player,
    // and a player able to walk would fall.
    Stage stage;
};

// Asks the lookups before a player exists, while one does, and after it is destroyed. What is
// missing is answered with a default and not a failure: an empty reference, the ID as text, or a
// fixed distance.
TEST_F(Players, TheRegistryAnswersForWhatItDoesNotHold) {
    // The result is a squared distance, so 10000 stands for 100 units: without a local avatar to
    // measure from, the object counts as far away.
    EXPECT_EQ(AvatarPlayer::GetDistanceSqrFromLocalAvatar(Object::Create("Far")), 10000.0f);
    EXPECT_EQ(AvatarPlayer::FindName(-1), "-1");
    EXPECT_FALSE(AvatarPlayer::GetLocalPlayer());

    AddHands(stage);
    const Ref<AvatarPlayer> avatar = SpawnLocalPlayer(stage, "Player/Player_Female");
    EXPECT_EQ(AvatarPlayer::GetLocalAvatar(), avatar);
    ASSERT_TRUE(AvatarPlayer::GetLocalPlayer());
    EXPECT_EQ(AvatarPlayer::GetLocalPlayer()->avatar, avatar);
    EXPECT_EQ(AvatarPlayer::Find(avatar->ViewID()), avatar);
    EXPECT_EQ(AvatarPlayer::FindName(avatar->ViewID()), Network::LocalPlayer().Nickname());
    EXPECT_EQ(AvatarPlayer::FindName(avatar->ViewID() + 1), std::to_string(avatar->ViewID() + 1));
    EXPECT_EQ(AvatarPlayer::FindByActorID(Network::LocalPlayer().ActorNumber()), avatar);
    EXPECT_FALSE(AvatarPlayer::FindByActorID(-1));
    EXPECT_TRUE(avatar->Name().ends_with("_(Local)"));
    EXPECT_EQ(avatar->CameraRig(), SceneCamera::FindCameraRig(CameraType::Main)) << "not under the avatar";
    EXPECT_FALSE(avatar->CameraRigTransform()->IsWithin(avatar->GetObject()));

    Network::Destroy(&avatar->GetObject());
    stage.Step(2);
    EXPECT_EQ(AvatarPlayer::GetNumPlayers(), 0);
    EXPECT_FALSE(AvatarPlayer::GetLocalAvatar());
    EXPECT_FALSE(AvatarPlayer::GetLocalPlayer());
}

TEST_F(Players, ARigThatCannotWalkSaysSoOnceAndLeavesThePlayerStanding) {
    AddHands(stage);
    const Ref<TrackedRig> rig = SceneCamera::FindCameraRig(CameraType::Main);
    // The body is taken away before the spawn, so that locomotion finds the rig without it. The
    // switch below then stays on for three seconds of frames, so a single log line shows that the
    // failure is not reported anew in each of them.
    DestroyImmediate(rig->GetComponent<RigidBody>());
    int respawns = 0;
    AvatarBase::OnPlayerRespawned.Subscribe(&stage, [&](Ref<AvatarBase>, bool) { ++respawns; });
    AvatarPlayer& avatar = SpawnLocalPlayer(stage);
    GameManager::Instance()->EnableLocomotion = true;
    stage.Run(3.0f);  // with no ground below, where a walking player would have fallen
    EXPECT_EQ(
        stage.log.Count("[AvatarPlayer] camera prefab NOT set up correctly for locomotion.  Disabling locomotion"), 1);
    EXPECT_FALSE(avatar.IsLocomotionInitialized());
    EXPECT_EQ(respawns, 0) << "no fall without locomotion";

    // A real sound has to be assigned first: with an empty one, an emitter of -1 would prove
    // nothing about footsteps.
    avatar.stepSound = SoundRef::Find("hands/high_five");
    ASSERT_TRUE(avatar.stepSound);
    avatar.Teleport({0.0f, 0.0f, 5.0f});
    stage.Step(2);
    EXPECT_EQ(avatar.stepSound.Emitter(), -1) << "nor footsteps, however far it is carried";
}

// The object is added straight to the stage and not instantiated over the network. It must have
// switched itself off by the time of the first check, with no step in between, and the registry
// must not count it.
TEST_F(Players, AnAvatarPlacedInASceneSwitchesItselfOff) {
    Object& placed = stage.Add(R"({"NetView": {}, "AvatarPlayer": {}})");
    stage.ExpectFaults(0);
    EXPECT_FALSE(placed.IsActive());
    EXPECT_TRUE(stage.log.Contains("[AvatarPlayer] Error player avatar enabled in scene!"));
    EXPECT_EQ(AvatarPlayer::GetNumPlayers(), 0);
}

// The samples are equal, so leaving out the extremes cannot change the result; unequal ones are
// tried on a remote player further down. The second calculation has no samples of its own and must
// keep the old height, not fall to zero.
TEST_F(Players, HeightIsTheMeanOfTheSamplesWithoutTheirExtremes) {
    AddHands(stage);
    AvatarPlayer& avatar = SpawnLocalPlayer(stage);
    for (int i = 0; i < 4; ++i) avatar.SampleAvatarHeight(1.0f, 2.0f);
    avatar.CalculateAvatarHeight(true, false);
    EXPECT_FLOAT_EQ(avatar.CalculatedAvatarHeight(), 1.78f) << "the local player's samples are its standing height";
    avatar.CalculateAvatarHeight(true, false);
    EXPECT_FLOAT_EQ(avatar.CalculatedAvatarHeight(), 1.78f) << "no samples, no change";
}

// Leaving, a match that the player is not in, and the tutorial are tried in turn. The first two
// are undone before the next begins, so that a player who is spared has one possible cause.
TEST_F(Players, DeathIsIgnoredWhileLeavingAndBlastsDoNoHarmInTheTutorialAlone) {
    AddHands(stage);
    AvatarPlayer& avatar = SpawnLocalPlayer(stage);
    avatar.SetInhibitDyingWhenLeaving(true);
    avatar.OnDead(kZero, -1, WeaponType::Dynamite);
    EXPECT_FALSE(avatar.IsDead());
    avatar.SetInhibitDyingWhenLeaving(false);

    Object& match = stage.Add(R"({"name": "Match", "NetView": {}, "GameMode": {"currentType": "Deathmatch"}})");
    ASSERT_TRUE(GameMode::IsValid());
    ASSERT_FALSE(avatar.CurrentGameMode());
    avatar.OnDead(kZero, -1, WeaponType::Dynamite);
    EXPECT_FALSE(avatar.IsDead()) << "a match is on, and the player is not in it";
    DestroyImmediate(&match);

    // The same blast lands three times: from 100 to 70 outside the tutorial, no change inside it,
    // then from 70 to 40 once it burns as well. The returned bool tells whether the harm was
    // taken.
    DamageParams blast(nullptr, WeaponType::Dynamite, 30.0f, kZero, kZero);
    blast.type = EDamageType::Explosive;
    EXPECT_TRUE(avatar.OnDamaged(blast)) << "outside the tutorial";
    EXPECT_EQ(avatar.health, 70.0f);

    stage.DefineScene("Tutorial", "[]");
    // Loading it beside the current scene keeps the avatar and its 70 health. The name differs in
    // case from the one defined above, so the lookup has to ignore case.
    Scenes::LoadNow("tutorial", LoadMode::Additive);
    stage.Step();
    ASSERT_TRUE(GameManager::IsTutorialLoaded());
    EXPECT_FALSE(avatar.OnDamaged(blast)) << "a blast alone, in the tutorial";
    EXPECT_EQ(avatar.health, 70.0f);
    // The type is a set of flags, and the tutorial spares the player from Explosive standing by
    // itself. A check of that one bit would wrongly spare the player here too.
    blast.type = EDamageType::Explosive | EDamageType::Burning;
    EXPECT_TRUE(avatar.OnDamaged(blast)) << "a blast that also burns";
    EXPECT_EQ(avatar.health, 40.0f);
}

/// Two clients, each with a player; client 1 looks at its copy of client 0's.
TEST(RemotePlayers, TheRootGoesUnderTheBodyAndWhatTheNetworkPlacedStays) {
    Room room(2);
    room.Each([&](Stage& stage) { AddHands(stage); });
    room.Join();
    // Client 0's player starts at x = 0 and client 1's at x = 2. Actor numbers begin at 1, so
    // actor 1 below is client 0's player.
    room.Each([&] { Network::Instantiate("Player/Player_Male", Vec3(float(room.Me()) * 2.0f, 0, 0), kIdentity); });
    ASSERT_TRUE(room.Until([] { return AvatarPlayer::GetNumPlayers() == 2; }));
    room.On(0, [] { AvatarPlayer::GetLocalAvatar()->SendSpawnPosition(0, kZero, kIdentity); });
    // Waiting for the index shows that the spawn call has arrived; one that came later could move
    // the root in the middle of the checks.
    ASSERT_TRUE(room.Until([] { return AvatarPlayer::FindByActorID(1)->SpawnIndex() == 0; }));
    room.Run(0.5f);
    room.On(1, [&](Stage& stage) {
        const Ref<AvatarPlayer> remote = AvatarPlayer::FindByActorID(1);
        ASSERT_TRUE(remote && remote->Body());
        AvatarBody& body = *remote->Body();
        const Ref<Object> model = body.currentModel();
        ASSERT_TRUE(model && body.ik && body.cameraRigProxy);
        // The legs carry the model a metre away, and a little up.
        const Vec3 root = remote->Position();
        model->SetPosition(model->Position() + Vec3(1.0f, 0.25f, 0.0f));
        // These places are recorded after the push and before the step. The root is about to move
        // a metre and would carry along what hangs from it, so anything that is not put back comes
        // out a metre off, against a tolerance of 0.05.
        const Vec3 modelAt = model->Position();
        const Vec3 proxyAt = body.cameraRigProxy->Position();
        const Vec3 headAt = body.ik->spine.headTarget->Position();
        stage.Step();
        EXPECT_THAT(remote->Position(), IsNear(root + Vec3(1.0f, 0.0f, 0.0f), 0.05f)) << "along the ground only";
        EXPECT_THAT(model->Position(), IsNear(modelAt, 0.05f));
        EXPECT_THAT(body.cameraRigProxy->Position(), IsNear(proxyAt, 0.05f));
        EXPECT_THAT(body.ik->spine.headTarget->Position(), IsNear(headAt, 0.05f));

        // A dead body's model falls apart from the root, which goes under it; the model stays where it fell.
        model->SetParent(nullptr);
        // With no parent, the model is no longer carried by the root, so a correction like the one
        // above would now shift it. Several frames are checked because such a shift would add up.
        model->SetPosition(model->Position() + Vec3(0.0f, 0.0f, 1.0f));
        const Vec3 fallenAt = model->Position();
        for (int frame = 0; frame < 3; ++frame) {
            stage.Step();
            EXPECT_THAT(model->Position(), IsNear(fallenAt, 0.05f)) << frame;
            EXPECT_THAT(Flattened(remote->Position()), IsNear(Flattened(fallenAt), 0.05f)) << frame;
        }
    });
}

/// Two clients, each with a player; the first player's developer turns on "invulnerable", and the second client hits
/// both players.
TEST(RemotePlayers, TheInvulnerableSwitchKeepsTheLocalPlayerFromHarmOnEveryClient) {
    Room room(2);
    room.Each([&](Stage& stage) { AddHands(stage); });
    room.Join();
    room.Each([&] { Network::Instantiate("Player/Player_Male", Vec3(float(room.Me()) * 2.0f, 0, 0), kIdentity); });
    ASSERT_TRUE(room.Until([] { return AvatarPlayer::GetNumPlayers() == 2; }));
    // Client 1 strikes its copy of the first player and its own player. The result is indexed by
    // client and then by player, so health[1][0] is the first player's health as client 1 shows
    // it.
    const auto hitBoth = [&] {
        room.On(1, [] {
            for (const int actor : {1, 2}) {
                DamageParams hit(nullptr, WeaponType::Hellfire, 30.0f, kZero, kZero);
                AvatarPlayer::FindByActorID(actor)->OnDamaged(hit);
            }
        });
        room.Run(0.3f);
        return room.Each([] {
            return std::vector<float>{AvatarPlayer::FindByActorID(1)->health, AvatarPlayer::FindByActorID(2)->health};
        });
    };

    // The switch is set on client 0 alone, and the other client has to learn of it over the
    // network in the half second that follows.
    room.On(0, [] { AvatarPlayer::cmdInvulnerable.Set(true); });
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_EQ(AvatarPlayer::FindByActorID(1)->IsInvulnerable(), true) << "on client " << room.Me();
        EXPECT_EQ(AvatarPlayer::FindByActorID(2)->IsInvulnerable(), false) << "the switch is the first's alone";
    });
    std::vector<std::vector<float>> health = hitBoth();
    EXPECT_EQ(health[0][0], 100.0f) << "the first player, at home";
    EXPECT_EQ(health[1][1], 70.0f) << "the second player, at home";

    room.On(0, [] { AvatarPlayer::cmdInvulnerable.Set(false); });
    room.Run(0.5f);
    // The second player has now been hit twice, so this round looks at the first player alone.
    health = hitBoth();
    EXPECT_EQ(health[0][0], 70.0f) << "switched off, a hit on its copy reaches the first player";
    EXPECT_EQ(health[1][0], 70.0f) << "and the copy shows its health again";
    room.ExpectAllWell();
}

TEST(RemotePlayers, HeightIsMeasuredFromTheBodysEyesAndABodilessPlayerGivesNoSample) {
    Room room(2);
    room.Each([&](Stage& stage) {
        AddHands(stage);
        // Both clients need the template, because the one that does not spawn the player still has
        // to build its copy.
        stage.DefineTemplate("Bodiless", R"({"NetView": {}, "AvatarPlayer": {"handModelType": "Outlaw"}})");
    });
    room.Join();
    room.On(0, [] { Network::Instantiate("Player/Player_Male", kZero, kIdentity); });
    room.On(1, [] { Network::Instantiate("Bodiless", kZero, kIdentity); });
    ASSERT_TRUE(room.Until([] { return AvatarPlayer::GetNumPlayers() == 2; }));
    room.Run(0.3f);
    room.On(1, [] {
        AvatarPlayer& remote = *AvatarPlayer::FindByActorID(1);
        ASSERT_TRUE(remote.Body() && remote.Body()->centerEyeProxy);
        Object& eyes = *remote.Body()->centerEyeProxy;
        // Sorted and cut to 2.0, the samples are 1.6, 1.7, 1.8 and 2.0, and the middle two give
        // (1.7 + 1.8) / 2 = 1.75. The order matters: dropping the first and last sample taken
        // would give 1.8 instead.
        for (float height : {1.8f, 1.6f, 2.5f, 1.7f}) {
            // No step runs between placing the eyes and sampling them, so nothing can move the
            // proxy from the height under test.
            eyes.SetPosition(remote.Position() + Vec3(0.0f, height, 0.0f));
            remote.SampleAvatarHeight(1.0f, 2.0f);
        }
        remote.CalculateAvatarHeight(true, false);
        EXPECT_NEAR(remote.CalculatedAvatarHeight(), 1.75f, 1e-4f)
            << "1.6, 1.7, 1.8 and 2.5 held to 2.0, less the extremes";
    });
    // The height stays 0, which shows that the sample is skipped and not raised to the lower bound
    // of 1.0.
    room.On(0, [] {
        AvatarPlayer& bodiless = *AvatarPlayer::FindByActorID(2);
        ASSERT_FALSE(bodiless.Body());
        bodiless.SampleAvatarHeight(1.0f, 2.0f);
        bodiless.CalculateAvatarHeight(false, false);
        EXPECT_EQ(bodiless.CalculatedAvatarHeight(), 0.0f) << "no eyes, no sample";
    });
}

}  // namespace
}  // namespace qh
