/*
 * Tests two guns that start an action flow on their first pickup: the pointer gun, which is handed
 * to the player, and the tutorial gun, which is taken up. The fixture defines the pointer gun as a
 * template, gives it to the right hand and keeps its body renderer, from which the tests read how
 * far it is dissolved. Grips then make it appear, press a button with its bullet and move it
 * between the hands. The flows wait until they are stopped, so each test stops its flow by hand
 * before it checks that a later pickup leaves it alone.
 */
#include "game/weapons/guns/utility/menu_gun.h"

#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/loading/templates.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/weapons/guns/utility/tutorial_weapon.h"
#include "game/weapons/props/shootable_trigger.h"
#include "range.h"

namespace qh {
namespace {

using enum Controller;

/// The pointer gun, its body drawn in a material that dissolves, with a first-pickup flow that runs until stopped.
constexpr std::string_view kMenuGun = R"({
  "layer": "Usable",
  "MenuGun": {
    "loadingBulletPrefab": "@Weapons/Cartridge", "bulletPrefab": "@Bullets/MenuBullet",
    "chamberRotation": [[0, 0], [0.8, 0.5], [1, 60]], "hammerClickSound": "guns/hammer_click",
    "firmGripSound": "guns/grip", "looseGripSound": "guns/grip", "pickupGunSound": "guns/chamber_in",
    "gunMaterial": "Hands/Hand", "laserPointer": "pointer", "oneTimePickupActions": "#first"
  },
  "ActionFlow#first": {"nodes": ["WaitForBool"]},
  "children": [
    {"name": "handle"},
    {"name": "muzzle", "position": [0, 0.05, 0.25], "AttachPoint": {"pointType": "Muzzle"}},
    {"name": "pointer", "active": false},
    {"name": "body", "MeshRenderer": {"mesh": {"box": [0.04, 0.06, 0.26]}, "material": "Hands/Hand"}, "children": [
      {"name": "trigger"}, {"name": "hammer"},
      {"name": "ejector", "children": [{"name": "chamber", "children": [
        {"template": "Weapons/Slot", "name": "slot0"}, {"template": "Weapons/Slot", "name": "slot1"}]}]}]}
  ]
})";

class AMenuGun : public testing::Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        // The template has to be defined before GiveItem, which looks it up by name.
        stage.DefineTemplate("MenuGunForTest", kMenuGun);
        // Counts from before the gun is handed over, so the total also takes in any shot that a
        // test did not mean to fire.
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3, Vec3) { ++shots; });
        const Ref<Object> given = HandController::GiveItem(Templates::Find("MenuGunForTest"), HandID::Right);
        ASSERT_TRUE(given);
        gun = given->GetComponent<MenuGun>();
        body = gun->GetObject().Find("body")->GetComponent<Renderer>();
        // The left hand away from the bench, where it finds nothing to take.
        player.Reach(Left, player.State()[Left].pose.position + Vec3(-0.3f, 0.4f, -0.3f));
        stage.Step(2);
    }
    // Asks the renderer for its material at each call, so it also reads the right one after the
    // gun has put a copy of its own there. 1 is invisible and 0 is solid.
    float Dissolve() const { return body->SharedMaterial()->GetFloat("_Dissolve"); }
    // Reads the pointer's own switch, whatever the state of its parents.
    bool PointerShown() const { return gun->GetObject().Find("pointer")->IsActiveSelf(); }
    Ref<Hand> Holder() const { return gun->CurrentHand(); }

    Stage stage;
    Player player;
    Ref<MenuGun> gun;
    Ref<Renderer> body;
    int shots = 0;
};

TEST_F(AMenuGun, AppearsOnTheFirstGripWithTheGripSoundAndPressesAButtonWhereOtherGunsOnlyClick) {
    ASSERT_TRUE(gun);
    EXPECT_EQ(Holder(), &HandOf(Right));
    EXPECT_NE(body->SharedMaterial(), Material::Find("Hands/Hand")) << "a copy of its own";
    EXPECT_EQ(Dissolve(), 1.0f) << "handed over invisible";
    EXPECT_FALSE(gun->IsGripping());
    EXPECT_FALSE(PointerShown());

    player.Grip(Right);
    // A tenth of a second is enough for the grip and its sound. The dissolve and the pointer are
    // checked only after 0.3 s more.
    player.Wait(0.1f);
    EXPECT_TRUE(gun->IsGripping());
    EXPECT_TRUE(IsHeard("guns/grip"));
    EXPECT_FALSE(IsHeard("guns/chamber_in")) << "a gun handed over has had its first grab";
    player.Wait(0.3f);
    EXPECT_EQ(Dissolve(), 0.0f);
    EXPECT_TRUE(PointerShown());

    // Half a pull turns the cylinder towards the next slot, with the hammer's click.
    player.State()[Right].trigger = 0.69f;
    stage.Step(12);
    EXPECT_GT(DeltaAngle(0.0f, EulerAngles(gun->GetObject().Find("body/ejector/chamber")->LocalRotation()).z), 10.0f);
    EXPECT_TRUE(IsHeard("guns/hammer_click"));
    player.State()[Right].trigger = 0.0f;
    stage.Step(12);
    const auto roll = [&] { return EulerAngles(gun->GetObject().Find("body/ejector/chamber")->LocalRotation()).z; };
    // The angle at rest is measured and not taken as zero, so the next check sees only what the
    // thumbstick adds.
    const float rested = roll();
    // The thumbstick pulled back works the hammer as well, with no setting for it.
    player.State()[Right].stick = {0.0f, -0.78f};
    stage.Step(12);
    // DeltaAngle goes the short way round, so a turn from 350 to 5 degrees counts as 15 and not as
    // -345.
    EXPECT_GT(DeltaAngle(rested, roll()), 10.0f);
    player.State()[Right].stick = Vec2(0.0f);
    stage.Step(12);

    // As in the hub, where every other gun only clicks.
    HandController::ForceDryFire(true);
    // Two metres from the muzzle on the way to the stone wall, so a bullet aimed at the wall meets
    // the button first.
    const Vec3 spot = gun->MuzzlePosition() + Normalized(kStoneWall - gun->MuzzlePosition()) * 2.0f;
    // The button's collider is only a trigger, so the press also shows that the menu bullet
    // answers to trigger colliders.
    ShootableHighlight& button = stage.Add<ShootableHighlight>(fmt::format(
        R"({{"name": "Button", "position": [{}, {}, {}], "BoxCollider": {{"isTrigger": true, "size": [0.4, 0.4, 0.1]}},
        "ShootableHighlight": {{"itemHighlight": "."}}, "ItemHighlight": {{"gazeDistance": 0}},
        "MeshRenderer": {{"mesh": {{"box": [0.4, 0.4, 0.1]}}}}}})",
        spot.x, spot.y, spot.z));
    int pressed = 0;
    button.OnTriggerActivated.Subscribe(&stage, [&] { ++pressed; });
    // Read just before the shot, since the template sets no count of its own.
    const int bullets = gun->bullets;
    player.Aim(Right, spot);
    player.Pull(Right);
    player.Wait(0.3f);
    EXPECT_EQ(pressed, 1) << "its menu bullet presses the button";
    // Counted since SetUp, so a 1 also proves that the trigger at 0.69 and the stick at -0.78
    // worked the hammer without firing.
    EXPECT_EQ(shots, 1) << "a shot of this client's player, which the host hears";
    EXPECT_EQ(gun->bullets, bullets - 1);
}

TEST_F(AMenuGun, JumpsFullyDissolvedToTheOtherHandThatReachesWhileItsGripIsLoose) {
    player.Grip(Right);
    player.Wait(0.5f);
    const Ref<ActionFlow> first = gun->oneTimePickupActions;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsRunning()) << "started by the first pickup";
    // The flow would wait on for good. Once it is stopped, IsRunning can only turn true again if
    // the second pickup starts it, which is what the check after the jump looks for.
    first->StopActions();

    player.Release(Right);
    player.Wait(0.1f);
    EXPECT_FALSE(gun->IsGripping());
    EXPECT_EQ(Holder(), &HandOf(Right)) << "a menu gun is never dropped";
    // The left hand is not moved to the gun first: closing it is enough to bring the gun over.
    player.Grip(Left);
    // The change of hands is checked after 0.05 s, while the new grip and the dissolve get another
    // half second to finish.
    player.Wait(0.05f);
    EXPECT_EQ(Holder(), &HandOf(Left));
    EXPECT_FALSE(HandOf(Right).CurrentItem());
    EXPECT_FALSE(first->IsRunning()) << "the first pickup only";
    player.Wait(0.5f);
    EXPECT_TRUE(gun->IsGripping()) << "the left hand's grip holds it";
    EXPECT_EQ(Dissolve(), 0.0f);
}

// The gun turns its x scale negative in the left hand. Its web hangs below it in the hierarchy and
// must turn negative as well, as -1 times -1 gives 1 and the web looks the same in either hand.
TEST(ATutorialGun, StartsItsFlowOnTheFirstPickupOnlyAndKeepsItsWebUnmirroredInEitherHand) {
    Stage stage;
    EnterRange(stage);
    // Used only for its place: the tutorial gun is laid 0.3 metres to its side.
    const Weapon& bench = GunOnBench();
    Player player;
    TutorialWeapon& gun =
        stage.Add<TutorialWeapon>(fmt::format(R"({{"position": [{}, {}, {}], "layer": "Usable",
        "NetView": {{"ownership": "TakeOver"}}, "BoxCollider": {{"size": [0.04, 0.06, 0.26]}},
        "TutorialWeapon": {{"oneTimePickupActions": "#first"}},
        "ActionFlow#first": {{"nodes": ["WaitForBool"]}},
        "children": [{{"name": "handle"}}, {{"name": "muzzle", "AttachPoint": {{"pointType": "Muzzle"}}}},
                     {{"name": "Web"}}]}})",
                                              bench.Position().x + 0.3f, bench.Position().y, bench.Position().z));
    stage.Run(0.5f);
    const Ref<Object> web = gun.GetObject().Find("Web");
    const auto mirrored = [&](const Object& object) { return object.LocalScale().x < 0.0f; };

    TakeUp(player, gun, Left);
    ASSERT_EQ(gun.CurrentHand(), &HandOf(Left));
    EXPECT_TRUE(gun.oneTimePickupActions->IsRunning());
    EXPECT_TRUE(mirrored(gun.GetObject()) && mirrored(*web)) << "mirrored twice is the right way round";
    // Stopped here, so that a flow found running after the right hand takes the gun would have to
    // be a second start.
    gun.oneTimePickupActions->StopActions();

    HandOf(Right).PickupItem(&gun);  // as a hand that takes it over does
    stage.Step();
    ASSERT_EQ(gun.CurrentHand(), &HandOf(Right));
    EXPECT_FALSE(mirrored(gun.GetObject()) || mirrored(*web));
    EXPECT_FALSE(gun.oneTimePickupActions->IsRunning()) << "the first pickup only";
}

}  // namespace
}  // namespace qh
