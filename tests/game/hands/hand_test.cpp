/*
 * Puts the hands through grabbing, throwing, holstering, flicking, posing, pointing and buzzing,
 * and reads the outcome from the hands, the items and the queues of haptic samples. Hands supplies
 * a stage with both hands and a bare avatar, and Player writes the controller state that the hands
 * read as the stage steps. The BareHands tests set up less than that, to see what happens when
 * parts are absent. DeskHands replaces Player's moves with key presses, which DeskSimulator turns
 * into the same controller state at several frame rates.
 */
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/frame.h"
#include "engine/xr/desk_simulator.h"
#include "engine/xr/haptics.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/core/pools/scene_pool.h"
#include "game/hands/haptics_manager.h"
#include "game/hands/pointers/laser_pointer.h"
#include "game/presentation/camera/camera_tracker.h"
#include "items.h"

namespace qh {
namespace {

using enum Controller;
using namespace testing;
using Change = HandController::HandConfigurationChange;

class Hands : public Test {
protected:
    Hands() {
        AddHands(stage);
        avatar = SpawnBareAvatar(stage);
    }

    /// The different reload gestures that the hand makes from now on, in order.
    std::vector<GestureDir>& WatchFlicks(Controller hand) {
        // One flick may be reported in several frames running, so a repeat of the last direction
        // is left out. Two flicks the same way in a row therefore count as one.
        HandOf(hand).OnReloadGesture.Subscribe(&stage, [this](Hand&, GestureDir dir, float) {
            if (flicks.empty() || flicks.back() != dir) flicks.push_back(dir);
        });
        return flicks;
    }

    static void Configure(bool hands, bool controllers, Change change = Change::Nothing) {
        HandController::ChangeHandConfiguration(hands, controllers, true, change, HandModelChange::SelectedCharacter,
                                                "test");
    }

    Stage stage;
    Player player;
    Ref<AvatarPlayer> avatar;
    std::vector<GestureDir> flicks;
};

TEST_F(Hands, TheGripTakesTheNearestItemInRangeAndTheLeftHandMirrorsIt) {
    Grabbable& far = AddItem(stage, kShelf + kRight * 0.15f);
    Grabbable& near = AddItem(stage);
    // Nothing is within reach yet, so this grip closes on air. It has to be opened again before
    // Take, since a grip that is already closed does not start a grab.
    player.Grip(Right);
    EXPECT_FALSE(HandOf(Right).CurrentItem());

    player.Release(Right);
    Take(player, Right, near);
    ASSERT_EQ(HandOf(Right).CurrentItem(), &near);
    EXPECT_THAT(near.GetObject().LocalPosition(), IsNear({0.01f, 0.02f, 0.03f}));
    EXPECT_EQ(HandOf(Right).GetHandPose(), HandPose::GunGrip);

    // The left hand reaches for the near item, but the right hand has that one, so the grip
    // settles for the far one, 0.15 m away. In the left hand x turns from 0.01 to -0.01, and the
    // roll comes out at -10 degrees.
    Take(player, Left, near);
    ASSERT_EQ(HandOf(Left).CurrentItem(), &far);
    EXPECT_THAT(far.GetObject().LocalPosition(), IsNear({-0.01f, 0.02f, 0.03f}));
    EXPECT_TRUE(Approximately(far.GetObject().LocalRotation(), Euler(0.0f, 0.0f, -10.0f)));
}

TEST_F(Hands, AfterADropTheGripMustOpenBeforeItGrabsAgain) {
    Grabbable& item = AddItem(stage);
    Take(player, Right, item);
    // The grip is still squeezed at this moment. Without the rule the hand would take the item
    // straight back during the next 0.2 s.
    HandOf(Right).DropCurrentItem();
    player.Wait(0.2f);
    EXPECT_FALSE(item.CurrentHand());
    player.Release(Right);
    player.Grip(Right);
    EXPECT_TRUE(item.CurrentHand());
}

TEST_F(Hands, NoGunIsTakenWhileWeaponsAreOffAndNothingByTheDead) {
    Grabbable& gun = AddGun(stage);
    Grabbable& item = AddItem(stage, kShelf + kLeft);
    GameManager::Instance()->EnableWeapons = false;
    // Two separate bars are up now: the switch concerns guns, while death concerns everything.
    avatar->OnDead(kZero, 0, WeaponType::Undefined);
    Take(player, Right, gun);
    Take(player, Left, item);
    EXPECT_FALSE(item.CurrentHand());
    // The grips have stayed closed since they were refused, and the item is taken on the next step
    // without a fresh squeeze. The gun stays where it is, because weapons are still off.
    avatar->OnRespawn(false, false);
    stage.Step();
    EXPECT_TRUE(item.CurrentHand());
    EXPECT_FALSE(gun.CurrentHand());
}

TEST_F(Hands, AThrowLeavesAtTheHandsVelocityUpToTwelveMetresASecond) {
    // With the rig turned by 70 degrees, a mix-up of the rig's axes with the world's would send
    // the item another way.
    HandOf(Right).GetObject().Root().SetRotation(Euler(0.0f, 70.0f, 0.0f));
    // (1, 2, 5) is about 5.5 m/s long and passes unchanged; (0, 0, 20) keeps its direction and is
    // cut to 12.
    const std::pair<Vec3, Vec3> throws[] = {{{1, 2, 5}, {1, 2, 5}}, {{0, 0, 20}, {0, 0, 12}}};
    for (const auto& [swing, flight] : throws) {
        Grabbable& item = AddItem(stage);
        Take(player, Right, item);
        player.Throw(Right, swing);
        EXPECT_FALSE(item.GetObject().Parent());
        EXPECT_THAT(item.itemRB()->Velocity(), IsNear(flight, 0.01f));
        // Clears the shelf, so that the next round grabs the item it has just made.
        item.DestroyItem();
    }
}

TEST_F(Hands, FramesOfNoTimeOrOfMuchTimeKeepTheMotionFinite) {
    player.Throw(Right, {0, 0, 2});
    // A frame of no time moves the hand by nothing and offers no time to divide by; a frame of 0.1
    // s moves it 0.2 m, which is 2 m/s again. The reading must stay at 2 m/s through both.
    for (const float secs : {0.0f, 0.1f}) {
        player.State()[Right].pose.position.z += 2.0f * secs;
        // Steps the frame directly, because the length of the frame is what is being tested.
        Frame::Step(secs);
        EXPECT_THAT(HandOf(Right).GetThrowForce(), IsNear({0, 0, 2}, 0.01f)) << secs;
        EXPECT_THAT(HandOf(Right).Info().avgVel, IsNear({0, 0, 2}, 0.01f)) << secs;
    }
}

TEST_F(Hands, AGunReleasedAtTheHolsterStaysThereAndCanBeDrawn) {
    Grabbable& gun = AddGun(stage);
    Take(player, Left, gun);
    player.ReachToHolster(Left);
    player.Release(Left);
    EXPECT_EQ(gun.PointType(), AttachPointType::LeftHolster);
    EXPECT_FALSE(HandOf(Left).HoldingWeapon());

    player.Rest(Left);
    // Turning the player for 1.5 s moves the holster, and the gun has to come along to be there
    // for the draw.
    player.Face({5, 1.7f, -1});
    player.Wait(1.5f);
    EXPECT_EQ(HandController::GetHolsteredWeapon(HandID::Left), &gun);
    player.ReachToHolster(Left);
    // Checked before the grip closes: the gun is within 6 cm of the reaching hand.
    EXPECT_THAT(gun.Position(), IsNear(HandOf(Left).Position(), 0.06f));
    player.Grip(Left);
    EXPECT_EQ(HandOf(Left).CurrentWeapon(), &gun);
    EXPECT_FALSE(HandController::GetHolsteredWeapon(HandID::Left));
}

TEST_F(Hands, AHolstersOuterShellIsForDrawingOnly) {
    player.ReachToHolster(Right);
    const Vec3 middle = HandOf(Right).Position();
    // Distances from the middle of the holster: at 9 cm a gun may be put in, at 12 cm it may only
    // be drawn, and at 14 cm the hand is outside.
    const std::pair<float, HandBounds> places[] = {
        {0.09f, HandBounds::Holstering}, {0.12f, HandBounds::NearHolster}, {0.14f, HandBounds::None}};
    for (const auto& [metres, bounds] : places) {
        player.Reach(Right, middle + kRight * metres);
        EXPECT_EQ(HandOf(Right).GetHandBounds(), bounds) << metres;
    }
}

TEST_F(Hands, TheHolstersLagTheHeadByLittleAndStayPutWhenItLooksDown) {
    const Object& belt = HandOf(Right).GetObject().Root().GetComponentInChildren<HolsterParent>()->GetObject();
    player.State().head.rotation = Euler(0.0f, 120.0f, 0.0f);
    stage.Run(0.25f);
    // A quarter of a second into a turn of 120 degrees, the belt may be behind by less than 25.
    EXPECT_LT(Angle(belt.Forward(), Euler(0.0f, 120.0f, 0.0f) * kForward), 25.0f);
    // Looking straight down leaves the view with no horizontal direction to follow, so the belt
    // must keep the heading it had.
    player.State().head.rotation = Euler(90.0f, 120.0f, 0.0f);
    stage.Run(2.0f);
    EXPECT_THAT(belt.Forward(), IsNear(Euler(0.0f, 120.0f, 0.0f) * kForward, 0.01f));
}

TEST_F(Hands, WithoutPositionTrackingTheHolstersHangBelowTheRigAndTurnWithTheHead) {
    const HolsterParent& belt = *HandOf(Right).GetObject().Root().GetComponentInChildren<HolsterParent>();
    Headset::Settings().usePositionTracking = false;
    player.State().head.rotation = Euler(0.0f, 90.0f, 0.0f);
    stage.Run(0.5f);
    // Only the level part of the view counts for the belt, brought back to unit length so that it
    // can be scaled in metres below.
    const Vec3 heading = Normalized(Flattened(CameraTracker::forward()));
    EXPECT_THAT(belt.Forward(), IsNear(heading, 0.01f));
    const Object& rig = *belt.GetObject().Parent();
    // The belt hangs at its mobile offset from the rig and 2 cm behind that, measured against the
    // heading.
    EXPECT_THAT(belt.Position(), IsNear(rig.TransformPoint(belt.mobilePositionOffset) - 0.02f * heading, 0.005f));
}

TEST_F(Hands, EachFlickIsItsOwnGestureAndNoOtherMoveIsAny) {
    WatchFlicks(Right);
    // Reaching, resting and aiming move and turn the hand as in ordinary play, and none of it may
    // be recorded.
    player.ReachToHolster(Right);
    player.Rest(Right);
    player.Aim(Right, {-3, 3, 2});
    EXPECT_THAT(flicks, IsEmpty());
    using enum FlickDirection;
    // From here on Left and Right are flick directions and hide the names from Controller, so the
    // hand has to be written out in full.
    for (const FlickDirection direction : {Left, Right, Down, Up}) player.Flick(Controller::Right, direction);
    EXPECT_THAT(flicks, ElementsAre(GestureDir::ReloadLeft, GestureDir::ReloadRight, GestureDir::ReloadDown,
                                    GestureDir::ReloadUp));

    flicks.clear();
    // A flick by a dead player counts for nothing. The reach that follows moves the hand away
    // before the respawn and the next one moves it back after, and neither may be read as a flick
    // when the hand comes to life again.
    AvatarBase::OnPlayerDied.Raise(avatar, kZero);
    player.Flick(Controller::Right, Left);
    player.Reach(Controller::Right, kShelf + kLeft);
    AvatarBase::OnPlayerRespawned.Raise(avatar, true);
    player.Reach(Controller::Right, kShelf);
    EXPECT_THAT(flicks, IsEmpty());
}

TEST_F(Hands, AnEmptyHandsFingersChooseItsPose) {
    struct Case {
        float grip, trigger;
        bool indexUp, thumbUp;
        HandPose pose;
    };
    using enum HandPose;
    ControllerState& state = player.State()[Right];
    // A grip of 0.3 makes no fist: with the thumb up, the index finger then decides between
    // ThumbsUp and Open. With the grip at 0 and the trigger pulled, the thumb decides between
    // OKSign and HangLoose.
    for (const Case& c : {Case{1, 0, false, false, ClosedFist},
                          {1, 0, true, false, PointingFist},
                          {1, 0, true, true, PointingThumbsUp},
                          {0.3f, 0, false, true, ThumbsUp},
                          {0, 1, false, false, OKSign},
                          {0, 1, false, true, HangLoose},
                          {0.3f, 0, true, true, Open}}) {
        state.grip = c.grip;
        state.trigger = c.trigger;
        // A raised finger is one that does not touch its control, so both flags go in negated.
        state.touches.Set(Touch::Trigger, !c.indexUp);
        state.touches.Set(Touch::Stick, !c.thumbUp);
        stage.Step();
        EXPECT_EQ(HandOf(Right).GetHandPose(), c.pose) << EnumName(c.pose);
    }
}

TEST_F(Hands, APointingFingerEndsWhereTheDeskPokes) {
    for (const Controller hand : {Left, Right}) {
        // A finger off the trigger points, and half a second gives the model time to get there.
        // The tip is measured in the anchor's own space, so the same 10 cm straight ahead holds
        // for both hands, to within 8 mm.
        player.State()[hand].touches.Set(Touch::Trigger, false);
        player.Wait(0.5f);
        const Object& anchor = HandOf(hand).GetObject();
        EXPECT_THAT(anchor.InverseTransformPoint(anchor.FindDescendant("FingerTip")->Position()),
                    IsNear(kForward * 0.1f, 0.008f));
    }
}

TEST_F(Hands, ALockedModelSlidesAndTurnsOnlyOnItsFreeAxis) {
    Hand& hand = HandOf(Right);
    Object& rail = stage.Add(R"({"position": [0, 1.2, 0.5]})");
    // The offsets are picked by hand. The right one lifts the model from 1.2 to 1.21; the left
    // one, a metre along each axis, would be plain to see if it were applied.
    const HandOffset offsets[] = {{.handID = HandID::Right, .value = {0, 0.01f, 0}},
                                  {.handID = HandID::Left, .value = kOne}};
    // Locking the position in Y and Z leaves X free, so the model takes the hand's x of 0.3 and
    // keeps the rail's height and depth. Locking the rotation in X and Z leaves the turn about Y.
    const PoseLocks locks{PoseLock::LockedInYZ, PoseLock::LockedInXZ, true, true};
    hand.LockPoseableHand(rail, rail, locks, offsets, nullptr);
    player.Reach(Right, {0.3f, 1.5f, 0.2f});
    player.Aim(Right, {1.3f, 2.0f, 1.2f});
    EXPECT_THAT(hand.handModelHandle->Position(), IsNear({0.3f, 1.21f, 0.5f}));
    // The hand points along (1, 0.5, 1), and without its pitch that becomes (1, 0, 1).
    EXPECT_THAT(hand.GetHandModel()->Forward(), IsNear(Normalized(Vec3(1, 0, 1))));

    hand.UnlockPoseableHand();
    player.Rest(Right);
    EXPECT_THAT(hand.GetHandModel()->Position(), IsNear(hand.Position()));
}

TEST_F(Hands, HiddenHandsCountUntilTheyHaveFadedAndARestoreWorksOnce) {
    Configure(true, false);
    const Ref<Renderer> glove = HandOf(Right).GetHandModel()->GetComponentInChildren<Renderer>();
    EXPECT_EQ(glove->Name(), "Outlaw");
    // Stores the state with hands shown and controllers hidden, before the next call reverses it.
    HandController::StoreHandConfiguration();
    Configure(false, true);
    // Half way through the fade the gloves are half transparent and the hands still count; 0.2 s
    // later the fade is over and the glove is switched off.
    stage.Run(0.125f);
    EXPECT_TRUE(HandController::ReadyToInteractWithWorld());
    EXPECT_NEAR(glove->SharedMaterial()->GetFloat("_TransparencyOverall"), 0.5f, 0.1f);
    stage.Run(0.2f);
    EXPECT_FALSE(HandController::ReadyToInteractWithWorld() || glove->GetObject().IsActive());
    EXPECT_TRUE(HandController::RightController()->IsActive());

    HandController::RestoreHandConfiguration("first");
    // The first restore uses up what was stored. This one finds nothing and so leaves even the
    // last reason alone.
    HandController::RestoreHandConfiguration("second");
    EXPECT_EQ(HandController::GetLastChangeReason(), "first");
    EXPECT_TRUE(glove->GetObject().IsActive());
    EXPECT_FALSE(HandController::RightController()->IsActive());
}

TEST_F(Hands, AChangeOfConfigurationDropsHolstersOrDestroys) {
    // Kept as a Ref because the gun is destroyed during the test, and a Ref can still be asked
    // whether its object exists.
    const Ref<Grabbable> gun = AddGun(stage);
    Grabbable& bottle = AddItem(stage, kShelf + kLeft);
    Take(player, Right, *gun);
    Take(player, Left, bottle);
    // DropItems empties the hand that holds the bottle but leaves the gun in the other.
    Configure(true, false, Change::DropItems);
    EXPECT_TRUE(gun->CurrentHand());
    EXPECT_FALSE(bottle.CurrentHand());

    Configure(true, false, Change::HolsterAndReload);
    EXPECT_EQ(gun->PointType(), AttachPointType::RightHolster);
    EXPECT_FALSE(HandController::HoldingWeapons());
    EXPECT_FALSE(HandController::GiveItem(bottle.GetObject(), HandID::Right));

    Configure(true, false, Change::DestroyItems);
    // The reference is tested after a step, by when the destruction has taken effect.
    stage.Step();
    EXPECT_FALSE(gun);
}

TEST_F(Hands, TheDominantHandGetsThePointerUntilTheOtherPullsItsTrigger) {
    const auto beams = [] {
        return std::pair(HandController::LeftLaserPointer()->enableBeam,
                         HandController::RightLaserPointer()->enableBeam);
    };
    ASSERT_EQ(HandController::ActiveLaserPointer(), HandID::Undefined);
    Configure(false, true);
    // The trigger is already down when the pointers come on, and as long as it is held neither
    // beam shows. Letting go gives the beam to the right hand, and it takes a fresh pull to move
    // it to the left.
    player.State()[Left].trigger = 1.0f;
    stage.Step();
    EXPECT_EQ(beams(), std::pair(false, false));
    player.State()[Left].trigger = 0.0f;
    stage.Step();
    EXPECT_EQ(beams(), std::pair(false, true));
    player.Pull(Left);
    EXPECT_EQ(beams(), std::pair(true, false));
    EXPECT_EQ(HandController::ActiveLaserPointer(), HandID::Left);
}

TEST_F(Hands, AnItemWithoutAPoseAndALockWithoutAHandleDoNoHarm) {
    Grabbable& item = AddItem(stage, kShelf, R"("Grabbable": {"handPose": "Undefined"})");
    Take(player, Right, item);
    EXPECT_EQ(HandOf(Right).GetHandPose(), HandPose::Undefined);

    const PoseLocks locks{PoseLock::LockedInYZ, PoseLock::LockedInXZ, true, true};
    Object& rail = stage.Add("{}");
    Object& knob = stage.Add("{}");
    HandOf(Left).LockPoseableHand(rail, nullptr, locks, {}, nullptr);
    // This handle is destroyed while the hand is locked to it, and three frames then run without
    // it. The unlock must still bring the model back to the hand.
    HandOf(Left).LockPoseableHand(rail, knob, locks, {}, nullptr);
    Destroy(knob);
    stage.Step(3);
    HandOf(Left).UnlockPoseableHand();
    EXPECT_THAT(HandOf(Left).GetHandModel()->Position(), IsNear(HandOf(Left).Position()));
}

// Only a right hand exists here, so each static call on HandController meets something that is
// absent and must return an empty answer or do nothing.
TEST(BareHands, ARigWithOneHandAndNoModelsHolstersOrPointersStillAnswers) {
    Stage stage;
    stage.Add(R"({"HandController": {"menuModeEnabled": true}, "children": [
        {"name": "RightHandAnchor", "Hand": {"hand": "Right"}}]})");
    Player player;
    // Gripping and releasing after each change also takes the hand through its own steps with
    // nothing to hold.
    for (const Change change : {Change::HolsterAndReload, Change::DropItems, Change::DestroyItems}) {
        HandController::ChangeHandConfiguration(true, true, false, change, HandModelChange::Skeleton, "test");
        player.Grip(Right);
        player.Release(Right);
    }
    HandController::EnableTeleport(true);
    HandController::SetLaserPointerLayer(true);
    HandController::AutoReloadWeapons();
    EXPECT_FALSE(HandController::InitHandModels(HandModel::Outlaw));
    EXPECT_FALSE(HandController::HasWeaponsInHandsOrHolsters());
    EXPECT_FALSE(HandController::GetWeaponMuzzleOrHandTransform(true).hand);
    EXPECT_EQ(HandController::ActiveLaserPointer(), HandID::Undefined);
}

TEST_F(Hands, APressIsReportedOnceAndTheLeftHandWinsAtPointing) {
    player.State()[Right].buttons.Set(Button::One, true);
    stage.Step();
    // Button One on the right controller is A and not X. Asking about a press uses it up, so the
    // second question in the same frame gets false.
    EXPECT_FALSE(HandController::ButtonXDown());
    EXPECT_TRUE(HandController::ButtonADown());
    EXPECT_FALSE(HandController::ButtonADown());

    Collider& wall = stage.Add<Collider>(R"({"position": [0, 1.5, 3], "BoxCollider": {"size": [2, 2, 2]}})");
    // Both hands point at the wall at this moment, and Either settles on the left.
    EXPECT_EQ(HandController::PointingAt(HandSelect::Either, wall).value().hand, &HandOf(Left));
    // The hit is on the near face: the centre at z 3 less half the depth of 2.
    EXPECT_NEAR(HandController::PointingAt(HandSelect::Right, wall).value().position.z, 2.0f, 1e-3f);
    player.Aim(Left, {-5, 1, 1});
    EXPECT_FALSE(HandController::PointingAt(HandSelect::Left, wall));
}

TEST_F(Hands, ADroppedItemRisesOnceAtRestAndBobsUntilItIsTaken) {
    Grabbable& item = AddItem(stage, kShelf, R"("Grabbable": {"allowDropBobbing": true})");
    Take(player, Right, item);
    player.Release(Right);
    // Read right after the release, before the item has begun to rise.
    const float rest = item.Position().y;
    stage.Run(3.05f);
    // The item hangs 0.75 m above its resting height here and 0.6 m above it 2 s later, so it is
    // still moving and has not just been lifted.
    EXPECT_NEAR(item.Position().y, rest + 0.75f, 0.01f);
    stage.Run(2.0f);
    EXPECT_NEAR(item.Position().y, rest + 0.6f, 0.01f);
    Take(player, Right, item);
    stage.Run(1.0f);
    // If the bobbing went on after the grab, it would pull the item away from the hand.
    EXPECT_THAT(item.Position(), IsNear(HandOf(Right).Position(), 0.04f));
}

TEST_F(Hands, APooledItemCanBeGrabbedOnlyWhileItIsHandedOut) {
    stage.DefineTemplate("Mug", R"({"Grabbable": {}, "NetView": {}})");
    // With a cache of one, both rounds get the same object, so anything left over from its first
    // life would show in the second.
    ScenePool& pool =
        stage.Add<ScenePool>(R"({"ScenePool": {"objectCaches": [{"template": "@Mug", "cacheSize": 1}]}})");
    for (int life = 0; life < 2; ++life) {
        // The mug already exists in the pool, but until it is handed out it must not be listed
        // among the items.
        EXPECT_TRUE(Grabbable::AllItems.IsEmpty());
        Grabbable& mug = *Network::Instantiate("Mug", kShelf, kIdentity)->GetComponent<Grabbable>();
        EXPECT_TRUE(mug.IsScenePoolObject());
        Take(player, Right, mug);
        ASSERT_EQ(HandOf(Right).CurrentItem(), &mug);
        // The mug goes back to the pool while the hand is still closed around it; the hand opens
        // afterwards and must not bring it out again.
        Grabbable::DestroyAll();
        player.Release(Right);
        stage.Run(0.3f);
        EXPECT_TRUE(pool.IsReleased(mug.GetObject()));
    }
}

TEST_F(Hands, APooledGunDestroyedInTheHandFreesItAndComesBackLoose) {
    stage.DefineTemplate("Pistol", R"({"Weapon": {}, "NetView": {}, "children": [
        {"name": "muzzle", "AttachPoint": {"pointType": "Muzzle"}}]})");
    stage.Add(R"({"ScenePool": {"objectCaches": [{"template": "@Pistol", "cacheSize": 1}]}})");
    // Each round takes the gun out of a closed hand by one of these calls. DestroyItem comes again
    // at the end to show that the gun also returns in order after a ReleaseItem. With one gun in
    // the cache, IsGrabbable fails if an earlier round left it marked as held.
    for (const auto remove : {&Grabbable::DestroyItem, &Grabbable::ReleaseItem, &Grabbable::DestroyItem}) {
        Grabbable& gun = *Network::Instantiate("Pistol", kShelf, kIdentity)->GetComponent<Grabbable>();
        ASSERT_TRUE(gun.IsGrabbable());
        Take(player, Right, gun);
        ASSERT_EQ(HandOf(Right).CurrentItem(), &gun);
        (gun.*remove)();
        player.Release(Right);
        EXPECT_FALSE(HandOf(Right).CurrentItem());
    }
}

TEST_F(Hands, AHighFiveNeedsAnotherPlayersHandAndRepeatsOnlyAfterAWhile) {
    // The queue is emptied just before the check, so a pulse found after it can only come from
    // that check.
    const auto claps = [&](float afterSecs) {
        stage.Run(afterSecs);
        Haptics::Clear(Right);
        HandOf(Right).CheckHighFives();
        return !Haptics::Pending(Right).empty();
    };
    stage.Add(R"({"FXManager": {}})");
    const Ref<AttachPoint> own = avatar->FindAttachPoint(AttachPointType::RightHandAnchor);
    player.Reach(Right, own->Position());
    // The hand lies exactly on an anchor here, but it is the avatar's own, which does not count.
    EXPECT_FALSE(claps(1.0f));
    // A hand anchor outside the avatar, laid on the same spot, stands for another player's hand.
    stage.Add(R"({"AttachPoint": {"pointType": "LeftHandAnchor"}})").SetPosition(own->Position());
    EXPECT_TRUE(claps(0.0f));
    EXPECT_FALSE(claps(1.0f));
    // 1.6 s have passed since the clap and this check still gives nothing, yet the next one claps
    // with no time in between. The first check after the pause only ends it.
    EXPECT_FALSE(claps(0.6f));
    EXPECT_TRUE(claps(0.0f));
}

TEST_F(Hands, NamedHapticsWaitOutAProceduralBuzz) {
    HapticsManager::PlayHaptics("Default_Shoot", Left);
    // The spelling with capitals finds the same effect as the one in small letters further down;
    // the last comparison shows that the samples are equal.
    EXPECT_THAT(Haptics::Pending(Left), testing::Contains(Gt(200)));
    EXPECT_THAT(Haptics::Pending(Right), IsEmpty());

    HapticsManager::StartProceduralHaptics(Right, false);
    HapticsManager::UpdateHaptics(Right, 0.01f);
    const HapticSamples burst = Haptics::Pending(Right);
    EXPECT_THAT(burst, AllOf(SizeIs(11), testing::Contains(Gt(0))));
    HapticsManager::UpdateHaptics(Right, 0.0103f);
    // While the buzz is on, the named effect is turned away and not saved for later, so the queue
    // still equals the first burst. After StopHaptics the same call goes through.
    HapticsManager::PlayHaptics("default_shoot", Right);
    EXPECT_EQ(Haptics::Pending(Right), burst);

    HapticsManager::StopHaptics(Right);
    HapticsManager::PlayHaptics("default_shoot", Right);
    EXPECT_EQ(Haptics::Pending(Right), Haptics::Pending(Left));
}

TEST(BareHands, HapticsAreGivenUpAfterTheThirdTryWithoutBothControllers) {
    Stage stage;
    Player player;
    player.State()[Left].connected = false;
    stage.Step();
    stage.Add(R"({"HapticsManager": {}})");
    stage.Run(10.5f);
    // After 10.5 s the tries are used up, so the left controller comes too late. Neither 6 s more
    // nor a second manager starts the haptics again.
    player.State()[Left].connected = true;
    stage.Run(6.0f);
    stage.Add(R"({"HapticsManager": {}})");
    HapticsManager::UpdateHaptics(Right, 0.01f);
    EXPECT_THAT(Haptics::Pending(Right), IsEmpty());
}

TEST(BareHands, HapticsStartAtTheNextTryOnceBothControllersAreThere) {
    Stage stage;
    Player player;
    player.State()[Left].connected = false;
    stage.Step();
    stage.Add(R"({"HapticsManager": {}})");
    stage.Run(6.0f);
    // The left controller appears at 6 s, with a try still to come. The total of 10.5 s is the
    // same as in the test above, so the moment of connection makes the difference.
    player.State()[Left].connected = true;
    stage.Run(4.5f);
    HapticsManager::UpdateHaptics(Right, 0.01f);
    EXPECT_THAT(Haptics::Pending(Right), Not(IsEmpty()));
}

TEST_F(Hands, TheRigStandsOnFloorsAndPassesThroughItems) {
    // Each call moves on by 10 m, so that every ball has a floor to itself; the lambda is mutable
    // to keep x between calls. A ball starts at 1.1 m, and one second is time enough to fall well
    // below 0 if the floor lets it through.
    auto falls = [&, x = 0](std::string_view layer, std::string_view floor) mutable {
        x += 10;
        stage.Add(fmt::format(R"({{"position": [{}, 0, 0], {}}})", x, floor));
        Object& ball = stage.Add(fmt::format(
            R"({{"position": [{}, 1.1, 0], "layer": "{}", "RigidBody": {{}}, "SphereCollider": {{}}}})", x, layer));
        stage.Run(1.0f);
        return ball.Position().y < 0.0f;
    };
    EXPECT_FALSE(falls("CharacterController", R"("layer": "Wood", "BoxCollider": {"walkable": true})"));
    EXPECT_TRUE(falls("CharacterController", R"("layer": "Usable", "BoxCollider": {})"));
    EXPECT_TRUE(falls("Usable", R"("layer": "PlayerClip", "BoxCollider": {})"));
}

/// The keyboard against the real hands, at each of the frame rates that a desk may manage.
class DeskHands : public Hands, public WithParamInterface<float> {
protected:
    // Runs whole frames until the time is reached, so the last one may go slightly past it.
    void Run(float secs) {
        const float delta = 1.0f / GetParam();
        for (float time = 0.0f; time < secs; time += delta) {
            // The simulator works on a copy, so the input kept here changes only through Press,
            // Release and NextFrame. NextFrame comes after the simulator has read the keys of this
            // frame, and the controller state is written before the Frame::Step that uses it.
            DeskInput seen = input;
            simulator.Step(seen, range, delta, player.State());
            input.NextFrame();
            Frame::Step(delta);
        }
    }
    // Press and release fall in the same frame, so the simulator has to notice a key that is
    // already up again.
    void Tap(KeyCode key, float thenSecs) {
        input.Press(key);
        input.Release(key);
        Run(thenSecs);
    }
    /// Puts the item under the crosshair, and takes it with F and E.
    void Grab(Grabbable& item) {
        range = 0.8f;
        item.GetObject().SetPosition({0.0f, 1.78f, range + 0.05f});
        // F stays down while E is tapped and is let go only after the grab. The range is set back
        // to 10 afterwards, for whatever the test does next.
        input.Press(KeyCode::F);
        Run(0.6f);
        Tap(KeyCode::E, 0.1f);
        input.Release(KeyCode::F);
        range = 10.0f;
        Run(0.6f);
    }

    DeskSimulator simulator;
    DeskInput input;
    float range = 10.0f;
};

// Frames of about 33, 14 and 7 ms, so a result that depended on the length of a frame would differ
// between the runs.
INSTANTIATE_TEST_SUITE_P(FramesASecond, DeskHands, Values(30.0f, 72.0f, 144.0f));

TEST_P(DeskHands, GrabHolsterDrawAndFlick) {
    Grabbable& gun = AddGun(stage);
    WatchFlicks(Right);
    Grab(gun);
    // The same key does both: the first tap puts the gun in the holster and the second draws it.
    Tap(KeyCode::X, 1.2f);
    EXPECT_EQ(gun.PointType(), AttachPointType::RightHolster);
    Tap(KeyCode::X, 1.2f);
    EXPECT_EQ(gun.PointType(), AttachPointType::FirstPersonRightHand);
    // The simulated arm moves to the holster and back in these seconds, and none of that may look
    // like a reload.
    EXPECT_THAT(flicks, IsEmpty());

    Tap(KeyCode::R, 1.2f);
    Tap(KeyCode::V, 1.2f);
    using enum GestureDir;
    EXPECT_THAT(flicks, ElementsAre(ReloadLeft, ReloadRight, ReloadDown, ReloadUp));
}

TEST_P(DeskHands, AThrowFliesAtTheCrosshair) {
    Grabbable& item = AddItem(stage);
    Grab(item);
    Tap(KeyCode::T, 1.0f);
    // The speed is about 10 m/s, under the limit for throws. The small part to the left and
    // upwards carries the item from the hand to the point under the crosshair, which is 10 m away.
    EXPECT_THAT(item.itemRB()->Velocity(), IsNear({-0.2f, 1.4f, 9.9f}, 0.2f));
}

}  // namespace
}  // namespace qh
