/*
 * Exercises the base monster on its own: strength, damage, stumbling, death, return to the pool,
 * range and spawn delay. The fixture builds an offline room, a pool with a single monster and a
 * mode that counts kills; tests draw the monster with Take and strike it with damage made by Hit.
 * The monster has no animations, so a stage step is enough to move it from a timed state to the
 * next. Since the same body is handed out again, several tests finish one life and check that the
 * next starts clean.
 */
#include "engine/navigation/nav_agent.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "game/ai/monsters/monster_animator.h"
#include "game/ai/monsters/monster_rig.h"
#include "game/core/pools/scene_pool.h"
#include "support/stage.h"

namespace qh {
namespace {

using State = MonsterBase::State;

// The pool has one copy, so a test that calls Take twice must first let the monster die, be
// returned or be switched off.
class Monsters : public testing::Test {
protected:
    // The template is defined before the pool is added, because the pool names it in its cache
    // list.
    Monsters() {
        Types::RegisterAs<KillCountingMode>("KillCountingMode");
        stage.DefineTemplate("Zombie", MonsterJson());
        pool = &stage.Add<ScenePool>(
            R"({"name": "Pool", "ScenePool": {"isNetworkScenePool": false,
                "objectCaches": [{"template": "@Zombie", "cacheSize": 1}]}})");
        mode = &stage.Add<KillCountingMode>(R"({"NetView": {}, "KillCountingMode": {}})");
        mode->ActivateGameMode();
        // Offline, this client is master and owns every monster.
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("graveyard", {});
        EXPECT_TRUE(stage.RunUntil(Network::InRoom));
    }

    // The pool hands the monster out at the origin, which the range test relies on, and it is
    // switched on here to begin its life.
    MonsterBase& Take() {
        const Ref<MonsterBase> monster = pool->Instantiate<MonsterBase>(Templates::Find("Zombie"), kZero, kIdentity);
        EXPECT_TRUE(monster);
        monster->GetObject().SetActive(true);
        return *monster;
    }
    // Builds a hit but does not deal it. The zone is the name of a part under Model, "Chest" or
    // "Head"; an empty zone leaves the collider unset, as for a blast. headShot is separate from
    // the zone, so a hit on the head counts as a head shot only if the caller says so.
    static DamageParams Hit(MonsterBase& monster, float damage, std::string_view zone, bool headShot = false) {
        DamageParams dmg(nullptr, WeaponType::Punisher, damage, Vec3(0, 1, -5), monster.Position());
        if (!zone.empty())
            dmg.hitCollider =
                monster.GetObject().Find(std::string("Model/") + std::string(zone))->GetComponent<Collider>();
        dmg.headShot = headShot;
        return dmg;
    }

    Stage stage;
    Ref<ScenePool> pool;
    Ref<KillCountingMode> mode;
};

TEST_F(Monsters, ComeOutOfThePoolAtTheirNewWaveStrengthNotCompoundedWithTheLast) {
    MonsterBase& monster = Take();
    EXPECT_EQ(monster.CurrentStateId(), State::Dormant);
    EXPECT_FALSE(monster.GetNavAgent()) << "a monster that walks no mesh loses its agent";
    EXPECT_EQ(monster.NavAreaMask(), -1);
    ASSERT_TRUE(monster.GetAimingTransform());
    EXPECT_EQ(monster.GetAimingTransform()->Name(), "Chest");
    EXPECT_EQ(monster.GetHeadAimingTransform()->Name(), "Head");

    monster.SetModifiers({2.0f, 1.5f, 1.0f, 1.0f});
    EXPECT_EQ(monster.health, 200.0f);
    // Applied to the authored 100, the factor 3 gives 300; applied to the 200 just set, it would
    // give 600.
    monster.SetModifiers({3.0f, 2.0f, 1.0f, 1.0f});
    EXPECT_EQ(monster.health, 300.0f) << "the authored health times the new factor";

    MonsterModifiers wave;
    // The second argument scales what is added: 1 + 0.5 * 2 = 2 for health, while accuracy gains 0
    // * 2 and stays at 1.
    wave.AddModifiers({0.5f, 0.5f, 0.0f, 0.0f}, 2.0f);
    EXPECT_EQ(wave.healthModifier, 2.0f);
    EXPECT_EQ(wave.accuracyModifier, 1.0f);
}

TEST_F(Monsters, HeadshotsAndStateMultipliersRoundDownToWholeDamage) {
    struct Case {
        float damage, stateMultiplier;
        bool headShot;
        float taken;
    };
    // A head shot doubles the damage before the state's multiplier applies: 7 * 2 * 1 = 14, and 7
    // * 2 * 0.75 = 10.5, rounded down to 10. The body shot keeps its fraction, 7 * 0.75 = 5.25, so
    // only head shots are rounded.
    for (const auto& [damage, stateMultiplier, headShot, taken] : {
             Case{7.0f, 1.0f, true, 14.0f},
             Case{7.0f, 0.75f, true, 10.0f},  // floor(10.5)
             Case{7.0f, 0.75f, false, 5.25f},
         }) {
        MonsterBase& monster = Take();
        monster.SetState(State::Spawn);
        monster.SetState(State::Dormant);
        // The cast changes the monster's own state record, which outlives its return to the pool.
        // It is therefore put back to 1 below, before the copy is let go.
        const_cast<MonsterBase::MonsterState*>(monster.CurrentState())->damageMultiplier = stateMultiplier;
        DamageParams dmg = Hit(monster, damage, headShot ? "Head" : "Chest", headShot);
        EXPECT_TRUE(monster.OnDamaged(dmg));
        EXPECT_FLOAT_EQ(100.0f - monster.health, taken) << damage << " " << stateMultiplier;
        const_cast<MonsterBase::MonsterState*>(monster.CurrentState())->damageMultiplier = 1.0f;
        // Switching the monster off frees the only copy for the next case.
        monster.GetObject().SetActive(false);
    }
}

TEST_F(Monsters, StumbleBackIntoTheStateTheyWereInAndCannotDieWhileRisingWithLimitedDamage) {
    MonsterBase& monster = Take();
    monster.SetAllowStumbling(true);
    monster.InitSpawn(MonsterBase::SpawnedFrom::ScenePoolInstance, MonsterBase::SpawnAnim::SpawnCrawlOut, 0.0f, false,
                      true, true);
    ASSERT_EQ(monster.CurrentStateId(), State::Spawn);
    // Five times its full health, so only the limit can keep it alive.
    DamageParams heavy = Hit(monster, 500.0f, "Chest");
    EXPECT_TRUE(monster.OnDamaged(heavy));
    EXPECT_EQ(monster.health, 1.0f) << "limited damage stops at 1";
    EXPECT_EQ(monster.CurrentStateId(), State::Spawn) << "only additive reactions while rising";

    stage.Step();
    EXPECT_EQ(monster.CurrentStateId(), State::Dormant);
    EXPECT_FALSE(monster.AllowLimitedDamage()) << "it lasts only as long as the spawn";

    // From a state of its own, the stumble returns there rather than to the record's next state.
    monster.SetState(State::Spawn);
    // The monster has 1 health left and its limit has lapsed, so the hit must stay below 1: 0.5
    // leaves it alive to stumble.
    DamageParams light = Hit(monster, 0.5f, "Chest");
    EXPECT_TRUE(monster.OnDamaged(light));
    EXPECT_EQ(monster.CurrentStateId(), State::HitReaction);
    stage.Step();
    EXPECT_EQ(monster.CurrentStateId(), State::Spawn);
}

TEST_F(Monsters, DieOnceFromTheFirstWordAndGoBackToThePoolWhole) {
    MonsterBase& monster = Take();
    monster.SetState(State::Spawn);
    monster.SetState(State::Dormant);
    // An explosion names no collider: the body's death plays.
    DamageParams blast = Hit(monster, 150.0f, "");
    blast.weapon = WeaponType::Dynamite;
    EXPECT_TRUE(monster.OnDamaged(blast));
    EXPECT_TRUE(monster.IsDying());
    EXPECT_EQ(monster.CurrentStateId(), State::Dying);
    EXPECT_EQ(mode->kills, 1);
    EXPECT_EQ(mode->lastWeapon, WeaponType::Dynamite);

    // Calls the handler directly, as if the news of the death had come again from elsewhere. The
    // monster is already dying, so it must be ignored.
    monster.rpc_OnDying(0, WeaponType::Punisher, false, kZero, 0, 1);
    EXPECT_EQ(mode->kills, 1) << "a second word of the same death is no second kill";
    DamageParams again = Hit(monster, 10.0f, "Chest");
    EXPECT_FALSE(monster.OnDamaged(again)) << "the dying take no damage";

    // A Ref can tell whether the monster still exists, which the plain reference could not if it
    // were destroyed during the wait.
    const Ref<MonsterBase> held = &monster;
    ASSERT_TRUE(stage.RunUntil([&] { return !held || !held->GetObject().IsActive(); }, 2.0f));
    ASSERT_TRUE(held) << "released, not destroyed";
    EXPECT_TRUE(pool->IsReleased(monster.GetObject()));

    MonsterBase& back = Take();
    EXPECT_EQ(&back, &monster) << "the pool's only copy";
    EXPECT_FALSE(back.IsDying());
    EXPECT_EQ(back.CurrentStateId(), State::Dormant);
    EXPECT_EQ(back.health, back.defaultHealth);
    DamageParams headShot = Hit(back, 200.0f, "Head", true);
    EXPECT_TRUE(back.OnDamaged(headShot));
    // A second kill is counted only if the first life's dying mark was cleared, or the hit would
    // have been refused.
    EXPECT_EQ(mode->kills, 2);
}

TEST_F(Monsters, BoundTheScoreMultiplierAndWeaponFromTheWire) {
    MonsterBase& monster = Take();
    // Both values lie outside what the game accepts: the unknown weapon becomes Undefined and the
    // multiplier of a million is cut to 5. The death itself still counts.
    monster.rpc_OnDying(0, WeaponType(12345), false, kZero, 0, 1000000);
    EXPECT_EQ(mode->kills, 1);
    EXPECT_EQ(mode->lastWeapon, WeaponType::Undefined);
    EXPECT_EQ(mode->lastMultiplier, 5.0f);
}

TEST_F(Monsters, NameTheMissingStateAndTakeTheFirstRecord) {
    // The only record is Idle, so the Dormant state that a monster starts in cannot be found. It
    // logs this and falls back to the first record.
    stage.DefineTemplate("Stray", R"({"name": "Stray", "MonsterBase": {"usesNavMesh": false,
        "monsterStates": [{"name": "Idle", "state": "Idle"}]}})");
    stage.ExpectFaults(0);
    MonsterBase& stray = stage.Add<MonsterBase>(R"({"template": "Stray"})");
    EXPECT_TRUE(stage.log.Contains("[MonsterBase] Couldn't find missing state: Dormant"));
    EXPECT_EQ(stray.CurrentStateId(), State::Idle);
}

TEST_F(Monsters, ReachTargetsExactlyAtTheirRange) {
    MonsterBase& monster = Take();
    Object& dummy = stage.Add(R"({"name": "Dummy", "position": [0, 0, 1.75]})");
    monster.SetTarget(Ref<Object>(&dummy));
    monster.SetState(State::Spawn);
    EXPECT_TRUE(monster.TargetInRange());
    // The limit is inclusive: 1.75 is in range, and one centimetre more is out.
    dummy.SetPosition(Vec3(0, 0, 1.76f));
    EXPECT_FALSE(monster.TargetInRange());
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

TEST_F(Monsters, WaitDormantThroughTheirSpawnDelay) {
    MonsterBase& monster = Take();
    monster.InitSpawn(MonsterBase::SpawnedFrom::ScenePoolInstance, MonsterBase::SpawnAnim::SpawnClimbUp, 2.0f, false,
                      false, false);
    // Stops just short of the 2 second delay; the 0.3 s allowed next puts the spawn between 1.9
    // and 2.2 seconds.
    stage.Run(1.9f);
    EXPECT_EQ(monster.CurrentStateId(), MonsterBase::State::Dormant);
    ASSERT_TRUE(stage.RunUntil([&] { return monster.CurrentStateId() == MonsterBase::State::Spawn; }, 0.3f));

    // Sent back to the pool before its spawn came, it comes out again without that spawn pending.
    monster.InitSpawn(MonsterBase::SpawnedFrom::ScenePoolInstance, MonsterBase::SpawnAnim::SpawnClimbUp, 1.0f, false,
                      false, false);
    // Returned with a full second of delay still to run. The 1.5 seconds waited after the next
    // Take would be enough for a leftover spawn to fire.
    monster.ReturnToObjectPool();
    ASSERT_FALSE(monster.GetObject().IsActive());
    MonsterBase& back = Take();
    stage.Run(1.5f);
    EXPECT_EQ(back.CurrentStateId(), MonsterBase::State::Dormant);
}

TEST_F(Monsters, SpawnAtLeastOneObjectFromAnAnimationEventAndNameEachCopy) {
    stage.DefineTemplate("Bone", R"({"name": "Bone"})");
    // The animator sits on a child and the monster on its parent, so the bridge has to find its
    // monster further up.
    MonsterAnimator& bridge = stage.Add<MonsterAnimator>(R"({"name": "Walker", "MonsterBase": {"usesNavMesh": false,
        "monsterStates": [{"state": "Dormant"}]}, "children": [{"name": "Rig", "Animator": {}, "MonsterAnimator": {}}]})");
    ASSERT_TRUE(bridge.monster);
    AnimationEvent event;
    event.templateName = "Bone";
    event.floatParameter = 0.5f;
    // A count of 0 still spawns one object and a count of 2 spawns two, which makes the 3 expected
    // below.
    for (const int count : {0, 2}) {
        event.intParameter = count;
        bridge.AE_SpawnObject(event);
    }
    int bones = 0;
    for (const Object& root : Scenes::Roots()) {
        if (!root.Name().starts_with("Bone_")) continue;
        ++bones;
        // The name is the template's, a one-digit index and 36 more characters: 7 + 36 = 43.
        EXPECT_EQ(root.Name().size(), std::string("Bone_0_").size() + 36) << root.Name();
    }
    EXPECT_EQ(bones, 3);

    // With no monster above it, the bridge must report the object by name.
    stage.Add(R"({"name": "Stray", "Animator": {}, "MonsterAnimator": {}})");
    EXPECT_TRUE(stage.log.Contains("[MonsterAnimator] ERROR: missing MonsterBase component on: Stray"));
}

}  // namespace
}  // namespace qh
