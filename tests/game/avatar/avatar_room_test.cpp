/*
 * Plays hits, healing, deaths, immunity, hand poses and weapons through a room whose messages are
 * delayed, and checks that the clients' copies of an avatar come to agree. A hit is applied to the
 * copies, the avatar's owner settles its health, and the others follow, so a test acts on one
 * client or on several, lets the room run, and then looks at each. The first fixture gives three
 * clients a bare avatar with some protected members opened; the second puts one client's real
 * player, gun in hand, before a wall. Both finish joining and spawning before a test begins.
 */
#include "engine/audio/sound.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/hands/attach_point.h"
#include "game/match/game_mode_stats.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using enum AttachPointType;
using enum Controller;

/// An avatar that a test may look inside.
struct Sitter : AvatarBase {
    using AvatarBase::HideCharacterModels;
    using AvatarBase::isInvulnerable;
    using AvatarBase::networkLeftHandPos;
    using AvatarBase::OnKillPlayer;
    using AvatarBase::OnSetIKMode;
    using AvatarBase::OnSetInvulnerable;
    using AvatarBase::OnUnlockPoseableHand;
    using AvatarBase::OnUpdateStats;
    using AvatarBase::PlayGesture;
};

// The type has to be registered under this name before the template is used. Both holsters are
// filled from weaponPrefab, which makes two guns for an avatar and six in the room; the last test
// of this fixture counts on that.
constexpr std::string_view kSitter = R"({"NetView": {}, "Sitter": {"weaponPrefab": "@Weapons/SixShooter"},
    "children": [
      {"name": "RightHand", "position": [0.2, 1.5, 0.3], "AttachPoint": {"pointType": "RightHandAnchor"}},
      {"name": "LeftHand", "position": [-0.2, 1.5, 0.3], "AttachPoint": {"pointType": "LeftHandAnchor"}},
      {"name": "RightHip", "position": [0.2, 1, 0], "AttachPoint": {"pointType": "ThirdPersonRightHolster"}},
      {"name": "LeftHip", "position": [-0.2, 1, 0], "AttachPoint": {"pointType": "ThirdPersonLeftHolster"}}]})";

/// Three clients, each with an avatar of its own; client 1 shoots and client 2 is shot.
class AvatarsInARoom : public testing::Test {
protected:
    // Type and template are set up on each client before it joins, because a client builds copies
    // of the others' avatars as well as its own. The avatars stand at x = 0, 2 and 4.
    void SetUp() override {
        room.Each([&](Stage& stage) {
            Types::Register<Sitter>();
            AddHands(stage);
            stage.DefineTemplate("Sitter", kSitter);
        });
        room.Join();
        room.Each([&] { Network::Instantiate("Sitter", Vec3(float(room.Me()) * 2.0f, 0.0f, 0.0f), kIdentity); });
        ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 3; }));
        room.Each([&] {
            for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
                // Actor numbers begin at 1, so actor 3 goes into slot 2. From here on avatars[2]
                // means client 2's avatar on whichever client the code runs: the real one there, a
                // copy elsewhere.
                const int owner = avatar->OwnerPlayer()->ActorNumber() - 1;
                avatars.at(size_t(owner)) = avatar.As<Sitter>();
            }
        });
        room.Run(0.3f);
    }

    /// What a bullet of client 1 does on every client: the same hit on each one's copy of the target.
    void Shoot(int target, float damage, bool headShot = false) {
        // The hit itself is not sent: each client applies it to the avatar it holds, and whatever
        // then crosses the network is the avatar's own doing.
        room.Each([&] {
            DamageParams hit(avatars[1], WeaponType::Hellfire, damage, avatars[1]->Position(),
                             avatars[size_t(target)]->Position() + kUp);
            hit.headShot = headShot;
            avatars[size_t(target)]->OnDamaged(hit);
        });
    }
    static int Calls(std::string_view name) {
        // A name that has not been called has no entry, so it is looked up with find and answered
        // with 0.
        const auto& counts = Network::CallCounts();
        const auto found = counts.find(name);
        return found == counts.end() ? 0 : found->second;
    }
    // The comparison is exact, and the limit of two seconds matters: healing soon carries a
    // damaged avatar past the value looked for.
    bool AllSee(int target, float health) {
        return room.Until([&] { return avatars[size_t(target)]->health == health; }, 2.0f);
    }

    // The delay leaves a gap between what one client does and what the others know of it, which
    // the tests of competing hits need.
    Room room{3, {.delayMs = 30}};
    std::array<Ref<Sitter>, 3> avatars;
};

// The first half watches the three clients agree on the loss and the recovery. The second times
// the recovery on the owner, where RealHealth keeps the fraction that health drops.
TEST_F(AvatarsInARoom, AHitOf30Leaves70EverywhereAndHealsBack) {
    Shoot(2, 30.0f);
    EXPECT_TRUE(AllSee(2, 70.0f));
    room.Run(0.5f);
    room.Each([&] { EXPECT_EQ(avatars[2]->health, 70.0f) << "no healing within a second of the hit"; });
    // The missing 30 points take three seconds at 10 a second, after what is left of the
    // one-second delay, so five seconds are enough.
    EXPECT_TRUE(room.Until([&] { return avatars[2]->health == 100.0f; }, 5.0f));
    room.Each([&] { EXPECT_FALSE(avatars[2]->IsDead()); });

    // The owner heals 10 a second, one second after the damage reaches it.
    Shoot(2, 30.0f);
    room.On(2, [&](Stage& stage) {
        ASSERT_TRUE(stage.RunUntil([&] { return avatars[2]->RealHealth() == 70.0f; }, 1.0f));
        const float dealt = Time::Now();
        ASSERT_TRUE(stage.RunUntil([&] { return avatars[2]->RealHealth() > 70.0f; }));
        EXPECT_NEAR(Time::Now() - dealt, 1.0f, 0.03f);
        stage.Run(1.5f);
        // One and a half seconds at 10 a second add 15 to the 70. The tolerance of 0.3 allows for
        // the frame in which healing was first noticed.
        EXPECT_NEAR(avatars[2]->RealHealth(), 85.0f, 0.3f);
        EXPECT_EQ(avatars[2]->health, std::floor(avatars[2]->RealHealth()));
    });
    // About 15 points are still missing, a second and a half of healing, which fits into the two
    // seconds allowed.
    EXPECT_TRUE(room.Until([&] { return avatars[2]->health == 100.0f; }, 2.0f));
}

// Doubling 17.4 as it stands would take 34.8 and leave 65.2. The 66 expected here is what a loss
// of 34 leaves, twice the whole 17.
TEST_F(AvatarsInARoom, AHeadShotCountsDouble) {
    Shoot(2, 17.4f, true);
    EXPECT_TRUE(AllSee(2, 66.0f));
}

// The counter stands outside the fixture because its handler is a plain function, which can
// capture nothing. Three clients subscribe and each expects to find exactly 1, so the count has to
// be each client's own.
int deaths = 0;
void CountDeath(Ref<AvatarBase>, Vec3) {
    ++deaths;
}

// The first hit leaves 40 and the second is more than enough, so 120 damage in all must still make
// one death. The kill is called on each client, while the damage call may turn up on the owner
// alone.
TEST_F(AvatarsInARoom, ALethalHitGivesOneDeathEverywhere) {
    room.Each([&] { AvatarBase::OnPlayerDied.Subscribe(&CountDeath); });
    Shoot(2, 60.0f);
    Shoot(2, 60.0f);
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_TRUE(avatars[2]->IsDead());
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(Network::CallCounts().at("OnKillPlayer"), 1);
        EXPECT_FALSE(Network::CallCounts().contains("OnDamageDealt") && room.Me() != 2);
    });
}

// Client 1's bullet empties every copy of avatar 2, and before its kill reaches client 0, a blast of avatar 0's lands
// there on the emptied copy: the death is the bullet's alone, counted once and in client 1's name on every client.
TEST_F(AvatarsInARoom, AHitOnACopyThatAnotherClientsHitEmptiedTakesNoKillFromIt) {
    // A list and not a counter, so that both a second credit and one given to the wrong avatar
    // would show.
    std::vector<Ref<AvatarBase>> killers;
    room.Each([&](Stage& stage) {
        AvatarBase::OnKilledOther.Subscribe(&stage, [&](Ref<AvatarBase> killer, Team) { killers.push_back(killer); });
    });
    Shoot(2, 100.0f);
    room.On(0, [&] {
        // A blast of 24 could not kill a full avatar. Here it meets a copy with no health left,
        // which a check of the remaining health alone would take for a kill by avatar 0.
        DamageParams blast(avatars[0], WeaponType::Dynamite, 24.0f, avatars[0]->Position(), avatars[2]->Position());
        blast.type = EDamageType::Explosive;
        avatars[2]->OnDamaged(blast);
    });
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_TRUE(avatars[2]->IsDead());
        EXPECT_EQ(Calls("OnKillPlayer"), 1);
        ASSERT_EQ(killers.size(), 1u);
        EXPECT_EQ(killers[0], avatars[1]);
    });
}

TEST_F(AvatarsInARoom, AnInvulnerableOwnerMakesEveryCopyImmune) {
    // The owner is left out, because its own health stays at 100; the marker value is what the
    // copies show in place of a health.
    const auto othersSeeImmunity = [&] {
        return room.Until([&] { return room.Me() == 2 || avatars[2]->health == Damageable::INVULNERABLE_HEALTH; });
    };
    room.On(2, [&] { avatars[2]->isInvulnerable = true; });
    EXPECT_TRUE(othersSeeImmunity());
    // The hit must neither reach the owner's health nor knock the copies off the marker value, so
    // the same wait is repeated after it.
    Shoot(2, 30.0f);
    room.Run(0.3f);
    EXPECT_TRUE(othersSeeImmunity());
    room.Each([&] {
        EXPECT_EQ(avatars[2]->IsAvatarInvulnerable(), room.Me() == 2) << "only the stream tells the others";
        EXPECT_EQ(avatars[2]->RealHealth(), room.Me() == 2 ? 100.0f : Damageable::INVULNERABLE_HEALTH);
    });

    // The call is made on client 0's copy and not by the owner, and yet the immunity has to end on
    // each client, which brings the copies back to the owner's 100.
    room.On(0, [&] { avatars[2]->SetInvulnerable(false); });
    EXPECT_TRUE(AllSee(2, 100.0f));
}

// Calls are refused for two different reasons here: the sender has no right to make them, or the
// values make no sense. Each group is followed by a check that the avatar is as it was at the
// spawn, with full health and at x = 4.
TEST_F(AvatarsInARoom, ForgedAndPoisonedCallsChangeNothing) {
    room.On(0, [&] {
        const Ref<NetView> view = avatars[2]->netView;
        view->CallByName("OnDamageDealt", To::All, {-50.0f});
        // NaN compares false with everything, so a test for negative damage does not catch it, and
        // once subtracted it would turn the health into NaN for good.
        view->CallByName("OnDamageDealt", To::All, {NAN});
        view->CallByName("SendSpawnPosition", To::All, {0, Vec3(5.0f), kIdentity});
        view->CallByName("OnUpdateHandPoses", To::All, {int(HandPose::MiddleFinger), int(HandPose::MiddleFinger)});
    });
    // The owner may send a spawn position, so here it is the value alone that must have the call
    // refused.
    room.On(2, [&] { avatars[2]->netView->CallByName("SendSpawnPosition", To::All, {0, Vec3(NAN), kIdentity}); });
    // Client 1 neither owns the avatar nor is master: no respawn of its, nor statistics that it makes up, count.
    room.On(1, [&] {
        avatars[2]->netView->CallByName("OnRespawnPlayer", To::All, {0, true, false, 0.0f});
        Network::Client().RaiseEvent(GameModeStats::kEventCode,
                                     Value(Value::List{ToValue(avatars[2]->ViewID()), ToValue(1), ToValue(5)}));
    });
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_EQ(avatars[2]->health, 100.0f);
        EXPECT_EQ(avatars[2]->RealHealth(), 100.0f);
        EXPECT_EQ(avatars[2]->Position(), Vec3(4.0f, 0.0f, 0.0f));
        EXPECT_EQ(avatars[2]->LeftHandPose(), HandPose::Open);
        EXPECT_FALSE(avatars[2]->IsAvatarInvulnerable());
        EXPECT_EQ(avatars[2]->Kills(), 0);
    });

    // What only the owner, or only the master, may say: client 1 is neither.
    room.On(1, [&] {
        const Ref<NetView> view = avatars[2]->netView;
        view->Call(&Sitter::OnSetIKMode, To::All, uint8_t(IKMode::RifleLeft));
        view->Call(&Sitter::OnUnlockPoseableHand, To::All, HandID::Left);
        view->Call(&Sitter::PlayGesture, To::All, Gesture::TauntDance);
        view->Call(&Sitter::HideCharacterModels, To::All, true);
        view->Call(&Sitter::OnUpdateStats, To::All);
    });
    // One genuine call from the owner goes out beside the refused ones. The count of 1 for
    // OnSetIKMode then shows that the counting works and that client 1's call of the same name was
    // left out.
    room.On(2, [&] { avatars[2]->SetIKMode(IKMode::RifleRight); });
    room.Run(0.5f);
    room.Each([&] {
        for (const std::string_view call :
             {"OnSetIKMode", "OnUnlockPoseableHand", "PlayGesture", "HideCharacterModels", "OnUpdateStats"}) {
            EXPECT_EQ(Calls(call), call == "OnSetIKMode" ? 1 : 0) << call << ": the owner's alone";
        }
    });

    // A kill may come from whoever decides the hit; one that points nowhere still kills, once, and throws nothing.
    std::optional<Vec3> thrown;
    // The optional tells a handler that was not run from one that was given a zero vector. The NaN
    // direction has to arrive as exactly zero, since anything thrown by NaN would end up with a
    // NaN position.
    room.Each([&](Stage& stage) {
        AvatarBase::OnPlayerDied.Subscribe(&stage, [&](Ref<AvatarBase>, Vec3 hit) { thrown = hit; });
    });
    room.On(1, [&] { avatars[2]->netView->Call(&Sitter::OnKillPlayer, To::All, Vec3(NAN), 0, WeaponType::Hellfire); });
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_TRUE(avatars[2]->IsDead());
        ASSERT_TRUE(thrown);
        EXPECT_EQ(*thrown, kZero);
    });
}

// The same poses are set twice, and the others must have had one call: the second brings no change
// and is not sent. The owner has none, as it does not call itself.
TEST_F(AvatarsInARoom, HandPosesGoOutOnChangeAndAnOverridePoseInOneUpdate) {
    room.On(2, [&] { avatars[2]->SetHandPoses(HandPose::GunGrip, HandPose::Open); });
    EXPECT_TRUE(room.Until([&] { return avatars[2]->LeftHandPose() == HandPose::GunGrip; }));
    room.On(2, [&] { avatars[2]->SetHandPoses(HandPose::GunGrip, HandPose::Open); });
    room.Run(0.3f);
    room.Each([&] {
        const auto& counts = Network::CallCounts();
        EXPECT_EQ(counts.contains("OnUpdateHandPoses") ? counts.at("OnUpdateHandPoses") : 0, room.Me() == 2 ? 0 : 1);
    });

    const Vec3 onTheRifle{4.0f, 1.4f, 0.5f};
    room.On(2, [&] {
        // The override lasts for one update: the others first see the position on the rifle and
        // then the avatar's own position again, and the owner's flag has cleared itself. A caller
        // that wants to keep the hand there has to set it anew each time.
        avatars[2]->overrideLeftHand = true;
        avatars[2]->leftHandOverridePosition = onTheRifle;
    });
    EXPECT_TRUE(room.Until([&] { return room.Me() == 2 || avatars[2]->networkLeftHandPos == onTheRifle; }));
    EXPECT_TRUE(room.Until([&] { return room.Me() == 2 || avatars[2]->networkLeftHandPos == avatars[2]->Position(); }));
    room.On(2, [&] { EXPECT_FALSE(avatars[2]->overrideLeftHand); });
}

TEST_F(AvatarsInARoom, WeaponsGoIntoTheHolstersAndRemoteCopiesHideThem) {
    // The guns arrive over the network after the avatars do, so the test waits until both holsters
    // of all three avatars are filled on each client.
    ASSERT_TRUE(room.Until([&] {
        return std::ranges::all_of(avatars, [](const Ref<Sitter>& avatar) {
            return avatar->GetWeapon(ThirdPersonRightHolster) && avatar->GetWeapon(ThirdPersonLeftHolster);
        });
    }));
    room.Each([&] {
        EXPECT_EQ(avatars[2]->GetWeaponCount(), 2);
        EXPECT_EQ(avatars[2]->ProjectileSpeed(), avatars[2]->GetWeapon(ThirdPersonRightHolster)->ProjectileSpeed());
        avatars[2]->HideHolsteredWeapons(true);
        EXPECT_FALSE(avatars[2]->GetWeapon(ThirdPersonLeftHolster)->GetObject().IsActive());
        avatars[2]->HideHolsteredWeapons(false);
        EXPECT_TRUE(avatars[2]->GetWeapon(ThirdPersonLeftHolster)->GetObject().IsActive());
    });

    room.On(0, [&] {
        // The ID is taken while the gun can still be reached through its holster, so that the
        // lookup below does not depend on the inactive avatar.
        const int gunId = avatars[2]->GetWeapon(ThirdPersonLeftHolster)->View()->ViewId();
        avatars[2]->GetObject().SetActive(false);
        EXPECT_EQ(avatars[2]->Weapons().Count(), 2) << "a remote copy that is away keeps its guns";
        EXPECT_TRUE(NetView::Find(gunId)) << "and they stay known";
        avatars[2]->GetObject().SetActive(true);
    });
    room.On(2, [&] { Network::Destroy(&avatars[2]->GetObject()); });
    // Six guns less the destroyed avatar's two leave four, so its weapons must go with it on each
    // client and the other avatars must keep theirs.
    EXPECT_TRUE(room.Until([&] { return !avatars[2] && Grabbable::AllItems.Count() == 4; }));
}

/// The real player of client 0, gun in hand, at a thin wall a little ahead of the eyes; client 1 watches.
class APlayerAtAWall : public testing::Test {
protected:
    // The wall is 0.05 m thick at z = 0.7, so it fills 0.675 to 0.725 ahead of the player. Client
    // 0 alone spawns one, which is why both clients wait for a single avatar.
    void SetUp() override {
        room.Each([&](Stage& stage) {
            AddHands(stage);
            stage.Add(R"({"name": "Ground", "position": [0, -0.5, 0],
                          "BoxCollider": {"size": [40, 1, 40], "walkable": true}})");
            stage.Add(R"({"name": "Wall", "position": [0, 1.5, 0.7],
                          "BoxCollider": {"size": [4, 3, 0.05], "walkable": true}})");
        });
        room.Join();
        room.On(0, [&](Stage& stage) {
            avatar = &SpawnLocalPlayer(stage);
            GameManager::Instance()->EnableLocomotion = true;
            ASSERT_TRUE(stage.RunUntil([&] { return avatar->IsLocomotionInitialized(); }, 1.0f));
            // The hand has to be at the holster before it grips, and goes back to rest with the
            // gun. The assertion stops the test if the gun was missed, as nothing after it would
            // mean anything.
            player.ReachToHolster(Right);
            player.Grip(Right);
            player.Rest(Right);
            ASSERT_TRUE(HandOf(Right).HoldingWeapon());
        });
        ASSERT_TRUE(room.Until([&] { return AvatarBase::allAvatars.Count() == 1; }));
        room.Run(0.3f);
    }
    /// Holds the gun out there, aimed along the floor past the wall, and pulls the trigger.
    void ShootFrom(Vec3 hand) {
        room.On(0, [&] {
            player.Reach(Right, hand);
            player.Aim(Right, hand + Vec3(0.0f, 0.0f, 10.0f));
            // The hands are not tested against walls in every step, so the pose is held for a
            // while before the trigger is pulled.
            player.Wait(0.6f);
            player.Pull(Right);
            // An emitter of 0 or more means that the sound was played. It is read right after the
            // pull and overwritten by each shot, so it speaks of the latest one.
            clicked = SoundRef::Find("guns/six_shooter_altdryfire").Emitter() >= 0;
        });
        room.Run(0.3f);
    }
    int Shots() {
        const auto& counts = Network::CallCounts();
        const auto found = counts.find("OnFireProjectile");
        return found == counts.end() ? 0 : found->second;
    }

    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<AvatarPlayer> avatar;
    bool clicked = false;
};

// Both shots are aimed the same way and differ in how far the hand reaches. The muzzle limits of
// 0.75 and 0.65 lie just outside the two faces of the wall, so they prove on which side the gun
// is.
TEST_F(APlayerAtAWall, AMuzzleThroughTheWallDryFiresAndAGunBeforeItShoots) {
    // The count before the first pull serves both shots: the dry fire must leave it as it is, and
    // the real shot must then take exactly one bullet.
    const int loaded = room.On(0, [&] { return HandOf(Right).CurrentWeapon()->bullets; });
    ShootFrom({0.2f, 1.5f, 0.9f});
    room.On(0, [&] {
        const Ref<Weapon> gun = HandOf(Right).CurrentWeapon();
        ASSERT_TRUE(gun);
        EXPECT_GT(gun->MuzzlePosition().z, 0.75f) << "the muzzle is through";
        EXPECT_TRUE(HandOf(Right).FenceDryFire);
        EXPECT_EQ(gun->bullets, loaded);
        EXPECT_TRUE(clicked) << "it clicks as at a fence";
    });
    room.Each([&] { EXPECT_EQ(Shots(), 0) << "nothing goes out"; });

    ShootFrom({0.2f, 1.5f, 0.3f});
    room.On(0, [&] {
        const Ref<Weapon> gun = HandOf(Right).CurrentWeapon();
        EXPECT_LT(gun->MuzzlePosition().z, 0.65f) << "the muzzle is back on this side";
        EXPECT_FALSE(HandOf(Right).FenceDryFire);
        EXPECT_EQ(gun->bullets, loaded - 1);
        EXPECT_FALSE(clicked);
    });
    // Shots counts from the start of the test, so 1 here also means that the dry fire did not go
    // out late.
    room.Each([&] { EXPECT_EQ(Shots(), 1) << "the shot reaches everyone"; });
}

}  // namespace
}  // namespace qh
