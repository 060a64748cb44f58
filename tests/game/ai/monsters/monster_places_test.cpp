/*
 * Tests the places that act on monsters: spawn points with two routes, trigger volumes, and the
 * markers that tell where to aim. The fixture joins an offline room and takes its zombies from a
 * local scene pool, so a monster that is killed can be seen to go back there. Volumes are tested
 * by setting a monster down inside them and stepping the stage, because contacts are found only as
 * it runs.
 */
#include "engine/navigation/off_mesh_link.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "game/ai/monsters/aiming_transform.h"
#include "game/ai/monsters/monster_rig.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/ai/monsters/monster_volumes.h"
#include "game/core/pools/scene_pool.h"
#include "game/flow/action_flow.h"
#include "support/stage.h"

namespace qh {
namespace {

class MonsterPlaces : public testing::Test {
protected:
    MonsterPlaces() {
        stage.DefineTemplate("Zombie", MonsterJson());
        stage.DefineTemplate("Crawler", R"({"name": "Crawler"})");
        pool = &stage.Add<ScenePool>(R"({"name": "Pool", "ScenePool": {"isNetworkScenePool": false,
            "objectCaches": [{"template": "@Zombie", "cacheSize": 4}]}})");
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("graveyard", {});
        EXPECT_TRUE(stage.RunUntil(Network::InRoom));
    }
    // Switches on what the pool hands out, so the caller gets a monster that is already active.
    MonsterBase& Take(Vec3 at = kZero) {
        const Ref<MonsterBase> monster = pool->Instantiate<MonsterBase>(Templates::Find("Zombie"), at, kIdentity);
        monster->GetObject().SetActive(true);
        return *monster;
    }

    Stage stage;
    Ref<ScenePool> pool;
};

TEST_F(MonsterPlaces, ASpawnPointAlternatesItsTemplatesAndOpensOneRouteEachTime) {
    Object& gate = stage.Add(R"({"name": "Gate", "MonsterSpawn": {"spawnAnim": "SpawnCrawlOut", "pathChance": 0.5,
        "monsterPrefabs": ["@Zombie", "@Crawler"], "pathA": {"offMeshLink": "A"}, "pathB": {"offMeshLink": "B"}},
        "children": [{"name": "A", "OffMeshLink": {"end": [0, -2, 2]}}, {"name": "B", "OffMeshLink": {"end": [0, -2, 2]}}]})");
    MonsterSpawn& place = *gate.GetComponent<MonsterSpawn>();
    EXPECT_EQ(gate.Tag(), "MonsterSpawn");
    std::string drawn;
    // Collects the first letter of each name, Z or C. Which template starts is left open, so both
    // orders pass, but a repeat does not.
    for (int i = 0; i < 6; ++i) drawn += place.GetMonsterPrefab()->Name().front();
    EXPECT_TRUE(drawn == "ZCZCZC" || drawn == "CZCZCZ") << drawn;

    const Ref<OffMeshLink> a = gate.Find("A")->GetComponent<OffMeshLink>();
    const Ref<OffMeshLink> b = gate.Find("B")->GetComponent<OffMeshLink>();
    int aOpen = 0;
    for (int i = 0; i < 200; ++i) {
        MonsterBase& monster = Take();
        place.SpawnHere(&monster, MonsterBase::SpawnedFrom::ScenePoolInstance);
        ASSERT_EQ(place.Occupant(), &monster);
        ASSERT_EQ(monster.CurrentStateId(), MonsterBase::State::Spawn);
        // The two links get different costs, so equal ones would mean that both routes are open or
        // both shut.
        ASSERT_NE(a->costOverride, b->costOverride) << "exactly one route open";
        aOpen += a->costOverride == place.pathA.openCost;
        // One monster at a time is active this way, and 200 rounds get by with a cache of 4.
        monster.GetObject().SetActive(false);
    }
    // At a chance of 0.5, 200 rounds give 100 on average with a standard deviation of about 7. The
    // bounds lie four deviations out, so a fair draw hardly ever fails.
    EXPECT_GT(aOpen, 70);
    EXPECT_LT(aOpen, 130);

    // With only route B linked, B alone is set: open with the chance that A is not.
    place.pathA.offMeshLink = nullptr;
    // A chance of 0 for A leaves 1 - 0 = 1 for B, so the outcome is certain and needs no counting.
    place.pathChance = 0.0f;
    // This value serves as a mark: if it is still there after the spawn, the unlinked route was
    // left alone.
    a->costOverride = -1.0f;
    MonsterBase& monster = Take();
    // Set before SpawnHere, so that the monster has its target from the start; the step below
    // gives it the chance to look for another.
    place.overrideTarget = &gate;
    place.SpawnHere(&monster, MonsterBase::SpawnedFrom::ScenePoolInstance);
    EXPECT_EQ(a->costOverride, -1.0f);
    EXPECT_EQ(b->costOverride, place.pathB.openCost);
    stage.Step();
    EXPECT_EQ(monster.Target(), &gate) << "a forced target holds";
}

TEST_F(MonsterPlaces, VolumesActOnBodiesAndMarkersTellWhereToAim) {
    // Its one collider is a hand tagged RightArm, so whatever a volume does to it would be the
    // hand's doing.
    stage.DefineTemplate("Handy", R"({"name": "Handy", "MonsterBase": {"usesNavMesh": false,
        "monsterStates": [{"state": "Dormant"}]}, "children": [
        {"name": "Hand", "tag": "RightArm", "position": [0, 1, 0], "BoxCollider": {"size": [0.1, 0.1, 0.1]}}]})");
    stage.Add(
        R"({"name": "Pit", "position": [10, 0, 0], "BoxCollider": {"size": [2, 4, 2]}, "MonsterKillTrigger": {}})");
    stage.Add(R"({"name": "Hint", "position": [20, 0, 0], "BoxCollider": {"size": [2, 4, 2]},
        "MonsterHintTrigger": {"enableStumbling": true}})");
    // The flow waits 10 seconds, so once started it is still running when the test looks a few
    // steps later.
    stage.Add(R"({"name": "Bell", "position": [30, 0, 0], "BoxCollider": {"size": [2, 4, 2]},
        "MonsterActionTrigger": {"actionsToTrigger": "Flow"},
        "children": [{"name": "Flow", "ActionFlow": {"nodes": [{"WaitForSeconds": {"seconds": 10}}]}}]})");
    // The JSON names no layer, so the trigger has set this one itself.
    EXPECT_EQ(Scenes::FindObject("Pit")->GetLayer(), Layer::Walkable);

    MonsterBase& walker = Take(Vec3(0, 0, 0));
    MonsterBase& corpse = Take(Vec3(0, 0, 5));
    MonsterBase& handy = stage.Add<MonsterBase>(R"({"template": "Handy"})");
    // With no health left it counts as dead, but its object is still active and goes into the pit
    // with the others.
    corpse.health = 0.0f;
    for (MonsterBase* monster : {&walker, &corpse, &handy}) monster->GetObject().SetPosition(Vec3(10, 0, 0));
    stage.Step(3);
    EXPECT_FALSE(walker.GetObject().IsActive()) << "its body capsule went in";
    EXPECT_TRUE(pool->IsReleased(walker.GetObject()));
    EXPECT_TRUE(corpse.GetObject().IsActive()) << "the dead are left to their deaths";
    EXPECT_TRUE(handy.GetObject().IsActive()) << "a hand is no body";

    MonsterBase& stumbler = Take(Vec3(0, 0, 0));
    // One step outside the volume first, so that the move that follows is an entry.
    stage.Step();
    stumbler.GetObject().SetPosition(Vec3(20, 0, 0));
    stage.Step(3);
    EXPECT_TRUE(stumbler.AllowStumbling());

    const Ref<ActionFlow> flow = Scenes::FindObject("Bell/Flow")->GetComponent<ActionFlow>();
    // The hand goes first. After the body has started the flow, a hand that wrongly rang it could
    // no longer be told apart.
    handy.GetObject().SetPosition(Vec3(30, 0, 0));
    stage.Step(3);
    EXPECT_FALSE(flow->IsRunning()) << "a hand rings nothing";
    MonsterBase& ringer = Take(Vec3(0, 0, 0));
    stage.Step();
    ringer.GetObject().SetPosition(Vec3(30, 0, 0));
    stage.Step(3);
    EXPECT_TRUE(flow->IsRunning()) << "the body does";

    Object& marked = stage.Add(R"({"name": "Marked", "children": [
        {"name": "Spine", "AimingTransform": {"location": "Head"}}, {"name": "Neck", "AimingTransform": {}}]})");
    // Any takes the first marker, here Spine. Chest finds Neck, whose location was left at its
    // default; the objects' names play no part.
    EXPECT_EQ(AimingTransform::FindLocation(marked, AimingTransform::Location::Any)->Name(), "Spine");
    EXPECT_EQ(AimingTransform::FindLocation(marked, AimingTransform::Location::Chest)->Name(), "Neck");
}

}  // namespace
}  // namespace qh
