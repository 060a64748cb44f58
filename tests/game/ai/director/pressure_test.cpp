/*
 * Checks how pressure builds up on targets and comes off again, and what decides whether a
 * HordeSpawnPoint allows a spawn. PressureManager turns aggressors into providers and player spawn
 * points into targets; it also hands player spawn points along linked spline paths to the horde
 * spawn points there, whose AllowSpawn weighs player, tags, pressure, cooldown and reservation.
 * The remaining tests load the templates of the courthouse paths, the soul and the soul gate and
 * check that their parts work together. Each test builds its own Stage, but spline node IDs are
 * static and are cleared by hand.
 */
#include "engine/net/network.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/ai/director/monster_soul.h"
#include "game/ai/director/monster_soul_lock.h"
#include "game/ai/director/pressure_manager.h"
#include "game/ai/paths/spline_node.h"
#include "game/ai/paths/spline_path.h"
#include "game/avatar/avatar_base.h"
#include "game/flow/action_flow.h"
#include "game/match/spawning/spawn_point.h"
#include "support/hands.h"
#include "support/stage.h"

namespace qh {
namespace {

/// Two player spawn points, each a pressure target, and two aggressors.
class Pressure : public testing::Test {
protected:
    Pressure() {
        for (int i = 0; i < 2; ++i) {
            spawns[i] = &stage.Add<SpawnPoint>(fmt::format(R"({{"name": "Spawn{}", "SpawnPoint": {{}}}})", i));
            targets[i] = PressureManager::RegisterTarget(Ref<Component>(spawns[i]));
            providers[i] = PressureManager::RegisterAggressor(&stage.Add(fmt::format(R"({{"name": "Boss{}"}})", i)));
        }
    }
    std::vector<int> Pressures() const { return {targets[0]->Pressure(), targets[1]->Pressure()}; }

    // Declared first, so that it is built before the references into it and torn down after them.
    Stage stage;
    std::array<Ref<SpawnPoint>, 2> spawns;
    std::array<Ref<PressureTarget>, 2> targets;
    std::array<Ref<PressureProvider>, 2> providers;
};

TEST_F(Pressure, LeavesEveryTargetWhileItsProviderIsSuspended) {
    for (const Ref<PressureTarget>& target : targets) target->AddProvider(providers[0], 3);
    EXPECT_EQ(Pressures(), (std::vector<int>{3, 3}));
    targets[0]->AddProvider(providers[0], 8);
    EXPECT_EQ(Pressures(), (std::vector<int>{3, 3})) << "a provider's first pressure stays";

    // Suspensions are counted, not switched: two calls need two releases. The first release leaves
    // both targets at 0, and the second brings back the 3 on each, which the provider's links
    // remember meanwhile.
    const struct {
        bool suspend;
        std::vector<int> expected;
    } steps[] = {{true, {0, 0}}, {true, {0, 0}}, {false, {0, 0}}, {false, {3, 3}}};
    for (const auto& step : steps) {
        providers[0]->SuspendAggression(step.suspend);
        EXPECT_EQ(Pressures(), step.expected) << providers[0]->SuspendRefCount();
    }

    providers[0]->SuspendAggression(true);
    // The suspension has already taken the 3 off, so taking it off again here would end at -3. The
    // release that follows gives it back only to the target that is still linked.
    targets[0]->RemoveAggressor(providers[0]);
    providers[0]->SuspendAggression(false);
    EXPECT_EQ(Pressures(), (std::vector<int>{0, 3})) << "a suspended provider leaves without taking more off";
}

TEST_F(Pressure, ADisabledTargetIsDroppedByEachOfItsProviders) {
    for (const Ref<PressureProvider>& provider : providers) targets[0]->AddProvider(provider, 2);
    targets[1]->AddProvider(providers[0], 5);
    std::vector<int> changes;
    // Subscribed after the pressure was applied, so changes holds just what disabling takes off:
    // one call for each provider with its own -2, not a single -4.
    targets[0]->evt_OnApplyPressure.Subscribe(&stage,
                                              [&](Ref<PressureTarget>, int delta) { changes.push_back(delta); });
    targets[0]->SetEnabled(false);
    EXPECT_EQ(changes, (std::vector<int>{-2, -2}));
    // The first provider still presses on targets[1], while the second had no other target. The
    // link has to go at both ends, or a provider would keep holding a disabled target.
    EXPECT_EQ(providers[0]->Targets().size(), 1u);
    EXPECT_TRUE(providers[1]->Targets().empty());

    providers[0]->SetEnabled(false);
    EXPECT_EQ(targets[1]->Pressure(), 0) << "a disabled provider leaves all its targets";

    EXPECT_FALSE(PressureManager::ApplyPressure(&stage.Add("{}"), &stage.Add(R"({"name": "Stranger"})"), 1))
        << "no provider, no pressure";
}

TEST(PressureWalk, VisitsEachPathOfALoopedNetworkOnce) {
    Stage stage;
    // A leads to B, and B leads both back to A and to itself, so a walk that did not remember
    // where it had been would not end. The exact match below also fails if a spawn point is
    // entered twice.
    Object& level = stage.Add(R"({"name": "Level", "children": [
        {"name": "Spawn", "SpawnPoint": {}},
        {"name": "A", "SplinePath": {"controlPoints": [[0, 0, 0], [5, 0, 0]]}, "HordeSpawnPoint": {},
         "SplineJunctionNode": {"LinearPosition": 1, "m_SplinePaths": ["/B"]}},
        {"name": "B", "SplinePath": {"controlPoints": [[5, 0, 0], [5, 0, 5]]}, "HordeSpawnPoint": {},
         "SplineJunctionNode": {"LinearPosition": 2, "m_SplinePaths": ["/A", "/B"]}}]})");
    const Ref<SpawnPoint> spawn = level.Find("Spawn")->GetComponent<SpawnPoint>();
    PressureManager::RegisterPlayerSpawn(level.Find("A")->GetComponent<SplinePath>(), spawn);
    for (const char* name : {"A", "B"}) {
        EXPECT_THAT(level.Find(name)->GetComponent<HordeSpawnPoint>()->RelevantPlayerSpawns,
                    testing::ElementsAre(spawn))
            << name;
    }
}

TEST(HordeSpawnPoint, RefusesWithTheFirstReasonThatApplies) {
    using enum HordeSpawnPoint::ESpawnPointResult;
    Stage stage;
    Object& level = stage.Add(R"({"name": "Level", "children": [{"name": "Spawn", "SpawnPoint": {}},
        {"name": "Gate", "position": [40, 0, 40],
         "HordeSpawnPoint": {"Tags": ["gate"], "RelevantPlayerSpawns": ["/Spawn"]},
         "SplinePath": {"controlPoints": [[0, 0, 0], [0, 0, 9]]}}]})");
    HordeSpawnPoint& place = *level.Find("Gate")->GetComponent<HordeSpawnPoint>();
    const Ref<SpawnPoint> spawn = level.Find("Spawn")->GetComponent<SpawnPoint>();
    // The object itself stands at (40, 0, 40), but its path begins at the origin and runs along
    // +z, and position and rotation follow the path.
    EXPECT_THAT(place.GetPosition(), IsNear(kZero)) << "a path puts it at the path's start";
    EXPECT_THAT(place.GetRotation() * kForward, IsNear(kForward));

    // From here on each refusal is lifted before the next is set up, except that the pressure
    // stays at 7, which lets a request for 0 through.
    EXPECT_EQ(place.AllowSpawn(0, 0.0f, {}), Failed_Player) << "nobody stands at its player spawn point";
    spawn->avatar = &AddStranger();
    EXPECT_EQ(place.AllowSpawn(0, 0.0f, {}), Success);
    EXPECT_EQ(place.AllowSpawn(0, 0.0f, {"roof"}), Failed_Tags);
    // One tag in common is enough, and an empty list asks for none.
    EXPECT_EQ(place.AllowSpawn(0, 0.0f, {"roof", "gate"}), Success);

    PressureManager::RegisterTarget(Ref<Component>(spawn))->UpdatePressure(7);
    // With 7 on the player spawn point, 4 more would make 11 and is refused, while 3 more makes 10
    // and passes.
    EXPECT_EQ(place.AllowSpawn(4, 0.0f, {}), Failed_Pressure);
    EXPECT_EQ(place.AllowSpawn(3, 0.0f, {}), Success);

    place.StartCooldown();
    EXPECT_EQ(place.AllowSpawn(0, 0.0f, {}), Failed_Cooldown);
    stage.Run(0.26f);
    EXPECT_EQ(place.AllowSpawn(0, 0.0f, {}), Success);

    place.IsReserved = true;
    // A reservation counts as an occupant though nothing has spawned. FindSpawnPoint passes the
    // place over too, and as it is the only one on the stage, nothing is left to return.
    EXPECT_EQ(place.GetNumOccupants(), 1);
    EXPECT_EQ(place.AllowSpawn(0, 0.0f, {}), Failed_Reserved);
    EXPECT_EQ(HordeSpawnPoint::FindSpawnPoint(0, 0.0f, {}), nullptr);
    place.IsReserved = false;
    EXPECT_EQ(HordeSpawnPoint::FindSpawnPoint(0, 0.0f, {}), &place);
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

TEST(CourthouseNetwork, LeadsEachAlleysPlayersToTheBossEntry) {
    Stage stage;
    // IDs outlive a stage, so old ones are dropped before the network loads. GenerateIDs waits
    // until the new nodes exist; the check for ID 0 relies on both.
    SplineNode::ClearIDs();
    Object& network = stage.Add(R"({"template": "Paths/CourthouseHorde"})");
    Object& spawn = stage.Add(R"({"name": "EastBoardwalk", "SpawnPoint": {}})");
    SplineNode::GenerateIDs();
    EXPECT_EQ(SplineNode::GetSplineNodeByID(0)->GetPath()->Name(), "CourthouseSteps");
    const Ref<SplinePath> east = network.Find("EastAlley")->GetComponent<SplinePath>();
    EXPECT_EQ(east->GetObject().GetComponent<SplineBranch>()->GetOwnerPath()->Name(), "MainStreet");
    EXPECT_EQ(network.Find("CourthouseSteps")->GetComponent<SplineJunctionLink>()->GetOwnerPath()->Name(),
              "MainStreet");
    EXPECT_NEAR(network.Find("MainStreet")->GetComponent<SplinePath>()->Length(), 48.0f, 0.1f)
        << "the nodes' distances are those of the street's own length";

    // The walk starts in the alley, goes back to its owner path MainStreet and from there on to
    // CourthouseSteps, which has the same owner.
    PressureManager::RegisterPlayerSpawn(east, spawn.GetComponent<SpawnPoint>());
    for (const char* place : {"EastAlley", "CourthouseSteps"}) {
        EXPECT_EQ(network.Find(place)->GetComponent<HordeSpawnPoint>()->RelevantPlayerSpawns.size(), 1u) << place;
    }
    EXPECT_TRUE(network.Find("WestAlley")->GetComponent<HordeSpawnPoint>()->RelevantPlayerSpawns.empty())
        << "a branch leads back to its main path, not on to its sisters";
}

TEST(MonsterSoul, ComesBackFromItsPoolWorthWhatItsTemplateSays) {
    Stage stage;
    Network::Client().SetOffline(true);
    Network::Client().CreateRoom("souls");
    MonsterSoul& soul = stage.Add<MonsterSoul>(R"({"template": "Monsters/MonsterSoul"})");
    // Scale is half the value, up to 5: 7 gives 3.5 and 2 gives 1, while 12 would give 6 and is
    // held at 5.
    const struct {
        int value;
        float scale;
    } sizes[] = {{7, 3.5f}, {2, 1.0f}, {12, 5.0f}};
    for (const auto& size : sizes) {
        soul.rpc_SetValueOverride(size.value);
        EXPECT_EQ(soul.Value, size.value);
        EXPECT_EQ(soul.GetObject().LocalScale().x, size.scale) << size.value;
    }
    // Switching the soul off and on stands for a trip through the pool. The last override left it
    // at value 12 and scale 5, and neither may carry over to the next use.
    soul.GetObject().SetActive(false);
    soul.GetObject().SetActive(true);
    EXPECT_EQ(soul.Value, 1) << "a pooled soul is worth its template's value again";
    EXPECT_EQ(soul.GetObject().LocalScale().x, 1.0f);
    EXPECT_EQ(soul.CurrentVisual(), 0);
    // Time counts from the switch-on: at 6.2 s the second visual is current while the first still
    // shows, at 6.7 s the first is gone, and by 15.7 s the soul is being destroyed.
    stage.Run(6.2f);
    EXPECT_EQ(soul.CurrentVisual(), 1);
    EXPECT_TRUE(soul.GetObject().Find("Bright")->IsActiveSelf()) << "the last stage stays a moment into the next";
    stage.Run(0.5f);
    EXPECT_FALSE(soul.GetObject().Find("Bright")->IsActiveSelf());
    stage.Run(9.0f);
    EXPECT_EQ(soul.GetState(), MonsterSoul::EState::Destroying) << "an untouched soul gutters out after its stages";
}

TEST(SoulGate, ItsLockOpensItsGate) {
    Stage stage;
    Object& gate = stage.Add(R"({"template": "Survival/SoulGate"})");
    const Ref<MonsterSoulLock> lock = gate.Find("Lock")->GetComponent<MonsterSoulLock>();
    // Ends the test when no action is set, as the next line reaches through it.
    ASSERT_TRUE(lock->UnlockAction);
    EXPECT_EQ(&lock->UnlockAction->GetObject(), gate.Find("Open").Get());
    lock->DoLocalUnlock();
    stage.Run(2.5f);
    // Compares the y part of a quaternion, which for a turn of -100 degrees is sin(-50 degrees),
    // about -0.77; the tolerance of 0.01 allows nearly 2 degrees.
    EXPECT_NEAR(gate.Find("Left")->LocalRotation().y, Euler(0, -100, 0).y, 0.01f) << "the left leaf swung back";
    EXPECT_FALSE(lock->GetObject().IsActiveSelf());
}

}  // namespace
}  // namespace qh
