/*
 * Drives the Bartender, enraged monsters and the burning molotov area on a bare stage, and checks
 * the health, states and looks that result. Tests of the Bartender send hits through
 * boss.OnDamaged or peers' values through the behaviour's net_ methods, then read the outcome back
 * from the boss, his behaviour and his state machine. The last two tests build a stage of their
 * own. A check right after a call sees what took effect at once; what needs time is reached by
 * stage.Run or RunUntil first.
 */
#include <cmath>
#include <limits>

#include "engine/render/assets/material.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "game/ai/monsters/monster_base.h"
#include "game/bosses/bartender/bartender_boss_behavior.h"
#include "game/bosses/bartender/enraged_monster.h"
#include "game/bosses/bartender/molotov_volume_trigger.h"
#include "game/bosses/boss.h"
#include "game/weapons/damage/weapon_phantom.h"
#include "support/stage.h"

namespace qh {
namespace {

/// The Bartender as the saloon's wave level places him, alone on a stage: no wave mode, so no phase and no players.
class Bartender : public testing::Test {
protected:
    Bartender()
        : boss(stage.Add<Boss>(R"({"template": "Bosses/Bartender/Bartender", "position": [0, 0, 8.6]})")),
          behavior(*boss.GetBehavior<BartenderBossBehavior>()) {
        boss.SetBehavior(Ref<BossBehavior>(&behavior));
    }

    // Gives an empty name when the machine has no current state, so a comparison fails plainly
    // instead of reading through null.
    std::string StateName() const {
        const BossState* state = boss.StateMachine->GetCurrentState();
        return state ? state->Name : "";
    }
    // Builds a fresh hit with no shooter, landing kUp above his position; the type is set
    // afterwards because the constructor call does not take it.
    DamageParams Hit(float damage, EDamageType type) const {
        DamageParams dmg(nullptr, WeaponType::Punisher, damage, kZero, boss.Position() + kUp);
        dmg.type = type;
        return dmg;
    }

    // Declaration order matters: the constructor adds the boss to the stage and takes the
    // behaviour from the boss, and members are initialised in this order. Both references point at
    // objects made on the stage, so the stage must outlive their use.
    Stage stage;
    Boss& boss;
    BartenderBossBehavior& behavior;
};

TEST_F(Bartender, OnlyFireHurtsHimAndItStaggersHimOnceWhileAnEnragingHitEnragesHim) {
    ASSERT_EQ(StateName(), "Hidden");
    const float full = boss.health;

    // Without ready players the cap on every hit but fire is nothing; acid does nothing either.
    for (const EDamageType type : {EDamageType::Ranged, EDamageType::Explosive, EDamageType::Acid}) {
        DamageParams dmg = Hit(50.0f, type);
        boss.OnDamaged(dmg);
        EXPECT_EQ(boss.health, full) << static_cast<int>(type);
    }

    // Fire burns him in full and staggers him to the right at a middle place; a second burn does not restart it.
    DamageParams burn = Hit(40.0f, EDamageType::Burning);
    boss.OnDamaged(burn);
    EXPECT_EQ(boss.health, full - 40.0f);
    EXPECT_EQ(behavior.State(), BartenderBossBehavior::EState::MolotovStagger);
    EXPECT_EQ(StateName(), "StaggerRight");
    stage.Run(0.2f);
    DamageParams again = Hit(40.0f, EDamageType::Burning);
    boss.OnDamaged(again);
    EXPECT_EQ(StateName(), "StaggerRight");

    // An enraging hit does no damage, enrages him and sets him growing.
    DamageParams rage = Hit(100.0f, EDamageType::Enraging);
    boss.OnDamaged(rage);
    // Two burns of 40 make the 80: the second one hurt him too, though it left the stagger alone,
    // and the enraging 100 took nothing.
    EXPECT_EQ(boss.health, full - 80.0f);
    EXPECT_EQ(behavior.State(), BartenderBossBehavior::EState::EnragedAttack);
    EXPECT_EQ(StateName(), "BottleToEnraged");
    // An ASSERT, because the material check below means nothing before he is fully grown. The
    // growth has to end exactly on EnragedModelScale for this equality to hold.
    ASSERT_TRUE(stage.RunUntil([&] { return behavior.Scale() == behavior.EnragedModelScale; }, 5.0f));
    const Ref<SkinnedMeshRenderer> figure = boss.GetComponentInChildren<SkinnedMeshRenderer>();
    EXPECT_EQ(figure->OwnMaterial()->GetFloat("_EnrageDissolve"), 1.0f) << "the rage shows in full at his full size";
    EXPECT_FALSE(boss.AllowDissolve(EDissolveDirection::Out)) << "he never dissolves";
}

TEST_F(Bartender, PeersValuesThatIndexOrNameNothingAreDropped) {
    behavior.net_SetState(99);
    behavior.net_SetState(-1);
    EXPECT_EQ(behavior.State(), BartenderBossBehavior::EState::Intro) << "no wave, so no phase";
    behavior.net_SetMolotovType(3);
    EXPECT_EQ(behavior.NextMolotovType(), EDamageType::Enraging);
    behavior.net_SetMolotovType(8);
    EXPECT_EQ(behavior.NextMolotovType(), EDamageType::Burning);
    behavior.net_SetCurrentSpawnPoint(7);
    EXPECT_FALSE(behavior.CurrentSpawnPoint());
    const Vec3 before = boss.Position();
    // NaN compares unequal even to itself, so a position that had taken it would fail the
    // comparison with the one saved before.
    behavior.net_SetSpawnTransform(Vec3(std::numeric_limits<float>::quiet_NaN()), kIdentity);
    EXPECT_EQ(boss.Position(), before);
    // There is no bottle 12 here. The first call brings an infinite position and the second a
    // finite one, so the second shows that an unknown index alone must leave the map empty,
    // without an entry being added for it.
    behavior.net_OnBottleDestroyed(12, Vec3(std::numeric_limits<float>::infinity()));
    behavior.net_OnBottleDestroyed(12, kZero);
    EXPECT_TRUE(behavior.Molotovs().empty());
}

TEST_F(Bartender, TheEnrageIndexWrapsIntoAShorterList) {
    behavior.net_SetEnrageTargets({1, 1, 2, 2, 3, 3});
    // Five steps from 0 bring the index to 5, the last of six entries.
    for (int i = 0; i < 5; ++i) behavior.net_SetNextTarget();
    EXPECT_EQ(behavior.EnrageTargetIndex(), 5);
    // The index stands at 5 while the new list ends at 1: 5 % 2 = 1, and one step on, 2 % 2 = 0.
    behavior.net_SetEnrageTargets({4, 4});
    behavior.net_SetNextTarget();
    EXPECT_EQ(behavior.EnrageTargetIndex(), 0) << "5 wraps to 1 in a list of two, and then moves on";
}

TEST(EnragedMonsters, ShiftTheirLookRaiseTheirHealthAndDamageAndGiveTheDamageBackWhenSwitchedOff) {
    Stage stage;
    const Ref<MonsterBase> ghoul =
        &stage.Add<MonsterBase>(R"({"template": "Monsters/Ghoul", "children": [{"name": "Claw",
            "SphereCollider": {"radius": 0.1, "isTrigger": true}, "WeaponPhantom": {"DefaultDamage": {"Amount": 10}}}]})");
    EnragedMonster& rage = *ghoul->GetComponent<EnragedMonster>();
    WeaponPhantom& claw = *ghoul->GetComponentInChildren<WeaponPhantom>(Inactive::Include);
    const Ref<SkinnedMeshRenderer> body = ghoul->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_FALSE(rage.IsEnabled()) << "monsters come calm";
    const float health = ghoul->health;
    // Kept to compare by pointer later: another copy of the material with equal values would not
    // pass.
    const std::shared_ptr<Material> calm = body->SharedMaterial();

    // Each switch-on multiplies what the monster has then: its damage came back in between, its health did not. The
    // look shifts over a second, halfway at half a second.
    for (const float times : {1.5f, 2.25f}) {
        // With a health of 100 the first pass gives 150 and the second 225, as the raised health
        // is the base of the next rise; the claw starts from 10 both times and reaches 15.
        rage.SetEnabled(true);
        EXPECT_FLOAT_EQ(claw.DefaultDamage.Amount, 15.0f);
        EXPECT_FLOAT_EQ(ghoul->health, health * times);
        EXPECT_EQ(ghoul->defaultHealth, ghoul->health);
        EXPECT_EQ(body->SharedMaterial()->name, "Characters/FigureEnraged (Instance)");
        stage.Run(0.5f);
        EXPECT_NEAR(body->SharedMaterial()->GetFloat("_EnrageDissolve"), 0.5f, 0.02f);
        // 0.5 + 0.6 = 1.1 seconds, past the end of the shift, so the value must be exactly 1 and
        // the shift over.
        stage.Run(0.6f);
        EXPECT_EQ(body->SharedMaterial()->GetFloat("_EnrageDissolve"), 1.0f);
        EXPECT_FALSE(rage.IsShifting());
        // The second pass leaves the rage on, so that the deactivation after the loop has
        // something to undo.
        if (times == 1.5f) {
            rage.SetEnabled(false);
            EXPECT_EQ(claw.DefaultDamage.Amount, 10.0f) << "exactly as authored";
            EXPECT_EQ(body->SharedMaterial(), calm) << "the monster's own copy, which its dissolve writes to";
        }
    }

    // Back to the pool it calms down for good, keeping the health it gained.
    ghoul->GetObject().SetActive(false);
    EXPECT_FALSE(rage.IsEnabled());
    EXPECT_EQ(claw.DefaultDamage.Amount, 10.0f);
    EXPECT_EQ(body->SharedMaterial(), calm);
}

TEST(MolotovAreas, BurnWhatStandsInThemEveryHalfSecondForFiveSecondsEachOnce) {
    Stage stage;
    Damageable& drunk =
        stage.Add<Damageable>(R"({"name": "Drunk", "position": [0.5, 0, 0], "Damageable": {"health": 100}})");
    MolotovVolumeTrigger& fire = stage.Add<MolotovVolumeTrigger>(R"({"template": "Bosses/Bartender/FireArea"})");
    // The Ref turns false once the area is destroyed, which the plain reference cannot show; fire
    // is not used after the long run for that reason.
    const Ref<MolotovVolumeTrigger> area = &fire;
    fire.m_Type = EDamageType::Burning;
    fire.DotDps = 7.0f;
    fire.Duration = 5.0f;
    fire.AddTarget(&drunk);
    // A second entry for the same target would burn it twice per tick.
    fire.AddTarget(&drunk);
    EXPECT_EQ(fire.TargetCount(), 1) << "each once";
    // 7 per second at a tick each half second is 3.5 a tick; five seconds hold 5 / 0.5 = 10 ticks,
    // so 35. The run goes half a second past Duration, so an eleventh tick would show in the
    // health.
    stage.Run(5.5f);
    EXPECT_FLOAT_EQ(drunk.health, 100.0f - 35.0f) << "ten ticks of 3.5 from its first frame";
    EXPECT_TRUE(stage.RunUntil([&] { return !area; }, 1.0f)) << "then it goes out";
}

}  // namespace
}  // namespace qh
