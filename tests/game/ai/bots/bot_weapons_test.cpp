/*
 * Checks how bots hold, pick up, fire, reload and get rid of guns. Most cases put a bot in the
 * game, let it take a gun from a stand with GrabItem, and then work that gun either directly
 * through Fire and AutoReload or through the bot's attack state. A bot's own holstered guns are
 * kept apart from the picked-up one, and several cases check that the two do not mix. The last
 * cases turn to the creation data that gives a bot its name and looks.
 */
#include "game/ai/bots/avatar_bot.h"

#include "engine/audio/play_counts.h"
#include "game/ai/bots/bot_rig.h"
#include "game/match/spawning/item_spawner.h"
#include "game/weapons/bullets/bullet.h"
#include "game/weapons/bullets/bullet_grenade.h"
#include "game/weapons/guns/special/ghost_skull_launcher.h"
#include "game/weapons/guns/special/lightning_cannon.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

using BotState = AvatarBot::BotState;

// Counts the bullets of every shooter, so callers compare the number before and after a shot
// instead of expecting a fixed one.
int BulletsInFlight() {
    return int(Scenes::FindAll<Bullet>().size());
}

// Armed sets up the pair of bots that Attack then sets against each other, so a case must call
// Armed first. The cases that need no enemy build their bot with Shooter or AddBot.
class BotWeapons : public BotRig {
protected:
    // The fields are a JSON object for the bot component, laid over what the template gives it.
    AvatarBot& Shooter(std::string_view fields = "{}") {
        return InGame(
            stage.Add<AvatarBot>(fmt::format(R"({{"template": "Bots/ShootoutBot", "AvatarBot": {}}})", fields)));
    }
    /// A bot with a gun from a stand in its right hand, and an enemy that takes a lot, 8 m ahead.
    Ref<Weapon> Armed(std::string_view gun) {
        bot = &InGame(stage.Add<ProbeBot>(R"({"template": "ProbeShooter"})"));
        enemy = &InGame(stage.Add<ProbeBot>(
            R"({"template": "ProbeShooter", "position": [0, 0, 8], "ProbeBot": {"health": 5000, "defaultHealth": 5000}})"));
        ItemSpawner& stand = stage.Add<ItemSpawner>(fmt::format(
            R"({{"template": "Match/WeaponStand", "position": [0, 0, 1], "ItemSpawner": {{"itemPrefab": "@Weapons/{}"}}}})",
            gun));
        // The stand gets two steps to start up before the bot reaches into it.
        stage.Step(2);
        bot->GrabItem(&stand);
        // This is null when the grab gave nothing, so each caller asserts it before use.
        return bot->CurrentPickupWeapon();
    }
    void Attack() {
        // The target is set before the state changes, so the attack has an enemy from its start.
        bot->Target().SetTarget(Ref<AvatarBase>(enemy));
        bot->ChangeState(BotState::Attacking, true);
    }
    ItemSpawner& Stand(Vec3 position) {
        ItemSpawner& stand = stage.Add<ItemSpawner>(fmt::format(
            R"({{"template": "Match/WeaponStand", "position": [{}, {}, {}]}})", position.x, position.y, position.z));
        stage.Step(2);
        return stand;
    }

    // Both are null until Armed runs, and each further call points them at a new pair while the
    // old pair stays on the stage.
    ProbeBot* bot = nullptr;
    ProbeBot* enemy = nullptr;
};

TEST_F(BotWeapons, ABotHolstersTwoGunsAtMostAndTakesABetterOneIntoItsRightHand) {
    // Three guns are asked for but two are kept: the third index is refused with one log line.
    AvatarBot& bot = Shooter(R"({"weaponCount": 3})");
    stage.Step(2);
    EXPECT_EQ(bot.Weapons().Count(), 2);
    EXPECT_EQ(stage.log.Count("[AvatarBot] InitWeapons: enumerating an invalid weapon index"), 1);
    bot.SyncWeapons(false);
    EXPECT_TRUE(stage.log.Contains("synced 2 weapon(s)")) << "the list rebuilt from the holsters";
    for (const Ref<Weapon>& weapon : bot.Weapons()) {
        ASSERT_TRUE(weapon && weapon->CurrentAttachPoint());
        EXPECT_TRUE(weapon->CurrentAttachPoint()->IsHolsterType());
    }

    ItemSpawner& stand = Stand({0, 0, 1});
    ASSERT_TRUE(stand.IsAvailable());
    bot.GrabItem(&stand);
    ASSERT_TRUE(bot.CurrentPickupWeapon());
    EXPECT_EQ(bot.CurrentPickupWeapon()->CurrentAttachPoint()->pointType, AttachPointType::RightHandAnchor);
    EXPECT_EQ(bot.CurrentWeaponRating(), ItemRating::Good);
    EXPECT_FALSE(stand.IsAvailable()) << "one pickup empties the stand";
    // A Ref turns false once its object is destroyed. Keeping one across the second grab and the
    // step shows that the gun in hand survived, and was not swapped for a new one.
    const Ref<Weapon> held = bot.CurrentPickupWeapon();
    bot.GrabItem(&stand);
    stage.Step();
    EXPECT_TRUE(held) << "reaching into an empty stand costs the bot nothing";
    EXPECT_EQ(bot.CurrentPickupWeapon(), held);
    bot.ChangeCoverState(AvatarBot::CoverState::StandingLeft, true);
    ASSERT_TRUE(bot.StartAttack());
    // The first 11 characters are enough to tell the two sets apart: "bot_attack2" for a picked-up
    // gun, and "bot_attack_" for the bot's own, as the overheating case below expects.
    EXPECT_EQ(bot.CurrentRecording()->name.substr(0, 11), "bot_attack2") << "a picked-up gun has its own attacks";

    // Holstering the picked-up gun gets rid of it, and the bot is back to its own.
    const Ref<Weapon> pickup = bot.CurrentPickupWeapon();
    bot.HolsterWeapon(pickup, AttachPointType::ThirdPersonRightHolster, true);
    // The step gives the destruction time to take effect before the Ref is tested.
    stage.Step();
    EXPECT_FALSE(pickup);
    EXPECT_FALSE(bot.CurrentPickupWeapon());
}

TEST_F(BotWeapons, ABotThrowsAwayAPickedUpGunThatOverheatsAndGoesBackToItsOwn) {
    const Ref<Weapon> held = Armed("Rifle");
    ASSERT_TRUE(held);
    ASSERT_EQ(bot->CurrentWeaponRating(), ItemRating::Good);
    stage.Run(0.5f);
    held->canOverheat = true;
    // With a limit of one, the single shot below is enough to overheat the gun.
    held->shotsToOverheat = 1;
    held->Fire();
    stage.Step();
    ASSERT_TRUE(held->IsOverheated());

    // This question has a side effect: it discards an overheated pickup. The held gun must
    // therefore not be used after it.
    EXPECT_FALSE(bot->WeaponsNeedReload(false)) << "a spent gun is no reason to reload";
    stage.Step();
    EXPECT_FALSE(held) << "it is thrown away at the test";
    EXPECT_FALSE(bot->CurrentPickupWeapon());
    EXPECT_EQ(bot->CurrentWeaponRating(), ItemRating::Default) << "any stand is worth a look again";
    bot->ChangeCoverState(AvatarBot::CoverState::Standing, true);
    ASSERT_TRUE(bot->StartAttack());
    EXPECT_EQ(bot->CurrentRecording()->name.substr(0, 11), "bot_attack_");
    // The gun is drawn during the attack performance and not at its start, hence the wait of up to
    // 3 s.
    EXPECT_TRUE(stage.RunUntil([&] { return bot->GetWeapon(AttachPointType::RightHandAnchor) != nullptr; }, 3.0f))
        << "its own attack draws its own gun again";
}

// A stand's gun is none of the bot's own two, which are all that it puts away as it goes idle: the rifle stays in its
// hand, so no long gun is ever sent to a holster and its sling is not heard.
TEST_F(BotWeapons, ABotThatGoesIdleKeepsTheLongGunFromAStandInItsHand) {
    const Ref<Weapon> held = Armed("Rifle");
    ASSERT_TRUE(held);
    stage.Run(0.5f);
    // A sound that has not been played has no entry in the counts, which is read here as 0.
    const auto slung = [] {
        const auto found = Sounds::PlayCounts().find("long_guns/sling");
        return found == Sounds::PlayCounts().end() ? 0 : found->second;
    };
    // Read after the pickup and before the bot goes idle, so that a sling heard earlier does not
    // count.
    const int before = slung();
    bot->ChangeState(BotState::Idle, true);
    stage.Run(0.5f);
    ASSERT_TRUE(held) << "put away, a stand's gun is destroyed";
    EXPECT_EQ(bot->CurrentPickupWeapon(), held);
    ASSERT_TRUE(held->CurrentAttachPoint());
    EXPECT_EQ(held->CurrentAttachPoint()->pointType, AttachPointType::RightHandAnchor);
    EXPECT_EQ(slung(), before);
    EXPECT_EQ(bot->Weapons().Count(), 2);
    for (const Ref<Weapon>& weapon : bot->Weapons()) {
        ASSERT_TRUE(weapon && weapon->CurrentAttachPoint());
        EXPECT_TRUE(weapon->CurrentAttachPoint()->IsHolsterType()) << "its own guns are in their holsters";
    }
}

TEST_F(BotWeapons, ABotFiresAndReloadsTheLongGunsThatItPicksUp) {
    struct Case {
        std::string_view gun;
        int bulletsAShot;
    };
    // Each gun gets a fresh pair of bots, so no ammunition, pickup or state carries over from the
    // gun before.
    for (const auto& [gun, bulletsAShot] : {Case{"Rifle", 1}, Case{"Punisher", 6}}) {
        ProbeBot& bot = InGame(stage.Add<ProbeBot>(R"({"template": "ProbeShooter"})"));
        ProbeBot& enemy = InGame(stage.Add<ProbeBot>(
            R"({"template": "ProbeShooter", "position": [0, 0, 8], "ProbeBot": {"health": 5000, "defaultHealth": 5000}})"));
        ItemSpawner& stand = stage.Add<ItemSpawner>(fmt::format(
            R"({{"template": "Match/WeaponStand", "position": [0, 0, 1], "ItemSpawner": {{"itemPrefab": "@Weapons/{}"}}}})",
            gun));
        stage.Step(2);
        bot.GrabItem(&stand);
        const Ref<Weapon> held = bot.CurrentPickupWeapon();
        ASSERT_TRUE(held) << gun;
        // The name is compared only as far as the gun's own, since an instantiated object may
        // carry a suffix such as "(Clone)".
        EXPECT_EQ(held->GetObject().Name().substr(0, gun.size()), gun);
        stage.Run(0.5f);
        const int loaded = held->bullets;
        ASSERT_GT(loaded, 0) << gun;

        // As its performances' frames do: a shot each.
        const auto shoot = [&] {
            // The count is taken anew for each shot and read again after a single step. The 0.4 s
            // that follow come after the reading and give the gun time to be ready for the next
            // shot.
            const int before = BulletsInFlight();
            held->Fire();
            stage.Step();
            const int flew = BulletsInFlight() - before;
            stage.Run(0.4f);
            return flew;
        };
        // A shot costs one of the loaded bullets however many fly: a Punisher loaded with 2 would
        // send out 6 and 6, and then be empty.
        for (int shot = 0; shot < loaded; ++shot) EXPECT_EQ(shoot(), bulletsAShot) << gun;
        EXPECT_TRUE(held->IsEmpty()) << gun;
        EXPECT_EQ(shoot(), 0) << gun << " when it is empty";
        EXPECT_TRUE(bot.WeaponsNeedReload(true)) << gun;
        held->AutoReload(true);
        stage.Run(2.0f);
        EXPECT_EQ(held->bullets, held->maxBullets) << gun;
        EXPECT_EQ(shoot(), bulletsAShot) << gun << " after its reload";

        // Its own attack fires it.
        held->AutoReload(false);
        bot.Target().SetTarget(Ref<AvatarBase>(&enemy));
        bot.ChangeState(BotState::Attacking, true);
        EXPECT_TRUE(stage.RunUntil([&] { return held->bullets < held->maxBullets; }, 6.0f)) << gun;
        stage.Run(2.0f);
        // The next pair is put in the same places, so this one is switched off to keep it from
        // fighting or blocking there.
        for (AvatarBot* each : {&bot, &enemy}) each->GetObject().SetActive(false);
    }
}

// Each gun of the benches that a stand may hold, fired as a bot's performance fires it, before and after its reload.
TEST_F(BotWeapons, ABotFiresTheOtherGunsThatItCanPickUpAndReloadsThem) {
    stage.Add(R"({"name": "GameManager", "NetView": {}, "GameManager": {"inactivitySeconds": -1}})");
    for (const std::string_view gun :
         {"OneShot", "Bow", "TriShot", "Blaster", "LightGun", "Hellfire", "GrenadeLauncher"}) {
        const Ref<Weapon> held = Armed(gun);
        ASSERT_TRUE(held) << gun;
        stage.Run(0.5f);
        // The first round fires the gun as it came from the stand, the second as its reload left
        // it.
        for (int round = 0; round < 2; ++round) {
            const int before = BulletsInFlight();
            held->Fire();
            // A tenth of a second, and not one step, allows for a gun whose projectile does not
            // leave at once.
            stage.Run(0.1f);
            // The guns differ in how many projectiles a shot sends out, so any increase will do.
            EXPECT_GT(BulletsInFlight(), before) << gun << (round == 0 ? "" : " after its reload");
            stage.Run(1.0f);
            held->AutoReload(true);
            stage.Run(2.0f);
        }
        // Armed will put the next pair on the same spots, so the old one must be out of the way.
        for (AvatarBot* each : {bot, enemy}) each->GetObject().SetActive(false);
    }
}

// A bot has no hand on the trigger, so the beam runs for as long as the bot attacks.
TEST_F(BotWeapons, ABotKeepsThePickedUpCannonsBeamOnWhileItAttacksAndLetsItGoAfter) {
    using State = LightningCannon::EState;
    // The cast gives null for a gun of another type, which the assertion below catches together
    // with a failed grab.
    const Ref<LightningCannon> cannon = Armed("LightningCannon").As<LightningCannon>();
    ASSERT_TRUE(cannon);
    Attack();
    // The second pass checks that a beam which has ended can be started again. It relies on the
    // Attack at the end of the first.
    for (int attack = 0; attack < 2; ++attack) {
        ASSERT_TRUE(stage.RunUntil([&] { return cannon->State() == State::Firing; }, 6.0f)) << "its attack charged it";
        const float ammo = cannon->BeamAmmo();
        EXPECT_TRUE(stage.RunUntil([&] { return cannon->State() != State::Firing; }, 4.0f)) << "the attack ends";
        const float used = ammo - cannon->BeamAmmo();
        // The bound follows the cannon's own rate: at a rate of 10, more than 5 must have been
        // used between the start and the end of the firing.
        EXPECT_GT(used, cannon->ammoDepletionRate * 0.5f) << "the beam outlasts a tick: " << used;
        EXPECT_FALSE(cannon->IsBeamActive());
        Attack();
    }
}

// The other hand reloads the launcher; a bot's reload performance does it instead.
TEST_F(BotWeapons, ABotFiresAndReloadsThePickedUpSkullLauncher) {
    using State = GhostSkullLauncher::EState;
    // Whose switches let a reload close by itself, as a bot's does.
    stage.Add(R"({"name": "GameManager", "NetView": {}, "GameManager": {"inactivitySeconds": -1}})");
    const Ref<GhostSkullLauncher> launcher = Armed("GhostSkullLauncher").As<GhostSkullLauncher>();
    ASSERT_TRUE(launcher);
    stage.Run(0.5f);
    const auto skulls = [] { return int(Scenes::FindAll<BulletGhostSkull>().size()); };
    for (int load = 0; load < 2; ++load) {
        // Taken again for each load, since the skull of the first may still be about when the
        // second is fired.
        const int before = skulls();
        launcher->Fire();
        stage.Step();
        EXPECT_EQ(skulls(), before + 1) << "load " << load;
        // The launcher needs some time to reach its unloaded state, and the reload is asked for
        // only after that.
        ASSERT_TRUE(stage.RunUntil([&] { return launcher->State() == State::Idle_Unloaded; }, 2.0f));
        EXPECT_TRUE(bot->WeaponsNeedReload(true));
        launcher->AutoReload(true);
        EXPECT_TRUE(stage.RunUntil([&] { return launcher->State() == State::Idle_Loaded; }, 3.0f)) << "load " << load;
    }
    // Each of the two passes ends in one reload, so a reload that was counted twice or not at all
    // shows up here.
    EXPECT_EQ(launcher->TimesReloaded(), 2);
}

TEST_F(BotWeapons, ABotWalksToAPickupUntilItCanReachItAndForgetsOneThatIsTaken) {
    ProbeBot& bot = InGame(AddBot());
    ItemSpawner& stand = Stand({0, 0, 1.6f});
    bot.ChangeState(BotState::Roam, true);
    bot.SetWeaponPickup(&stand);
    EXPECT_TRUE(bot.PendingWeaponPickup());
    // True means that the pickup is still being pursued, whether the bot is yet too far away or,
    // as below, starts to reach for it.
    EXPECT_TRUE(bot.CheckPendingWeaponPickup());
    EXPECT_EQ(bot.CurrentState(), BotState::Roam) << "1.6 m is out of reach";
    // This brings the stand from 1.6 m to 1.4 m away, so the limit of the bot's reach lies between
    // the two.
    bot.GetObject().SetPosition({0, 0, 0.2f});
    EXPECT_TRUE(bot.CheckPendingWeaponPickup());
    EXPECT_EQ(bot.CurrentState(), BotState::GrabWeapon);
    EXPECT_TRUE(bot.CurrentRecording()) << "the pickup performance plays";

    // The bot is put back to roaming with the same stand in mind, so that this time the gun can be
    // taken before it reaches out.
    bot.ChangeState(BotState::Roam, true);
    bot.SetWeaponPickup(&stand);
    ProbeBot& other = InGame(AddBot({0, 0, 2}));
    EXPECT_TRUE(stand.GiveItem(Ref<AvatarBot>(&other))) << "another takes it first";
    stage.Step();
    EXPECT_FALSE(bot.CheckPendingWeaponPickup());
    EXPECT_FALSE(bot.PendingWeaponPickup());

    // Nor does a bot whose reach was already under way get a gun out of the empty stand.
    const int taken = Network::CallCounts().at("TakePickupItem");
    bot.GrabItem(&stand);
    EXPECT_FALSE(bot.CurrentPickupWeapon());
    EXPECT_EQ(bot.CurrentWeaponRating(), ItemRating::Default);
    EXPECT_EQ(Network::CallCounts().at("TakePickupItem"), taken);
}

TEST_F(BotWeapons, ABotSentElsewhereByAFightReachesForNoStandFarAway) {
    ProbeBot& bot = InGame(AddBot());
    ItemSpawner& stand = Stand({0, 0, 20});
    bot.ChangeState(BotState::Roam, true);
    bot.SetWeaponPickup(&stand);
    // A fight near the stand took the bot on to a waypoint instead, which it has now reached.
    Object& waypoint = stage.Add(R"({"name": "Waypoint", "position": [0, 0, 1]})");
    // The roaming target is now 1 m away while the stand is 20 m away. A check that measured the
    // way to the target instead of the stand would start a grab here.
    bot.RoamingTarget().SetTarget(Ref<Object>(&waypoint));
    EXPECT_FALSE(bot.CheckPendingWeaponPickup());
    EXPECT_EQ(bot.CurrentState(), BotState::Roam) << "the stand is 20 m away";
    EXPECT_FALSE(bot.PendingWeaponPickup());
    EXPECT_TRUE(stand.IsAvailable());
}

TEST_F(BotWeapons, AVariationInTheCreationDataIsNoName) {
    stage.DefineTemplate("NamedBot", R"({"template": "Bots/ShootoutBot", "AvatarBuilder": {}})");
    struct Case {
        Value::List data;
        std::string name;
    };
    // A name counts when it comes first. In the second case a number comes first, so "Mabel"
    // behind it is not used and the bot keeps the name of its instantiated object.
    for (const auto& [data, name] : {
             Case{{Value(std::string("Zeke"))}, "Zeke"},
             Case{{Value(3), Value(std::string("Mabel"))}, "NamedBot(Clone)"},
         }) {
        const Ref<Object> made = Network::InstantiateRoomObject("NamedBot", kZero, kIdentity, data);
        ASSERT_TRUE(made);
        // The creation data is given a step to be applied before the names are read.
        stage.Step();
        EXPECT_EQ(made->Name(), name);
        EXPECT_EQ(made->GetComponent<AvatarBot>()->PlayerName(), name);
    }
}

// The boards show a bot's figure as a player's, from the variation that the master drew for it.
TEST_F(BotWeapons, ABotWearsAndShowsTheVariationInItsCreationData) {
    for (const CharacterVariation look : {CharacterVariation::Sheriff_01b, CharacterVariation::Outlaw_03a}) {
        // The variation travels as a plain int in first place, with the name behind it. Two
        // different looks are tried so that a fixed default could not pass both times.
        const Ref<Object> made = Network::InstantiateRoomObject("Bots/ShootoutBot", kZero, kIdentity,
                                                                {Value(int(look)), Value(std::string("Zeke"))});
        ASSERT_TRUE(made);
        stage.Step();
        EXPECT_EQ(made->GetComponent<AvatarBot>()->PrefabVariation(), look);
    }
}

}  // namespace
}  // namespace qh
