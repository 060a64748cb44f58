/*
 * Tests the avatar's own rules on one offline client: creation data, lookups, damage, death and
 * return, immunity, smoothing of movement, network updates and hit streaks. The fixture registers
 * two small avatar types, defines a template for each and joins an offline room, so avatars can be
 * spawned as in a real match. Most tests spawn one, call the handler that an event would call, and
 * read the state it leaves. Being offline, this client owns what it spawns and decides its health.
 */
#include "game/avatar/avatar_base.h"
#include "engine/audio/sound.h"
#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/app/game_manager.h"
#include "game/body/avatar_body.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "support/hands.h"

namespace qh {
namespace {

// A plain avatar that makes three inherited members public, so that tests can set the head's
// network pose and read the shared subscription flag.
struct Sitter : AvatarBase {
    using AvatarBase::networkCenterEyePos;
    using AvatarBase::networkCenterEyeRot;
    using AvatarBase::subscribedToNetEvents;
};

// Lives outside the fixture and is not reset between tests. The death test expects exact counts
// from zero, so another test that subscribes CountDeath has to clear it first.
int deaths = 0;
void CountDeath(Ref<AvatarBase>, Vec3) {
    ++deaths;
}

// Adds nothing to a bot; it exists to be registered and spawned under a name of its own.
struct TestBot : AvatarBot {};

class Avatars : public testing::Test {
protected:
    // The order matters: the types are registered before the templates name them, and the room is
    // joined last, once everything that can be spawned in it is defined.
    void SetUp() override {
        Types::Register<Sitter, TestBot>();
        AddHands(stage);
        for (const std::string_view type : {"Sitter", "TestBot"}) {
            // Doubled braces are how fmt writes a single one. The type's name is both the
            // template's name and the component's key, which lets Spawn find the template from the
            // type alone.
            stage.DefineTemplate(type, fmt::format(R"({{"NetView": {{}}, "{}": {{"animEffects": [
                {{"name": "Stomp", "soundFX": "guns/revolver_shot"}}]}},
                "children": [{{"name": "Body", "AvatarBody": {{}}}}]}})",
                                                   type));
        }
        // The full humanoid figure, for the test that needs a living body; the two templates above
        // have just a bare child with an AvatarBody.
        stage.DefineTemplate("Walker", R"({"template": "Humanoid/Body", "NetView": {}, "Sitter": {}})");
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("saloon", {});
    }
    // Creates an avatar through the network from the template named like T. The two steps let it
    // initialize before the test looks at it.
    template <class T = Sitter>
    T& Spawn(const Value::List& data = {}) {
        T& avatar = *Network::Instantiate(NameOfType(typeid(T)), kZero, kIdentity, data)->GetComponent<T>();
        stage.Step(2);
        return avatar;
    }

    Stage stage;
};

TEST_F(Avatars, CreationDataGivesTheLookAndTheSpectatorFlagButNotToABot) {
    // The first value of the creation data is the look and the second the spectator flag. A list
    // may stop early: without a flag the avatar is no spectator, and without a look it is
    // Outlaw_01.
    const Value::List sheriff{int(CharacterVariation::Sheriff_01)};
    const Value::List watcher{int(CharacterVariation::Sheriff_01), true, false};
    const struct {
        Value::List data;
        CharacterVariation look;
        bool spectator;
    } cases[] = {{{}, CharacterVariation::Outlaw_01, false},
                 {sheriff, CharacterVariation::Sheriff_01, false},
                 {watcher, CharacterVariation::Sheriff_01, true}};
    for (const auto& each : cases) {
        const Sitter& avatar = Spawn(each.data);
        EXPECT_EQ(avatar.PrefabVariation(), each.look);
        EXPECT_EQ(avatar.IsSpectator(), each.spectator);
        EXPECT_TRUE(avatar.IsInitialized());
        EXPECT_EQ(avatar.PrefabName(), "Sitter");
    }
    // The same list that made a spectating sheriff has no effect on a bot.
    const TestBot& bot = Spawn<TestBot>(watcher);
    EXPECT_EQ(bot.PrefabVariation(), CharacterVariation::Outlaw_01);
    EXPECT_FALSE(bot.IsSpectator());
    EXPECT_TRUE(bot.IsBot());
}

TEST_F(Avatars, FindersAnswerForIdsThatNoAvatarHas) {
    const Sitter& avatar = Spawn();
    EXPECT_EQ(AvatarBase::FindAvatar(avatar.ViewID()), &avatar);
    EXPECT_EQ(AvatarBase::FindAvatar(Ref<NetPlayer>(&Network::LocalPlayer())), &avatar);
    EXPECT_EQ(AvatarBase::FindNetPlayer(avatar.ViewID()), &Network::LocalPlayer());
    EXPECT_EQ(AvatarBase::FindName(avatar.ViewID()), avatar.Name());
    // An unknown id or a null player gives an empty result, not a failure, and the name of an
    // unknown id is the number itself as text.
    EXPECT_FALSE(AvatarBase::FindAvatar(-1));
    EXPECT_FALSE(AvatarBase::FindAvatar(Ref<NetPlayer>()));
    EXPECT_EQ(AvatarBase::FindName(-1), "-1");
    EXPECT_FALSE(AvatarBase::FindNetPlayer(avatar.ViewID() + 1));
}

TEST_F(Avatars, TheStatisticsReceiverListensWhileAnyAvatarExists) {
    Sitter& first = Spawn();
    Sitter& second = Spawn();
    // The flag is static, one for all avatars. It must drop once both are gone, and rise again for
    // an avatar that comes later.
    EXPECT_TRUE(Sitter::subscribedToNetEvents);
    for (Sitter* avatar : {&first, &second}) {
        Network::Destroy(&avatar->GetObject());
        stage.Step(2);
    }
    EXPECT_FALSE(Sitter::subscribedToNetEvents);
    Spawn();
    EXPECT_TRUE(Sitter::subscribedToNetEvents);
}

TEST_F(Avatars, AnAnimationEventPlaysTheEffectOfItsName) {
    Sitter& avatar = Spawn();
    // The template knows no "Stamp", so nothing plays and the sound has no emitter, which shows as
    // a negative number.
    avatar.OnPlayAnimEffect("Stamp", nullptr);
    EXPECT_LT(SoundRef::Find("guns/revolver_shot").Emitter(), 0);
    avatar.OnPlayAnimEffect("Stomp", nullptr);
    EXPECT_GE(SoundRef::Find("guns/revolver_shot").Emitter(), 0);
}

TEST_F(Avatars, AHeadShotDealsTheFloorOfTwiceTheDamageAndARifleMarksItsKill) {
    const struct {
        float damage;
        WeaponType weapon;
        float left;
        WeaponType recorded;
    } cases[] = {{33.4f, WeaponType::LongShot, 34.0f, WeaponType::RifleHeadshot},
                 {33.5f, WeaponType::TriShot, 33.0f, WeaponType::RifleHeadshot},
                 {33.5f, WeaponType::Hellfire, 33.0f, WeaponType::Hellfire}};
    // Doubling comes before rounding down: 33.4 gives 66.8, so 66 is dealt and 34 of 100 remain,
    // while 33.5 gives 67 and leaves 33. Rounding first would give 66 in both cases.
    for (const auto& each : cases) {
        Sitter& avatar = Spawn();
        DamageParams hit(nullptr, each.weapon, each.damage, kForward, avatar.Position());
        hit.headShot = true;
        EXPECT_TRUE(avatar.OnDamaged(hit));
        // OnDamaged changes the hit it is given: the two rifles are recorded as RifleHeadshot,
        // while Hellfire keeps its own name.
        EXPECT_EQ(hit.weapon, each.recorded) << each.damage;
        EXPECT_EQ(avatar.health, each.left) << each.damage;
        EXPECT_EQ(avatar.RealHealth(), each.left) << "with nobody to blame, this client decides";
    }
}

TEST_F(Avatars, HitsOnTheImmuneOrTheDeadChangeNothingAndOneDeathBringsItBackAlone) {
    AvatarBase::OnPlayerDied.Subscribe(&CountDeath);
    Sitter& avatar = Spawn();
    const auto hit = [&](float damage) {
        DamageParams shot(nullptr, WeaponType::Hellfire, damage, kForward, avatar.Position());
        return avatar.OnDamaged(shot);
    };
    // Immunity shows in two ways, the flag set here and the special health value below, and either
    // one makes OnDamaged answer false.
    avatar.SetInvulnerable(true);
    EXPECT_FALSE(hit(30.0f));
    avatar.SetInvulnerable(false);
    avatar.health = Damageable::INVULNERABLE_HEALTH;  // as an immune owner streams it
    EXPECT_FALSE(hit(30.0f));
    // Also turns the special health value back into the full 100.
    avatar.ResetInvulnerability();
    EXPECT_EQ(avatar.health, 100.0f);

    EXPECT_TRUE(hit(150.0f));
    EXPECT_TRUE(avatar.IsDead());
    // A hit on a dead avatar is refused, so it cannot raise the death event a second time.
    EXPECT_FALSE(hit(30.0f));
    EXPECT_EQ(deaths, 1);

    // Without a mode to ask, the owner brings it back itself when the respawn time is up.
    stage.Run(GameManager::Instance()->respawnTimeSecs - 0.5f);
    EXPECT_TRUE(avatar.IsDead());
    stage.Run(1.0f);
    EXPECT_FALSE(avatar.IsDead());
    EXPECT_TRUE(avatar.IsAvatarInvulnerable());
    EXPECT_EQ(avatar.RealHealth(), 100.0f);
    // The immunity began during the second just run, so a full immunity time from here must
    // outlast it.
    stage.Run(GameMode::InvulnerabilityTime());
    EXPECT_FALSE(avatar.IsAvatarInvulnerable());

    // RespawnNow skips the wait and the dissolve.
    EXPECT_TRUE(hit(150.0f));
    stage.Step(2);
    avatar.RespawnNow();
    stage.Step(2);
    EXPECT_FALSE(avatar.IsDead());
    EXPECT_EQ(deaths, 2);
}

TEST_F(Avatars, ARootWithinAMetreGlidesToItsTargetAndFurtherJumpsAndTheHeadComesAlong) {
    Sitter& avatar = *Network::Instantiate("Walker", kZero, kIdentity)->GetComponent<Sitter>();
    stage.Step(2);
    ASSERT_TRUE(avatar.Body() && avatar.Body()->isAlive);
    avatar.networkCenterEyePos = Vec3(0.0f, 1.7f, 0.0f);

    // The target is 0.9 m away, within the metre, so one call covers a part of the way. The bounds
    // leave the exact share open.
    avatar.Interpolate(Vec3(0.9f, 0.0f, 0.0f), kIdentity);
    const float glided = avatar.Position().x;
    EXPECT_GT(glided, 0.1f);
    EXPECT_LT(glided, 0.8f);
    EXPECT_THAT(avatar.networkCenterEyePos, IsWithin(1e-5f, Vec3(glided, 1.7f, 0.0f))) << "the head moves with it";

    const Quat turned = AngleAxis(90.0f, kUp);
    // Measured from where the glide ended, so the distance is 1.1 m however far that was, and the
    // avatar must jump.
    const Vec3 far = Vec3(glided + 1.1f, 0.0f, 0.0f);
    avatar.Interpolate(far, turned);
    EXPECT_THAT(avatar.Position(), IsWithin(1e-5f, far));
    EXPECT_LT(Angle(avatar.Rotation(), turned), 0.01f);
    EXPECT_LT(Angle(avatar.networkCenterEyeRot, turned), 0.01f) << "and turns with it";
}

TEST_F(Avatars, FiringEndsASpawnsProtectionUnlessThePointItselfProtects) {
    stage.Add(R"({"name": "Points", "children": [
        {"name": "Guarded", "SpawnPoint": {"enableInvulnerability": true}},
        {"name": "Open", "position": [5, 0, 0], "SpawnPoint": {}}]})");
    stage.Add(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {}})");
    stage.Step();
    // Finds a point by its name, so the test does not depend on the order in which the manager
    // numbers them. The loop ends at the first index without a point, and -1 means that there is
    // no such name.
    const auto index = [](std::string_view name) {
        for (int i = 0; SpawnManager::GetSpawnPoint(i); ++i) {
            if (SpawnManager::GetSpawnPoint(i)->Name() == name) return i;
        }
        return -1;
    };
    Sitter& avatar = Spawn();

    avatar.SpawnAt(index("Guarded"), false);
    EXPECT_TRUE(avatar.IsAvatarInvulnerable());
    // Called as for a shot. On the guarded point the immunity stays.
    avatar.CheckResetInvulnerability();
    EXPECT_TRUE(avatar.IsAvatarInvulnerable()) << "the point keeps it safe";

    avatar.RespawnAt(index("Open"), false);
    avatar.OnRespawn(true, false);
    EXPECT_TRUE(avatar.IsAvatarInvulnerable());
    avatar.CheckResetInvulnerability();
    EXPECT_FALSE(avatar.IsAvatarInvulnerable()) << "a shot ends it at once";
    // Runs past the time at which the immunity would have ended by itself, to show that its end
    // changes nothing more.
    stage.Run(GameMode::InvulnerabilityTime() + 0.5f);
    EXPECT_FALSE(avatar.IsAvatarInvulnerable());
}

TEST_F(Avatars, AnUpdateThatIsNotFiniteIsDroppedWhole) {
    Sitter& avatar = Spawn();
    // Packs an update in the order in which OnStream reads it, with the health first and the
    // head's position third.
    const auto update = [](float health, Vec3 head) {
        return NetStream(Value::List{ToValue(health), ToValue(0), ToValue(head), ToValue(kIdentity), ToValue(kZero),
                                     ToValue(kIdentity), ToValue(kZero), ToValue(kIdentity)});
    };
    // In the first update the health of 50 is a good value and just the head is not a number.
    // Health must stay at 100 even so, because one bad value discards the rest of the update too.
    for (NetStream stream : {update(50.0f, Vec3(NAN)), update(INFINITY, kUp), update(NAN, kUp)}) {
        avatar.OnStream(stream);
        EXPECT_EQ(avatar.health, 100.0f);
        EXPECT_EQ(avatar.RealHealth(), 100.0f);
    }
    NetStream fine = update(50.0f, kUp);
    avatar.OnStream(fine);
    EXPECT_EQ(avatar.health, 50.0f);
}

TEST_F(Avatars, TheHitStreakGrowsWithHitsAndAMissEndsIt) {
    Sitter& avatar = Spawn();
    std::vector<int> streaks;
    AvatarBase::OnBulletsHit.Subscribe(&stage, [&](Ref<AvatarBase>, int streak) { streaks.push_back(streak); });
    // Misses are stored negated, so a miss that still reported the streak of 2 would show as -2.
    // The expected 0 means that the streak is cleared before the event goes out.
    AvatarBase::OnBulletsMissed.Subscribe(&stage, [&](Ref<AvatarBase>, int streak) { streaks.push_back(-streak); });
    avatar.OnBulletHit();
    avatar.OnBulletHit();
    avatar.OnBulletMissed();
    avatar.OnBulletHit();
    EXPECT_EQ(streaks, (std::vector{1, 2, 0, 1}));
    EXPECT_EQ(avatar.Stats()->HitStreak(), 1);
}

}  // namespace
}  // namespace qh
