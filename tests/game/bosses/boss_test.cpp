/*
 * Exercises a boss on one local stage with no second client: damage and hit reactions, death,
 * state changes, gated actions, targeting, paths, projectiles and animation events. The fixture's
 * tests mostly spawn the Brute from JSON, push it with a hit, an event or a forced state, run the
 * stage for a while, and then read its health, state name or target. The EveryBoss tests loop over
 * a table of the real boss templates instead, and check health scaling, messages about absent
 * parts, and poses that are sent. Stage time matters, because cooldowns, clips and transitions
 * advance only as the stage runs.
 */
#include <climits>
#include <limits>

#include "engine/physics/collider.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "engine/scene/time.h"
#include "game/ai/paths/spline_occupant.h"
#include "game/ai/paths/spline_path.h"
#include "game/bosses/bartender/bartender_boss_behavior.h"
#include "game/bosses/boss_anim_events.h"
#include "game/bosses/boss_rig.h"
#include "game/bosses/boss_spline_branch_node.h"
#include "game/bosses/dandy/dandy_boss_behavior.h"
#include "game/bosses/judge/judge_boss_behavior.h"
#include "game/bosses/skeleton/skeleton_boss_behavior.h"
#include "game/core/entity_manager.h"
#include "game/weapons/bullets/projectile.h"
#include "support/stage.h"

namespace qh {
namespace {

class Bosses : public testing::Test {
protected:
    // Members are built before this body runs, so the stage already exists when the rig is
    // registered, and Warden is a known type before a test reads JSON that names it.
    Bosses() { RegisterBossRig(); }

    // Both strings are spliced into the Brute's JSON as they stand: `extraStates` must start with
    // a comma, since it follows the last state, and `behavior` must end with one, since more
    // members follow it. A `behavior` that is not empty also sets StartBehavior.
    Boss& Spawn(std::string_view extraStates = "", std::string_view behavior = "") {
        return stage.Add<Boss>(BruteJson(extraStates, behavior));
    }
    // A machine with no current state gives an empty name, so a comparison fails plainly where a
    // null pointer would have been read.
    static std::string StateName(const Boss& boss) {
        const BossState* state = boss.StateMachine->GetCurrentState();
        return state ? state->Name : "";
    }
    /// A hit from no player, as a blast or a monster gives: only the authority counts it.
    static DamageParams Hit(Boss& boss, float damage, bool onChest = false) {
        DamageParams dmg(nullptr, WeaponType::Punisher, damage, kZero, boss.Position() + kForward);
        // The collider is what ties the hit to the chest's HitPhantom and its scalar of 2. Without
        // it the damage counts once, as the later hit of 100 shows.
        if (onChest) dmg.hitCollider = boss.GetObject().Find("Pivot/Model/Chest")->GetComponent<Collider>();
        return dmg;
    }

    Stage stage;
};

TEST_F(Bosses, RoarOnSpawnThenFlinchIntoTheHurtStateOncePerCooldown) {
    Boss& boss = Spawn();
    EXPECT_EQ(StateName(boss), "Roar") << "entered on enable, on this client alone";
    EXPECT_TRUE(boss.IsActive());
    EXPECT_EQ(EntityManager<Boss>::GetEntries().size, 1);
    ASSERT_TRUE(stage.RunUntil([&] { return StateName(boss) == "Ready"; }, 2.0f)) << "once the roar has played";

    // A tenth of its health staggers it; the chest's scalar of 2 doubles what it takes.
    DamageParams dmg = Hit(boss, 100.0f, true);
    EXPECT_FALSE(boss.OnDamaged(dmg));
    // 1000 - 100 x 2 = 800. That is a fifth of its health, inside the reaction's range of 10 to
    // 100 percent.
    EXPECT_EQ(boss.health, 800.0f);
    EXPECT_EQ(StateName(boss), "Hurt");
    ASSERT_EQ(boss.HitReactionCooldowns().size(), 1u);
    EXPECT_TRUE(boss.HitReactions.empty()) << "out of the list while it cools down";

    // Cooling down, the next hit does not stagger; the reaction comes back a second later.
    ASSERT_TRUE(stage.RunUntil([&] { return StateName(boss) == "Ready"; }, 2.0f));
    // This hit is a tenth of 1000 and would stagger by its size, so only the cooldown can keep the
    // boss in Ready. The flinch lasts 0.3 s and the cooldown 1 s, which leaves about 0.7 s of it
    // at this point.
    DamageParams again = Hit(boss, 100.0f);
    boss.OnDamaged(again);
    EXPECT_EQ(boss.health, 700.0f);
    EXPECT_EQ(StateName(boss), "Ready");
    stage.Run(1.1f);
    EXPECT_EQ(boss.HitReactions.size(), 1u);
    EXPECT_EQ(boss.HitReactions.front().ID, 0) << "found by the id that travels";

    // Nothing of zero damage counts.
    DamageParams nothing = Hit(boss, 0.0f);
    boss.OnDamaged(nothing);
    EXPECT_EQ(boss.health, 700.0f);
}

TEST_F(Bosses, DieIntoTheDeathStateAndDissolveOnlyAfterItsAnimation) {
    Boss& boss = Spawn();
    static int deaths = 0;
    // The unary plus turns the lambda into a plain function pointer. Such a lambda can capture
    // nothing, so the count it raises has to be static.
    boss.evt_OnCharacterDead.Subscribe(+[](Ref<Boss>) { ++deaths; });
    DamageParams dmg = Hit(boss, 5000.0f);
    boss.OnDamaged(dmg);
    EXPECT_TRUE(boss.IsDead());
    // 5000 against 1000 leaves 0, not -4000: health stops at zero.
    EXPECT_EQ(boss.health, 0.0f);
    EXPECT_EQ(StateName(boss), "Die");
    EXPECT_FALSE(boss.IsActive()) << "a destroying dissolve deactivates at its start";
    // The boss is already inactive while its 0.4 s death clip is still awaited, so being inactive
    // does not mean that the death has played out.
    EXPECT_TRUE(boss.IsWaitingForAnimation());
    EXPECT_EQ(EntityManager<Boss>::GetEntries().size, 1) << "still in the registry until it is released";

    // Another copy's announcement of the same death changes nothing.
    boss.net_OnDead(dmg.ToBuffer(), -1);
    EXPECT_EQ(deaths, 1);

    // Hits on a dead boss are ignored, and a second killing blow announces nothing.
    DamageParams late = Hit(boss, 5000.0f);
    boss.OnDamaged(late);
    EXPECT_EQ(deaths, 1);
    ASSERT_TRUE(stage.RunUntil([&] { return !boss.IsWaitingForAnimation(); }, 2.0f));
    // Die has no transitions, so the machine stays there once the clip has ended.
    EXPECT_EQ(StateName(boss), "Die");
}

TEST_F(Bosses, SuicideGetsPastTheBehaviourButNotInvulnerability) {
    Boss& boss = Spawn("", R"("Warden": {"DamageCap": 100},)");
    // Warden reports the Judge's behaviour type, which is the StartBehavior that BruteJson writes
    // when it is given a behaviour. That match is what makes Warden the current one.
    ASSERT_TRUE(boss.GetCurrentBehavior<Warden>());
    Warden& warden = *boss.GetCurrentBehavior<Warden>();

    // The behaviour caps a hit at 100, and then refuses hits altogether.
    DamageParams big = Hit(boss, 400.0f);
    boss.OnDamaged(big);
    EXPECT_EQ(boss.health, 900.0f);
    // The flag turns both CanDamage and CanApplyDamage to false, so the next hit takes nothing,
    // not even the capped 100.
    warden.refuseHits = true;
    DamageParams refused = Hit(boss, 400.0f);
    boss.OnDamaged(refused);
    EXPECT_EQ(boss.health, 900.0f);

    boss.SetInvulnerable(true);
    boss.Suicide();
    EXPECT_FALSE(boss.IsDead()) << "invulnerability still refuses it";
    boss.SetInvulnerable(false);
    // The cap of 100 and the refusal both still stand, with 900 health left. Only invulnerability
    // has changed since the call that failed, so this one has to get past the other two by itself.
    boss.Suicide();
    EXPECT_TRUE(boss.IsDead()) << "neither refusal nor cap keeps the kill plane from working";
}

TEST_F(Bosses, TheKillPlaneIsASquaredDistanceAboveFortyThousand) {
    for (const float metres : {200.0f, 200.5f}) {
        SCOPED_TRACE(metres);
        Boss& boss = Spawn();
        boss.GetObject().SetPosition(boss.Position() + Vec3(metres, 0.0f, 0.0f));
        stage.Step(2);
        // The limit itself is still allowed: 200 squared is 40000, which is not above it, while
        // 200.5 squared is 40200.25.
        EXPECT_EQ(boss.IsDead(), metres > 200.0f);
        // Removed at once, so that the next distance is tried with no earlier boss left on the
        // stage.
        DestroyImmediate(boss.GetObject());
    }
    stage.ExpectFaults(0);
}

TEST_F(Bosses, ATransitionThatIsRefusedIsDroppedAndTheStateGoesOn) {
    // "Loop" first asks for itself, which the machine refuses; it must still leave for "Ready" in time.
    Boss& boss = Spawn(R"(, {"Name": "Loop", "Transitions": [
        {"Destination": "Loop", "Condition": {"Cooldown": "self", "CooldownMin": 10, "CooldownMax": 10}},
        {"Destination": "Ready", "Condition": {"TimeInStateMin": 0.3}}]})");
    // Sets the state directly, without waiting for the roar to end. The lower-case name must still
    // find "Loop".
    boss.StateMachine->SetStateByID(BossStateMachine::GetStateID("loop"));
    ASSERT_EQ(StateName(boss), "Loop");
    // The refused transition is listed first. If a refusal ended the frame's search for good, the
    // entry for Ready after it would never get its turn.
    EXPECT_TRUE(stage.RunUntil([&] { return StateName(boss) == "Ready"; }, 1.0f));
}

TEST_F(Bosses, StateIdsIgnoreCaseAndAnEmptyMachineGetsTheDefaultState) {
    // Ids are pinned as plain numbers, so a change in how a name becomes an id shows up here.
    EXPECT_EQ(BossStateMachine::GetStateID("Default"), -730064793);
    EXPECT_EQ(BossStateMachine::GetStateID(""), 371857150);
    EXPECT_EQ(BossStateMachine::GetStateID("HURT"), BossStateMachine::GetStateID("hurt"));
    // With no states given, the machine must hold exactly one, and its id is the one that
    // "Default" gives above.
    Boss& bare = stage.Add<Boss>(R"({"name": "Bare", "Boss": {}, "BossStateMachine": {}})");
    ASSERT_EQ(bare.StateMachine->States.size(), 1u);
    EXPECT_EQ(bare.StateMachine->States.front().ID, -730064793);
}

TEST_F(Bosses, ActionsAreGatedByTheirConditionAndTheState) {
    Boss& boss = Spawn();
    // Half of 1000, so that the health limits below can be tried exactly at 50 percent and one
    // point to either side.
    boss.health = 500.0f;
    struct Case {
        int chance;
        int minPct;
        float maxPct;
        bool runs;
    };
    // With both limits at 50 the action runs, so both ends are inclusive. A minimum of 51 and a
    // maximum of 49 each miss by one point. Chance is 100 or 0, so no case hangs on a random draw.
    for (const Case& c : {Case{100, 0, 100.0f, true}, Case{0, 0, 100.0f, false}, Case{100, 50, 50.0f, true},
                          Case{100, 51, 100.0f, false}, Case{100, 0, 49.0f, false}}) {
        BasicCharacterAction tag;
        tag.Action = BasicCharacterAction::EType::AddTag;
        tag.StringParameter = "Marked";
        tag.Condition.Chance = c.chance;
        tag.Condition.MinHealthPct = c.minPct;
        tag.Condition.MaxHealthPct = c.maxPct;
        // Clears the tag of an earlier case, which would otherwise make a refused action look as
        // if it had run.
        boss.RemoveTag("Marked");
        EXPECT_EQ(boss.ExecuteAction(&tag), c.runs);
        // Asked for in lower case on purpose: tags match whatever their case.
        EXPECT_EQ(boss.HasTag("marked"), c.runs);
    }

    // A state that allows no actions refuses a SetState, but not a tag.
    boss.StateMachine->SetStateByID(BossStateMachine::GetStateID("Hurt"));
    BasicCharacterAction setState;
    setState.Action = BasicCharacterAction::EType::SetState;
    setState.StringParameter = "Ready";
    EXPECT_FALSE(boss.ExecuteAction(&setState));
    EXPECT_EQ(StateName(boss), "Hurt");
    BasicCharacterAction tag;
    tag.Action = BasicCharacterAction::EType::AddTag;
    tag.StringParameter = "Hurt";
    EXPECT_TRUE(boss.ExecuteAction(&tag));
    // A null action is refused, not followed.
    EXPECT_FALSE(boss.ExecuteAction(nullptr));
    stage.Step();
}

TEST_F(Bosses, TargetTheLightestCandidateAndDropOnesThatStopBeingValid) {
    Boss& boss = Spawn("", R"("Warden": {},)");
    Warden& warden = *boss.GetCurrentBehavior<Warden>();
    Damageable& first = stage.Add<Damageable>(R"({"name": "First", "position": [0, 0, 5], "Damageable": {}})");
    Damageable& second = stage.Add<Damageable>(R"({"name": "Second", "position": [0, 0, 2], "Damageable": {}})");
    // Warden's RefreshPotentialTargets hands these over in this order. First stands 5 m away and
    // Second 2 m, so if the nearer one won a tie, the checks below would fail.
    warden.candidates = {&first, &second};
    stage.Step();
    EXPECT_EQ(boss.GetTarget(), Ref<Damageable>(&first)) << "equal weights: the earlier candidate";
    stage.Step(3);
    EXPECT_EQ(boss.GetTarget(), Ref<Damageable>(&first)) << "and it keeps winning";

    // Both stay in Warden's list throughout, so it is the boss that must leave out a candidate
    // that can no longer be targeted or has no health.
    first.SetCanBeTargeted(false);
    stage.Step();
    EXPECT_EQ(boss.GetTarget(), Ref<Damageable>(&second));
    second.health = 0.0f;
    stage.Step();
    EXPECT_FALSE(boss.GetTarget()) << "a dead target is dropped";
    // Second stood at z = 2, and First at z = 5, so this is the place of the target that was held
    // last.
    EXPECT_EQ(boss.LastKnownTargetLocation.z, 2.0f) << "its last place is kept";

    boss.rpc_SetTarget(&boss);
    EXPECT_FALSE(boss.GetTarget()) << "never itself";
}

TEST_F(Bosses, TheOccupantsOfALoopedPathNetworkAreGatheredOnce) {
    // Main branches into Side, and Side flows back into Main.
    Object& level = stage.Add(R"({"name": "Level", "children": [
        {"name": "Side", "SplinePath": {"controlPoints": [[0, 0, 0], [5, 0, 0]]}},
        {"name": "Main", "SplinePath": {"controlPoints": [[0, 0, 0], [0, 0, 9]]},
         "SplineBranchNode": {"LinearPosition": 2, "m_SplinePathChild": "/Side"},
         "SplineJunctionNode": {"LinearPosition": 6, "m_SplinePaths": ["/Side"]}},
        {"name": "OnMain", "SplineOccupant": {"Paths": ["/Main"]}},
        {"name": "OnSide", "SplineOccupant": {"Paths": ["/Side"]}}]})");
    std::vector<Ref<SplineOccupant>> found;
    // Going from Main to Side and back to Main would never end, or would list occupants again, if
    // paths already seen were not left out. Main's occupant comes before Side's.
    Boss::GetSplineTargets(level.Find("Main")->GetComponent<SplinePath>(), found, 0);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->GetObject().Name(), "OnMain");
    EXPECT_EQ(found[1]->GetObject().Name(), "OnSide");
}

TEST_F(Bosses, AProjectileRelaunchedInFlightKeepsItsSlotAndFreedSlotsAreReused) {
    stage.DefineTemplate("Spit", R"({"name": "Spit", "Projectile": {"ImpactImmediately": false, "Lifetime": 30},
        "SphereCollider": {"radius": 0.05}, "layer": "Projectiles"})");
    Boss& boss = Spawn();
    // No stage time passes in this test, so a projectile leaves its slot only where the test
    // itself deactivates it.
    boss.Projectiles = {{.DamageDefinition = "Spit", .Prefab = Templates::Find("Spit"), .Speed = 1.0f}};
    boss.Damages = {NamedDamageDefinition{}};
    const Ref<Projectile> first = boss.LaunchProjectile("Spit");
    const Ref<Projectile> second = boss.LaunchProjectile("Spit");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ID, 0);
    EXPECT_EQ(second->ID, 1);
    // Passing a projectile in launches that same object again. It must not take a third slot, so
    // the count stays at 2.
    EXPECT_EQ(boss.LaunchProjectile("Spit", first), first);
    EXPECT_EQ(first->ID, 0) << "relaunched, it keeps its slot";
    EXPECT_EQ(boss.ActiveProjectileSlots(), 2);

    // Deactivating the object is enough to free its slot; the next launch then takes 0 and not 2.
    first->GetObject().SetActive(false);
    EXPECT_FALSE(boss.IsTrackingProjectile(0));
    const Ref<Projectile> third = boss.LaunchProjectile("Spit");
    EXPECT_EQ(third->ID, 0) << "a freed slot is taken again";
    EXPECT_FALSE(boss.LaunchProjectile("Nothing"));
    // Slot 7 was never handed out, so word of its end must be ignored without a fault.
    boss.net_OnProjectileDead(7);
    stage.ExpectFaults(0);
}

TEST_F(Bosses, AnimationEventsReachTheBoss) {
    Boss& boss = Spawn();
    BossAnimEvents& events = boss.GetObject().Find("Pivot/Model")->AddComponent<BossAnimEvents>();
    ASSERT_EQ(events.m_EventListener, Ref<Boss>(&boss)) << "found above the model";
    stage.DefineTemplate("Bone", R"({"name": "Bone"})");
    AnimationEvent spawn;
    spawn.templateName = "Bone";
    for (const int count : {0, 3}) {
        spawn.intParameter = count;
        events.AE_SpawnObject(spawn);
    }
    int bones = 0;
    for (const Object& root : Scenes::Roots()) bones += root.Name().starts_with("Bone_") ? 1 : 0;
    // A count of 0 still makes one copy and a count of 3 makes three: 1 + 3 = 4. Copies are told
    // apart from other roots by the "Bone_" that starts their names.
    EXPECT_EQ(bones, 4) << "at least one copy for each event";

    events.AE_BeginInvulnerability(2.0f);
    EXPECT_TRUE(boss.IsInvulnerable());
    stage.Run(2.1f);
    EXPECT_FALSE(boss.IsInvulnerable());

    AnimationEvent dissolve;
    dissolve.floatParameter = 0.2f;
    dissolve.intParameter = 1;
    events.AE_Dissolve(dissolve);
    EXPECT_TRUE(boss.IsActive()) << "an int of 1 dissolves without destroying";
    EXPECT_EQ(boss.GetDissolveDir(), EDissolveDirection::Out);
}

TEST_F(Bosses, AnEventThatNeedsWhatTheBossLacksIsLoggedAndSkipped) {
    // The brute has no effect table and no aim poser.
    Boss& boss = Spawn();
    BossAnimEvents& events = boss.GetObject().Find("Pivot/Model")->AddComponent<BossAnimEvents>();
    const size_t roots = Scenes::Roots().size();
    events.AE_SpawnObject(AnimationEvent{});
    events.AE_PlayEffect("Roar");
    events.AE_StopEffect("Roar");
    events.AE_EnableAimPoser(AnimationEvent{});
    events.AE_DisableAimPoser(AnimationEvent{});
    EXPECT_EQ(Scenes::Roots().size(), roots) << "nothing to copy, nothing copied";
    // Five messages in all, and then one for each event by name, so a message logged twice cannot
    // hide one that was not logged.
    EXPECT_EQ(stage.log.Count("'Model' has no "), 5);
    for (const std::string_view event :
         {"AE_SpawnObject", "AE_PlayEffect", "AE_StopEffect", "AE_EnableAimPoser", "AE_DisableAimPoser"}) {
        EXPECT_EQ(stage.log.Count(fmt::format("for {};", event)), 1) << event;
    }

    // Combat events on a model that has no boss above it.
    CombatAnimEvents& loose = stage.Add<CombatAnimEvents>(R"({"name": "Loose", "CombatAnimEvents": {}})");
    AnimationEvent launch;
    launch.stringParameter = "Rock";
    // With no boss to pass the event to, the call must log its own name and return; the closing
    // check allows no faults.
    loose.AE_LaunchProjectile(launch);
    loose.AE_EnableWeaponPhantom(launch);
    EXPECT_TRUE(stage.log.Contains("'Loose' has no boss for AE_LaunchProjectile"));
    EXPECT_TRUE(stage.log.Contains("'Loose' has no boss for AE_EnableWeaponPhantom"));
    stage.ExpectFaults(0);
}

// Looks up the behaviour by its concrete type to reach its net_SetSpawnTransform. Each instance
// has the same signature, so the table can hold one for each kind as a plain function pointer.
template <class Behavior>
void SendPose(Boss& boss, Vec3 position, Quat rotation) {
    boss.GetBehavior<Behavior>()->net_SetSpawnTransform(position, rotation);
}

/// The four bosses as their templates give them, and how each is sent a pose.
struct BossKind {
    std::string_view templateName;
    std::string_view behavior;
    // Health before any scaling; the health test multiplies it by 4.
    float authoredHealth;
    void (*sendPose)(Boss&, Vec3, Quat);
};
constexpr BossKind kEveryBoss[] = {
    {"Bosses/Dandy/Dandy", "DandyBossBehavior", 400.0f, &SendPose<DandyBossBehavior>},
    {"Bosses/Judge", "JudgeBossBehavior", 150.0f, &SendPose<JudgeBossBehavior>},
    {"Bosses/Bartender/Bartender", "BartenderBossBehavior", 150.0f, &SendPose<BartenderBossBehavior>},
    {"Bosses/Skeleton/SkeletonBoss", "SkeletonBossBehavior", 2400.0f, &SendPose<SkeletonBossBehavior>},
};

TEST(EveryBoss, ScalesItsHealthOnEnteringItsBehaviourAndAgainOnComingOn) {
    // Off a wave there is no phase, and one player at most: only the one-player scalar applies, twice.
    Stage stage;
    for (const BossKind& kind : kEveryBoss) {
        // Doubled braces are fmt's way to write a literal one. The JSON names the template and
        // sets one field of its behaviour over it.
        Boss& boss = stage.Add<Boss>(
            fmt::format(R"({{"template": "{}", "{}": {{"maxHealth1Players": 2}}}})", kind.templateName, kind.behavior));
        // The scalar of 2 is applied on entering the behaviour and again on coming on, so 2 x 2 =
        // 4: the Dandy's 400 becomes 1600, and the Skeleton's 2400 becomes 9600.
        EXPECT_EQ(boss.defaultHealth, kind.authoredHealth * 4.0f) << kind.templateName;
    }
}

TEST(EveryBoss, BuiltWithoutThePartsItsBehaviourUsesSaysSoAsItIsMade) {
    Stage stage;
    for (const BossKind& kind : kEveryBoss) {
        // Each object is named after its behaviour, so the messages below can be traced to the
        // boss that logged them.
        stage.Add(fmt::format(R"({{"name": "Bare {}", "NetView": {{}}, "Boss": {{"defaultHealth": 10}},
            "BossStateMachine": {{}}, "{}": {{}}}})",
                              kind.behavior, kind.behavior));
    }
    EXPECT_TRUE(stage.log.Contains("'Bare DandyBossBehavior' has no 'Model'"));
    EXPECT_TRUE(stage.log.Contains("'Bare DandyBossBehavior' has no effect table"));
    EXPECT_TRUE(stage.log.Contains("'Bare JudgeBossBehavior' has no effect table"));
    EXPECT_TRUE(stage.log.Contains("[The Judge] No attack timings for phase None"));
    EXPECT_TRUE(stage.log.Contains("'Bare BartenderBossBehavior' has no 'Model'"));
    EXPECT_TRUE(stage.log.Contains("'Bare SkeletonBossBehavior' has no effect table"));
    // Absent parts are logged as the boss is made, and must not count as faults.
    stage.ExpectFaults(0);
}

TEST(EveryBoss, TakesASentPoseOnlyWhenItsRotationIsOne) {
    Stage stage;
    for (const BossKind& kind : kEveryBoss) {
        Boss& boss = stage.Add<Boss>(fmt::format(R"({{"template": "{}"}})", kind.templateName));
        const Vec3 before = boss.Position();
        // A quaternion of length 0 cannot be scaled to length 1, so the whole pose is refused: the
        // position that came with it is not taken either.
        kind.sendPose(boss, Vec3(3.0f, 0.0f, 4.0f), Quat(0.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(boss.Position(), before) << kind.templateName << ": a rotation of length 0 is none";
        EXPECT_TRUE(IsFinite(boss.Rotation())) << kind.templateName;
        kind.sendPose(boss, Vec3(3.0f, 0.0f, 4.0f), Quat(2.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_THAT(boss.Position(), IsNear(Vec3(3.0f, 0.0f, 4.0f))) << kind.templateName;
        // The rotation sent had length 2. Stored as it came, its dot product with the identity
        // would be 2; scaled to length 1, it is 1.
        EXPECT_TRUE(Approximately(Dot(boss.Rotation(), kIdentity), 1.0f)) << kind.templateName << ": made of length 1";
    }
}

TEST_F(Bosses, AtABranchWithNoPlayerAheadTheBossStaysOnlyWhileAnotherBranchLiesAhead) {
    Object& level = stage.Add(R"({"name": "Level", "children": [
        {"name": "Spur", "SplinePath": {"controlPoints": [[0, 0, 0], [5, 0, 0]]}},
        {"name": "Main", "SplinePath": {"controlPoints": [[0, 0, 0], [0, 0, 9]]},
         "BossSplineBranchNode#0": {"LinearPosition": 2, "m_SplinePathChild": "/Spur"},
         "BossSplineBranchNode#1": {"LinearPosition": 6, "m_SplinePathChild": "/Spur"}}]})");
    Boss& boss = Spawn("", R"("SplinePathAgent": {},)");
    const Ref<SplinePath> main = level.Find("Main")->GetComponent<SplinePath>();
    boss.SetSplinePath(main);
    ASSERT_EQ(boss.GetSplinePath(), main);
    // The calls below count on this order: index 0 is the branch at 2, and index 1 the one at 6.
    const std::vector<Ref<BossSplineBranchNode>> branches = level.Find("Main")->GetComponents<BossSplineBranchNode>();
    ASSERT_EQ(branches.size(), 2u);
    int counted = 0;
    // With no player down the spur nothing lowers the result from INT_MAX, so the count is what
    // tells the caller that two branches were looked at.
    EXPECT_EQ(Boss::GetLowestFuturePressure(main, 0, INT_MAX, counted), INT_MAX);
    EXPECT_EQ(counted, 2);

    boss.EvaluateSplineBranchNode(branches[0], 0);
    EXPECT_TRUE(boss.IsActive()) << "another branch lies ahead";
    EXPECT_EQ(boss.GetSplinePath(), main) << "no player down the spur";
    // This is the last branch on Main, so nothing is left to wait for. It has to come second,
    // since it takes the boss off.
    boss.EvaluateSplineBranchNode(branches[1], 1);
    EXPECT_FALSE(boss.IsActive()) << "nothing ahead but pressure beyond the limit: it despawns";
}

TEST_F(Bosses, APathThatIsNotRegisteredIsNotLeftPending) {
    Boss& boss = Spawn();
    // An object that is not active still has its path component, as the assertion below shows, but
    // the path is not registered.
    Object& hidden = stage.Add(R"({"name": "Hidden", "active": false, "SplinePath": {}})");
    const Ref<SplinePath> path = hidden.GetComponent<SplinePath>();
    ASSERT_TRUE(path);
    boss.rpc_SetSplinePath(path);
    EXPECT_FALSE(boss.PendingSplinePath());
    stage.ExpectFaults(0);
}

TEST_F(Bosses, AFrameOfNoTimeMovesNothing) {
    Boss& boss = Spawn();
    const Vec3 before = boss.Position();
    boss.UpdateMovement(0.0f);
    EXPECT_EQ(boss.Position(), before);
    // A velocity worked out as distance over time would be 0 / 0 here, which is not a number, so
    // an unchanged position alone would not prove the frame harmless.
    EXPECT_TRUE(IsFinite(boss.ActualVelocity));
}

}  // namespace
}  // namespace qh
