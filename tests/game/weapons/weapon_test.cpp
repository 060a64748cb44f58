/*
 * Plays a weapon on a single stage and checks firing, reloading, heat, recoil, holstering and
 * dropping, first with tracked hands and then with keys and a mouse. The base fixture puts a gun
 * on the bench and listens to the static fired and reload events, so shots and steps fill up while
 * a test moves the trigger, stick or grip and lets frames pass. A gun has to be taken in hand
 * before it answers to them. The desk fixture derives from the base one, so its tests read the
 * same counters.
 */
#include "engine/audio/play_counts.h"
#include "engine/physics/physics.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "engine/xr/headset.h"
#include "game/hands/hand_controller.h"
#include "game/weapons/bullets/bullet_grenade.h"
#include "range.h"
#include "support/desk.h"

namespace qh {
namespace {

using enum Controller;
using namespace testing;

class OnTheRange : public Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        gun = GunOnBench();
        // The handlers ignore which weapon they are given, so both records go on when a test puts
        // another gun in place of the first.
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3, Vec3) { ++shots; });
        Weapon::OnWeaponReload.Subscribe(&stage, [this](Weapon&, ReloadStep step) { steps.push_back(step); });
    }
    /// Gives the shots so far.
    int Squeeze(float travel, int frames = 3) {
        // Leaves the trigger where it was put, so a later call starts from that travel, and the
        // count returned is the running total.
        player.State()[Right].trigger = travel;
        stage.Step(frames);
        return shots;
    }
    float AngleOf(std::string_view part, int axis) {
        // Brings the angle into the signed half-turn range, so that an Euler angle read as 341.1
        // becomes -18.9.
        return DeltaAngle(0.0f, EulerAngles(gun->GetObject().Find(part)->LocalRotation())[axis]);
    }
    /// Of the gun with a changed template, in place of the first one.
    void TakeVariant(std::string_view fields) {
        gun->GetObject().SetActive(false);
        // In the format string doubled braces stand for single ones, so fields land inside the
        // Weapon object and override the template's values.
        gun = stage.Add<Weapon>(fmt::format(
            R"({{"template": "Weapons/SixShooter", "position": [0.2, 1.1, 0.5], "Weapon": {{{}}}}})", fields));
        stage.Run(0.5f);
        TakeUp(player, *gun);
    }

    Stage stage;
    Player player;
    Ref<Weapon> gun;
    int shots = 0;
    std::vector<ReloadStep> steps;
};

TEST_F(OnTheRange, TheTriggerFiresOnceAndRearmsAtItsThresholds) {
    TakeUp(player, *gun);
    EXPECT_EQ(Squeeze(0.69f, 12), 0);
    EXPECT_NEAR(AngleOf("body/trigger", 0), 13.8f, 0.1f);
    EXPECT_NEAR(AngleOf("body/hammer", 0), -18.9f, 0.1f);
    EXPECT_NEAR(AngleOf("body/ejector/chamber", 2), 60.0f, 0.1f);
    EXPECT_TRUE(IsHeard("guns/hammer_click"));

    // Firing takes 0.7 of travel and re-arming a return to 0.3: after the first shot 0.31 is not
    // low enough, so the next 1.0 leaves the count at 1, and only after 0.3 does it reach 2.
    for (const auto [travel, fired] : {std::pair{0.7f, 1}, {1.0f, 1}, {0.31f, 1}, {1.0f, 1}, {0.3f, 1}, {1.0f, 2}}) {
        EXPECT_EQ(Squeeze(travel), fired) << travel;
    }
    EXPECT_NEAR(AngleOf("body/hammer", 0), 25.5f, 0.1f);
    EXPECT_NEAR(AngleOf("body/ejector/chamber", 2), 120.0f, 0.1f);
    EXPECT_EQ(gun->bullets, 4);
}

TEST_F(OnTheRange, ACockedHammerMakesAHairTriggerUntilItIsEasedDown) {
    TakeUp(player, *gun);
    player.PushStick(Right, {0, -1}, 0.1f);
    EXPECT_NEAR(AngleOf("body/hammer", 0), -20.0f, 0.1f);
    EXPECT_EQ(Squeeze(0.02f), 1);
    Squeeze(0.2f);
    EXPECT_EQ(Squeeze(1.0f), 1) << "it re-arms only when it is let go altogether";
    Squeeze(0.0f);

    player.PushStick(Right, {0, -1}, 0.1f);
    player.PushStick(Right, {0, 1}, 0.2f);
    EXPECT_NEAR(AngleOf("body/hammer", 0), 25.5f, 0.1f);
    // Eased down, the hammer no longer lightens the pull, so 0.5 stays under the usual 0.7 and the
    // count stays at 1.
    EXPECT_EQ(Squeeze(0.5f), 1);
}

TEST_F(OnTheRange, AnAutomaticGunKeepsItsRateRefillsAndOverheats) {
    TakeVariant(R"("automaticFire": true, "roundsPerMinute": 600, "autoReload": true, "canOverheat": true)");
    const Material& chamber =
        *gun->GetObject().Find("body/ejector/chamber")->GetComponent<Renderer>()->SharedMaterial();
    EXPECT_EQ(Squeeze(1.0f, 2), 2) << "the first follow-up waits for no timer";
    EXPECT_EQ(chamber.GetFloat("_EmissionAddIntensity"), 0.5f);
    EXPECT_FALSE(gun->IsOverheated());
    // Ten shots from a gun that holds 6 need a refill on the way, which autoReload gives with no
    // flick.
    EXPECT_EQ(Squeeze(1.0f, 64), 10);
    EXPECT_TRUE(gun->IsOverheated());

    gun->GetObject().SetActive(false);
    gun->GetObject().SetActive(true);
    EXPECT_FALSE(gun->IsOverheated());
    EXPECT_EQ(gun->bullets, 6);
}

TEST_F(OnTheRange, TheThrowerOnTheBenchHissesAsItOverheats) {
    gun = GunOnBench("Thrower");
    TakeUp(player, *gun);
    const auto hisses = [] {
        // A name that is not found counts as 0. A count, unlike IsHeard, can show that the hiss
        // came once and not twice.
        const auto found = Sounds::PlayCounts().find("long_guns/overheat_hiss");
        return found == Sounds::PlayCounts().end() ? 0 : found->second;
    };
    for (int shot = 0; shot < 11; ++shot) player.Pull(Right, 0.3f);
    EXPECT_FALSE(gun->IsOverheated());
    EXPECT_EQ(hisses(), 0);
    player.Pull(Right, 0.3f);
    EXPECT_TRUE(gun->IsOverheated());
    EXPECT_EQ(hisses(), 1);
}

TEST_F(OnTheRange, AFencedHandClicksAndTurnsTheChamber) {
    TakeUp(player, *gun);
    HandController::SetFenceTriggerDryFire(false, true);
    player.Pull(Right);
    EXPECT_EQ(gun->bullets, 6);
    EXPECT_TRUE(IsHeard("guns/six_shooter_altdryfire"));
    EXPECT_NEAR(AngleOf("body/ejector/chamber", 2), 60.0f, 0.1f);
}

TEST_F(OnTheRange, RecoilKicksTheHandAndPasses) {
    TakeUp(player, *gun);
    const Vec3 muzzle = gun->MuzzlePosition();
    Squeeze(1.0f);
    EXPECT_GT(gun->MuzzlePosition().y, muzzle.y + 0.02f);
    EXPECT_FALSE(Headset::Settings().lateControllerUpdate);
    // The trigger stays down, but the gun fires once a pull, so no second kick disturbs the way
    // back to the old muzzle position. The late controller update is off during the kick and on
    // again after it.
    stage.Run(0.3f);
    EXPECT_THAT(gun->MuzzlePosition(), IsNear(muzzle));
    EXPECT_TRUE(Headset::Settings().lateControllerUpdate);
}

TEST_F(OnTheRange, TheLeftHandMirrorsTheGunAndItsFlicks) {
    // With one-gesture reloads the chamber would close by itself; without them it stays Closable
    // until the holster closes it below.
    GameManager::Instance()->enableOneGestureReloads = false;
    TakeUp(player, *gun, Left);
    EXPECT_EQ(gun->GetObject().LocalScale().x, -1.0f);
    player.Flick(Left, FlickDirection::Left);
    EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed);
    player.Flick(Left, FlickDirection::Right);
    EXPECT_TRUE(stage.RunUntil([&] { return gun->GetChamberState() == ChamberState::Closable; }, 1.0f));

    player.Release(Left);
    stage.Run(0.4f);
    EXPECT_EQ(gun->PointType(), AttachPointType::LeftHolster);
    EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed) << "the holster closes it";
    EXPECT_LT(SwingOf(*gun), 0.1f);
}

TEST_F(OnTheRange, ReloadsUseTheSameSixteenCartridges) {
    TakeUp(player, *gun);
    for (int load = 0; load < 4; ++load) {
        for (int shot = 0; shot < 6; ++shot) player.Pull(Right);
        gun->AutoReload(true);
        stage.Run(1.0f);
        EXPECT_EQ(gun->GetObject().Find("body")->GetComponentsInChildren<BulletCasing>().size(), 6u);
    }
    EXPECT_EQ(shots, 24);
    stage.Run(4.0f);
    // Four loads fire 24 rounds, and with the 6 in the gun that would make 30 cartridges if spent
    // ones were not used again. Of the 16 there are, 6 are loaded and 10 wait inactive under the
    // gun.
    EXPECT_EQ(gun->GetComponentsInChildren<BulletCasing>(Inactive::Include).size(), 16u);
    EXPECT_EQ(gun->GetComponentsInChildren<BulletCasing>().size(), 6u);
}

// The spent casings that fall out ring on the ground they land on, each once, however often it bounces.
TEST_F(OnTheRange, SpentCasingsRingOnceWhereTheyLand) {
    TakeUp(player, *gun);
    for (int shot = 0; shot < 6; ++shot) player.Pull(Right);
    const auto rung = [] {
        int times = 0;
        for (const auto& [name, count] : Sounds::PlayCounts()) {
            if (name.starts_with("guns/casing_")) times += count;
        }
        return times;
    };
    EXPECT_EQ(rung(), 0) << "a casing rang in the gun";
    gun->AutoReload(true);
    stage.Run(2.0f);
    EXPECT_GE(rung(), 1) << "no casing rang on the bench or the ground";
    EXPECT_LE(rung(), 6);
}

TEST_F(OnTheRange, InCasualModeAnEmptyGunReloadsItselfAndAFlickDoesNothing) {
    GameManager::SetEnableCasualMode(true);
    TakeUp(player, *gun);
    player.Pull(Right);
    player.Flick(Right, FlickDirection::Left);
    // One round is already spent, so there was something to reload, and the flick still started
    // nothing.
    EXPECT_THAT(steps, IsEmpty());
    for (int shot = 0; shot < 5; ++shot) player.Pull(Right);
    stage.Run(1.5f);
    EXPECT_THAT(steps, ElementsAre(ReloadStep::NeedsReload, ReloadStep::ChamberOut, ReloadStep::ReloadFinshed));
    EXPECT_EQ(gun->bullets, 6);
    EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed);
}

TEST_F(OnTheRange, AGunWithoutItsPartsSkipsWhatNeedsThem) {
    gun->GetObject().SetActive(false);
    // Built without a template, the gun has no muzzle, chamber or hammer, though overheating and
    // hammer fidgeting are switched on and so run into the gaps.
    gun = stage.Add<Weapon>(R"({"position": [0.2, 1.1, 0.5], "layer": "Usable", "NetView": {"ownership": "TakeOver"},
        "RigidBody": {}, "BoxCollider": {"size": [0.1, 0.1, 0.1]},
        "Weapon": {"bulletPrefab": "@Bullets/Bullet", "canOverheat": true, "enableHammerFidgeting": true}})");
    EXPECT_TRUE(stage.log.Contains("Missing AttachPointType.Muzzle"));
    EXPECT_TRUE(stage.log.Contains("chamber slot count != maxBullets 0 vs 6"));
    EXPECT_FALSE(gun->NextBullet());
    stage.Run(0.5f);
    TakeUp(player, *gun);
    player.PushStick(Right, {0, -1}, 0.1f);
    for (int shot = 0; shot < 4; ++shot) player.Pull(Right);
    // The pulls still use up rounds, 6 - 4 = 2, and heat the gun, but no fired event comes.
    EXPECT_EQ(gun->bullets, 2);
    EXPECT_EQ(shots, 0);
    EXPECT_TRUE(gun->IsOverheated());

    gun->AutoReload(true);
    stage.Run(1.0f);
    EXPECT_TRUE(stage.log.Contains("chamber == null | true"));
    EXPECT_EQ(gun->bullets, 6);
    EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed);
}

TEST_F(OnTheRange, AGunDisabledOnItsWayToTheHolsterCanBeGrabbedAgain) {
    TakeUp(player, *gun);
    // Sets the grip directly and steps only two frames, to catch the gun in flight: out of the
    // hand and not yet at the holster.
    player.State()[Right].grip = 0.0f;
    stage.Step(2);
    ASSERT_FALSE(gun->CurrentAttachPoint());
    EXPECT_FALSE(gun->IsGrabbable());
    gun->GetObject().SetActive(false);
    gun->GetObject().SetActive(true);
    EXPECT_TRUE(gun->IsGrabbable());
}

TEST_F(OnTheRange, ARelaxedGripOnAGunThatMayNotDropHangsItUntilTheHandClosesAgain) {
    TakeVariant(R"("allowDropping": false)");
    std::vector<bool> loose;
    Weapon::OnGripChanged.Subscribe(&stage, [&](Weapon&, bool isLoose) { loose.push_back(isLoose); });
    player.State()[Right].grip = 0.0f;
    stage.Step(3);
    EXPECT_TRUE(IsHeard("guns/grip"));
    stage.Run(0.5f);
    EXPECT_THAT(loose, ElementsAre(true));
    EXPECT_TRUE(gun->CurrentHand() && !gun->IsGripped());
    EXPECT_EQ(Squeeze(1.0f), 0) << "a loose gun does not fire";

    // The trigger goes up before the hand closes, so that the last pull is a fresh one and not the
    // held one.
    Squeeze(0.0f);
    player.State()[Right].grip = 1.0f;
    stage.Run(0.5f);
    EXPECT_THAT(loose, ElementsAre(true, false));
    EXPECT_TRUE(gun->IsGripped());
    EXPECT_EQ(Squeeze(1.0f), 1);
}

TEST_F(OnTheRange, ADroppedGunGoesUnlessItIsPickedUpInTime) {
    TakeVariant(R"("allowHolstering": false, "autoDestroySecs": 3)");
    player.Reach(Right, {0.2f, 1.1f, 0.55f});
    player.Release(Right);
    stage.Run(1.0f);
    TakeUp(player, *gun);
    stage.Run(3.0f);
    // Four seconds have passed since the drop, longer than autoDestroySecs, so picking the gun up
    // must have stopped the countdown.
    ASSERT_TRUE(gun->CurrentHand());
    player.Release(Right);
    stage.Run(3.1f);
    // Accepts either ending: the reference has gone null, or the gun is still there but inactive.
    EXPECT_FALSE(gun && gun->GetObject().IsActive());
}

TEST_F(OnTheRange, TheLaserSightFollowsTheStateOfItsGun) {
    gun = GunOnBench("Thrower");
    // Keeps the gun in the hand when the grip opens at the end of the test, so that the beam can
    // be seen to go out on a loose grip.
    gun->allowDropping = false;
    Renderer& beam = *gun->GetObject().Find("LaserSight")->GetComponent<Renderer>();
    const auto color = [&] { return beam.SharedMaterial()->GetColor("_ColorPrimary"); };
    EXPECT_FALSE(beam.IsEnabled());
    TakeUp(player, *gun);
    EXPECT_TRUE(beam.IsEnabled());
    EXPECT_EQ(beam.GetObject().LocalScale().z, 6.0f);

    const Color loaded = color();
    for (int shot = 0; shot < 6; ++shot) player.Pull(Right);
    EXPECT_NE(color(), loaded);
    gun->AutoReload(true);
    stage.Run(0.2f);
    EXPECT_FALSE(beam.IsEnabled());
    stage.Run(1.0f);
    EXPECT_TRUE(beam.IsEnabled());
    EXPECT_EQ(color(), loaded);
    GameManager::OnWeaponsPoweredUp.Raise(true);
    EXPECT_EQ(color(), kRed);

    player.Release(Right);
    stage.Run(0.2f);
    EXPECT_TRUE(gun->CurrentHand());
    EXPECT_FALSE(gun->IsGripped());
    EXPECT_FALSE(beam.IsEnabled());
}

/// The same range, played with keys and a mouse.
class AtADesk : public OnTheRange {
protected:
    void Run(float secs) { desk.Run(secs); }
    void Tap(KeyCode key, float thenSecs) { desk.Tap(key, thenSecs); }
    void LookAt(Vec3 point) { desk.LookAt(point); }
    void Take(const Weapon& from) {
        desk.Grab(from.Position());
        desk.input.Release(KeyCode::F);
        // Turns to the stone wall after the grab, so that later shots and throws go that way and
        // not at the bench.
        LookAt(kStoneWall);
    }

    Desk desk{stage, player};
};

TEST_F(AtADesk, EveryGunOnTheBenchIsInReach) {
    for (const char* name : {"Thrower", "Lobber", "SixShooter"}) {
        const Weapon& next = GunOnBench(name);
        Take(next);
        EXPECT_TRUE(next.CurrentHand()) << name;
        Tap(KeyCode::MouseLeft, 0.3f);
        EXPECT_EQ(next.bullets, 5) << name;
        Tap(KeyCode::T, 1.5f);
    }
}

TEST_F(AtADesk, ClicksFasterThanTheFramesEachFire) {
    Take(*gun);
    // Two in one frame, and then one in each of two frames in a row.
    for (const int clicks : {2, 1, 1}) {
        for (int click = 0; click < clicks; ++click) {
            // Press and release come before the frame runs, so the button is up again by then. The
            // clicks have to be counted, not read off the button's state: 2 + 1 + 1 make 4 shots.
            desk.input.Press(KeyCode::MouseLeft);
            desk.input.Release(KeyCode::MouseLeft);
        }
        Run(Time::kFrameStep / 2.0f);
    }
    Run(0.3f);
    EXPECT_EQ(shots, 4);
}

TEST_F(AtADesk, TheBottleAndTheCanOnTheBenchAreTakenAndThrown) {
    for (const char* name : {"EmptyBottle", "TinCan"}) {
        const Grabbable& item = ItemOnBench(name);
        desk.Grab(item.Position() + kUp * 0.06f);
        desk.input.Release(KeyCode::F);
        LookAt(kStoneWall);
        ASSERT_TRUE(item.CurrentHand()) << name;
        const Vec3 from = item.Position();
        Tap(KeyCode::T, 1.5f);
        EXPECT_FALSE(item.CurrentHand()) << name;
        EXPECT_GT(item.Position().z - from.z, 2.0f) << name;
    }
}

TEST_F(AtADesk, ALobbedGrenadeBouncesAndExplodes) {
    Take(GunOnBench("Lobber"));
    // Aims at the ground 8 metres ahead, where the grenade can bounce, since Take() left the view
    // on the wall.
    LookAt({0.0f, 0.0f, 8.0f});
    Tap(KeyCode::MouseLeft, 1.0f);
    const auto grenades = Scenes::FindAll<BulletGrenade>();
    ASSERT_EQ(grenades.size(), 1u);
    EXPECT_EQ(grenades[0]->State(), BulletState::Bouncing);
    EXPECT_TRUE(stage.RunUntil([] { return IsHeard("impacts/explosion"); }, 3.0f));
    EXPECT_EQ(CountInScene<BulletGrenade>(), 0);
}

TEST_F(AtADesk, AGunIsEmptiedReloadedAndHolstered) {
    Take(*gun);
    for (int click = 0; click < 7; ++click) Tap(KeyCode::MouseLeft, 0.15f);
    EXPECT_EQ(shots, 6);
    EXPECT_TRUE(IsHeard("guns/dry_fire"));

    for (const bool oneGesture : {true, false}) {
        GameManager::Instance()->enableOneGestureReloads = oneGesture;
        // Cleared for each pass, so that the list holds one reload. The one key runs both steps
        // through in either setting.
        steps.clear();
        Tap(KeyCode::R, 2.0f);
        EXPECT_THAT(steps, ElementsAre(ReloadStep::ChamberOut, ReloadStep::ReloadFinshed)) << oneGesture;
        EXPECT_EQ(gun->bullets, 6);
        // Leaves the gun at 5, so that the second pass has a round to refill.
        Tap(KeyCode::MouseLeft, 0.3f);
        EXPECT_EQ(gun->bullets, 5);
    }

    Tap(KeyCode::X, 1.5f);
    EXPECT_EQ(gun->PointType(), AttachPointType::RightHolster);
    Tap(KeyCode::X, 1.5f);
    EXPECT_TRUE(gun->CurrentHand());
}

}  // namespace
}  // namespace qh
