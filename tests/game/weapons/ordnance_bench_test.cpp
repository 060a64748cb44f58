/*
 * Checks the bench of heavier guns as a whole. The first test stands a player at it and looks over
 * the seven guns for type, muzzle, height and reach, then searches the log for complaints from
 * loading. The others play the same bench through the desk controls: Take grabs a gun by name and
 * looks down the range, Support and Slide work the fore-end, and a counter fed by the weapon-fired
 * event tells whether a pull became a shot.
 */
#include "engine/render/render.h"
#include "game/weapons/guns/special/blaster.h"
#include "game/weapons/guns/special/ghost_skull_launcher.h"
#include "game/weapons/guns/special/grenade_launcher.h"
#include "game/weapons/guns/special/lightning_cannon.h"
#include "game/weapons/guns/special/trishot.h"
#include "game/weapons/guns/utility/light_gun.h"
#include "ordnance.h"
#include "support/desk.h"

namespace qh {
namespace {

TEST(TheBenchOfHeavierGuns, LaysOutEachGunWithItsPartsWithinReach) {
    // The picture at the end needs a renderer, and this one works without a window.
    ASSERT_TRUE(Render::StartOffScreen());
    Stage stage;
    EnterRange(stage);
    Player player;
    player.StepTo(kOrdnanceBench);
    player.StepTo(kOrdnanceBench + Vec3(0.0f, 0.0f, -0.5f));
    player.LookAt(kOrdnanceBench + Vec3(0.0f, 0.6f, 1.6f));
    stage.Run(1.0f);

    const std::pair<std::string_view, WeaponType> guns[] = {{"Blaster", WeaponType::Blaster},
                                                            {"LightGun", WeaponType::LightGun},
                                                            {"Hellfire", WeaponType::Hellfire},
                                                            {"TriShot", WeaponType::TriShot},
                                                            {"GrenadeLauncher", WeaponType::GrenadeLauncher},
                                                            {"LightningCannon", WeaponType::LightningCannon},
                                                            {"GhostSkullLauncher", WeaponType::GhostSkullLauncher}};
    for (const auto& [name, type] : guns) {
        const Weapon& gun = GunOnBench(name);
        EXPECT_EQ(gun.weaponType, type) << name;
        EXPECT_TRUE(gun.IsGrabbable()) << name;
        EXPECT_TRUE(gun.Muzzle()) << name;
        EXPECT_NEAR(gun.Position().y, 1.04f, 0.05f) << name << " lies on the bench";
        // The bench point lies at height 0 and the guns at about 1.04. With the height left in, a
        // limit of 1.2 would allow only about 0.6 metres sideways.
        EXPECT_LT(Distance(Flattened(gun.Position()), kOrdnanceBench), 1.2f) << name;
    }
    for (const std::string_view name : {"LightningCannon", "GhostSkullLauncher"}) {
        for (const Controller hand : {Controller::Left, Controller::Right}) {
            EXPECT_FALSE(SupportFor(GunOnBench(name), hand)->IsGrabbable()) << name << ": not before the gun is held";
        }
    }
    // Searched after the stage has run for a second, so that what the guns write while they load
    // and start is already in the log.
    EXPECT_FALSE(stage.log.Contains("error reading from hand targets"));
    EXPECT_FALSE(stage.log.Contains("missing animator"));
    EXPECT_FALSE(stage.log.Contains("Unable to create beam"));
    EXPECT_FALSE(stage.log.Contains("Cache miss"));
    EXPECT_FALSE(stage.log.Contains("chamber slot count"));

    // For the eye: with QUILLHAVEN_PICTURE=FILE.png the bench is kept there.
    if (const char* file = std::getenv("QUILLHAVEN_PICTURE")) Render::SaveScreenshot(file, 1280, 720);
}

/// The same bench, played with keys and a mouse.
class AtTheDesk : public testing::Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        // The play area ends short of the bench's middle.
        desk.StepTo(kOrdnanceBench + Vec3(0.0f, 1.6f, 0.0f));
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3, Vec3) { ++shots; });
    }
    Weapon& Take(std::string_view name) {
        Weapon& gun = GunOnBench(name);
        desk.Grab(gun.Position());
        // The gun stays in the hand when F comes up, as the tests rely on. It is T that throws it.
        desk.input.Release(KeyCode::F);
        desk.LookAt(kOrdnanceBench + Vec3(0.0f, 1.3f, 10.0f));
        return gun;
    }
    /// B brings the left hand to the fore-end, and Q closes it there.
    void Support() {
        desk.Tap(KeyCode::B, 0.5f);
        desk.Tap(KeyCode::Q, 0.3f);
    }
    /// The wheel slides the fore-end by so many notches.
    void Slide(float notches) {
        desk.input.wheel = notches;
        desk.Run(0.6f);
    }

    Stage stage;
    Player player;
    Desk desk{stage, player};
    int shots = 0;
};

TEST_F(AtTheDesk, EachOneHandedGunIsTakenFiredAndThrown) {
    // Each gun is thrown before the next is taken, so the hand is free again at the start of each
    // round.
    for (const char* name : {"Blaster", "LightGun", "Hellfire", "TriShot", "GrenadeLauncher"}) {
        const Weapon& gun = Take(name);
        EXPECT_TRUE(gun.CurrentHand()) << name;
        const int before = shots;
        desk.Tap(KeyCode::MouseLeft, 0.6f);
        // Asks for more shots and not for exactly one, so a gun that raises the event several
        // times for one pull passes too.
        EXPECT_GT(shots, before) << name;
        desk.Tap(KeyCode::T, 1.5f);
        EXPECT_FALSE(gun.CurrentHand()) << name;
    }
}

TEST_F(AtTheDesk, TheCannonIsHeldWithBothHandsAndBeams) {
    // The cast is unchecked, so it holds only as long as the gun under this name on the bench is
    // of this type.
    auto& gun = static_cast<LightningCannon&>(Take("LightningCannon"));
    Support();
    EXPECT_TRUE(SupportFor(gun, Controller::Left)->CurrentHand());
    // Pressed and held, where the other guns get a tap, since the beam has to charge first and
    // stays lit only while the button is down.
    desk.input.Press(KeyCode::MouseLeft);
    desk.Run(1.0f);
    EXPECT_TRUE(gun.IsBeamActive());
    desk.input.Release(KeyCode::MouseLeft);
    desk.Run(0.2f);
    EXPECT_FALSE(gun.IsBeamActive());
}

TEST_F(AtTheDesk, TheSkullLauncherIsFiredAndPumpedWithTheWheel) {
    // With one-gesture reloads off, the pump needs both strokes. The one back counts as the
    // reload, and the one forward brings the launcher to Idle_Loaded, from where the second shot
    // can go.
    GameManager::Instance()->enableOneGestureReloads = false;
    auto& gun = static_cast<GhostSkullLauncher&>(Take("GhostSkullLauncher"));
    Support();
    desk.Tap(KeyCode::MouseLeft, 1.0f);
    EXPECT_EQ(shots, 1);
    Slide(-3.0f);
    EXPECT_EQ(gun.TimesReloaded(), 1);
    desk.Run(0.5f);
    Slide(3.0f);
    desk.Run(0.5f);
    EXPECT_EQ(gun.State(), GhostSkullLauncher::EState::Idle_Loaded);
    desk.Tap(KeyCode::MouseLeft, 0.5f);
    EXPECT_EQ(shots, 2);
}

}  // namespace
}  // namespace qh
