/*
 * Checks how CombatManager hands out slots round the players' spawn points, whether and where it
 * lets monsters spawn, and whom they go for. The fixture joins an offline room, builds the yard
 * and only then adds the director, which lays its rings round the spawn points found there. Tests
 * bring in players, monsters and waves through the helpers. Monsters and waves share one
 * MonsterSet, so its limit on active monsters and its last used place carry over from call to call
 * within a test.
 */
#include "game/ai/monsters/combat_manager.h"
#include "engine/navigation/navigation.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/monsters/monster_rig.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_base.h"
#include "support/stage.h"

namespace qh {
namespace {

using Set = HordeSurvivalBase::MonsterSet;

/// A player who stands at a spawn point, alive or dead, without a body.
struct Standee : AvatarBase {
    void StandAt(Ref<SpawnPoint> point) { spawnPoint = point; }
    // Sets the flag and raises no event, so a test that calls this relies on the director reading
    // it at its next query.
    void Die() { isDead = true; }
};

/// A yard with a navigation mesh, two player spawn points and a third of another kind, and the director beside a mode
/// whose ready players are the standees. Each ring has four attack slots round its point and one to wait at.
class TheDirector : public testing::Test {
protected:
    TheDirector() {
        // The name must be registered before the director's JSON below, which asks for the mode by
        // it.
        Types::RegisterAs<KillCountingMode>("KillCountingMode");
        Types::Register<Standee>();
        stage.DefineTemplate("Zombie", MonsterJson());
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("yard", {});
        EXPECT_TRUE(stage.RunUntil(Network::InRoom));
        stage.Add(R"({"name": "Yard", "NavSurface": {"size": [24, 4, 24]}, "children": [
            {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [20, 1, 20]}},
            {"name": "West", "position": [-5, 0, 0], "SpawnPoint": {}},
            {"name": "East", "position": [5, 0, 0], "SpawnPoint": {}},
            {"name": "Lobby", "position": [0, 0, -8], "SpawnPoint": {"pointType": "Lobby"}},
            {"name": "Near", "position": [0, 0, 4], "MonsterSpawn": {}},
            {"name": "Far", "position": [0, 0, 9], "MonsterSpawn": {}},
            {"name": "Spawns", "NetView": {}, "SpawnManager": {}}]})");
        stage.Step(2);
        // Four positions lie 1 from the point and the fifth 3 away. Squared, that is 1 and 9, on
        // either side of stagingDistanceSquared, which is what makes the fifth a place to wait.
        Object& object = stage.Add(R"({"name": "Director", "NetView": {}, "KillCountingMode": {}, "CombatManager": {
            "MinSpawnRadius": 3, "MaxSpawnRadius": 6,
            "attackPositions": [[1, 0, 0], [-1, 0, 0], [0, 0, 1], [0, 0, -1], [0, 0, 3]]}})");
        mode = object.GetComponent<KillCountingMode>();
        director = object.GetComponent<CombatManager>();
        mode->ActivateGameMode();
    }

    // `at` must name a child of Yard with a SpawnPoint. The event comes last, when the standee has
    // its point and is on the ready list, so listeners meet a finished player.
    Standee& Player(std::string_view at) {
        Object& object = Object::Create(std::string(at) + "Player");
        const Ref<SpawnPoint> point = Scenes::FindObject("Yard/" + std::string(at))->GetComponent<SpawnPoint>();
        object.SetPosition(point->Position());
        Standee& standee = object.AddComponent<Standee>();
        standee.StandAt(point);
        mode->AddReadyPlayer(&standee);
        GameMode::OnReadyPlayersChanged.Raise(mode);
        return standee;
    }
    MonsterBase& Monster(Vec3 at) {
        MonsterBase& monster = stage.Add<MonsterBase>(R"({"template": "Zombie"})");
        monster.GetObject().SetPosition(at);
        // The monster joins the shared set here, so a single one is enough to reach a limit of 1.
        monster.SetCombatManager(director, nullptr, set);
        return monster;
    }
    Ref<MonsterSpawn> Place(std::string_view name) {
        return Scenes::FindObject("Yard/" + std::string(name))->GetComponent<MonsterSpawn>();
    }
    // Starts wave 0 with one list for the shared set. The order of the names matters, since
    // lastSpawnIdx counts in it: with Near before Far, Near is 0.
    void Wave(std::initializer_list<std::string_view> places) {
        auto lists = std::make_shared<CombatManager::SpawnLists>();
        FastList<Ref<MonsterSpawn>> list;
        for (const std::string_view name : places) list.Add(Place(name));
        lists->emplace_back(set, list);
        director->StartWave(0, lists);
    }

    Stage stage;
    Ref<KillCountingMode> mode;
    Ref<CombatManager> director;
    std::shared_ptr<Set> set = std::make_shared<Set>();
};

TEST_F(TheDirector, RingsEachPlayerPointWithItsSlotsAndHandsTheNearestTheAttackSlots) {
    EXPECT_EQ(director->ValidAttackSlots(), 8) << "four a ring, over both rings";
    EXPECT_EQ(director->ValidStagingSlots(), 2);
    const Ref<Object> west = Scenes::FindObject("Yard/West");
    EXPECT_TRUE(west->Find("slot_0") && west->Find("slot_4")) << "the slots hang under their point";
    // A spawn point of another type gets no ring.
    EXPECT_FALSE(director->SlotsOf(Scenes::FindObject("Yard/Lobby")->GetComponent<SpawnPoint>()));

    Standee& player = Player("West");
    std::vector<Ref<MonsterBase>> monsters;
    // Both offsets grow with i, so a higher number stands farther from the player: monster 0 is
    // 1.5 away, monster 8 more than 9.
    for (int i = 0; i < 9; ++i) monsters.push_back(&Monster(Vec3(-5.0f + 0.3f * float(i), 0, 1.5f + float(i))));
    // They ask from the farthest in; the first of each gets a slot at once.
    for (int i = 8; i >= 0; --i) director->GetAttackSlotPosition(&player, monsters[size_t(i)]);
    // The requests came from the farthest first, yet after this step the four nearest hold the
    // attack slots. Of the five slots in the ring, 0 to 3 have those and 8 has the waiting one,
    // which leaves 4 to 7 with none.
    stage.Step();
    for (int i = 0; i < 9; ++i) {
        const auto& slot = monsters[size_t(i)]->CurrentAttackSlot();
        if (i < 4) {
            ASSERT_TRUE(slot) << i;
            EXPECT_LE(slot->distToSpawnPointSqr, CombatManager::stagingDistanceSquared) << i << " attacks";
            EXPECT_EQ(slot->attacker, monsters[size_t(i)]);
        } else if (i < 8) {
            EXPECT_FALSE(slot) << i << " finds no attack slot free, and goes for the player";
            EXPECT_EQ(director->GetAttackSlotPosition(&player, monsters[size_t(i)]), player.GetTargetingPosition());
        } else {
            ASSERT_TRUE(slot) << "the ninth waits";
            EXPECT_GT(slot->distToSpawnPointSqr, CombatManager::stagingDistanceSquared);
        }
    }
    // The ring goes where the player goes.
    const std::shared_ptr<CombatManager::AttackSlot> held = monsters[0]->CurrentAttackSlot();
    const Vec3 before = director->GetAttackSlotPosition(&player, monsters[0]);
    // Only the player moves, not the spawn point, and the answer shifts by the same 2 m: slot
    // positions are worked out from where the player is now.
    player.GetObject().SetPosition(player.Position() + Vec3(0, 0, 2));
    EXPECT_EQ(director->GetAttackSlotPosition(&player, monsters[0]), before + Vec3(0, 0, 2));

    director->ClearAttackSlot(monsters[0]);
    EXPECT_FALSE(monsters[0]->CurrentAttackSlot());
    EXPECT_FALSE(held->attacker) << "both sides of the slot let go";
    EXPECT_EQ(director->GetAttackSlotPosition(nullptr, monsters[0]), kZero);
}

TEST_F(TheDirector, LetsMonstersInOnlyWhileALivingPlayerHasAFreeSlot) {
    EXPECT_FALSE(director->CanSpawnMonsters()) << "nobody ready";
    // The lobbyist is made ready before the other, so the director meets it first and finds no
    // ring at its point. Its death takes it out of the question and lets the player at West count.
    Standee& lobbyist = Player("Lobby");
    Player("West");
    EXPECT_FALSE(director->CanSpawnMonsters()) << "a living player without a ring comes first";
    lobbyist.Die();
    EXPECT_TRUE(director->CanSpawnMonsters());
    set->maxActiveMonsters = 1;
    EXPECT_TRUE(director->CheckSpawnMonster(set));
    Monster(Vec3(0, 0, 5));
    EXPECT_FALSE(director->CheckSpawnMonster(set)) << "the set's one at a time is about";
    EXPECT_FALSE(director->CheckSpawnMonster(nullptr));
    // The number is a limit on active monsters. With one about, a limit of 2 has room for another
    // and a limit of 1 has none.
    EXPECT_TRUE(director->CheckSpawnMonster(2));
    EXPECT_FALSE(director->CheckSpawnMonster(1));
}

TEST_F(TheDirector, PlacesMonstersInTheBandAndNeverTwiceRunningAtRandom) {
    // From the origin Near is 4 m off and Far 9 m, so just one of them lies within the band.
    Player("West").GetObject().SetPosition(Vec3(0, 0, 0));
    Wave({"Near", "Far"});
    EXPECT_EQ(director->GetNextSpawnPoint(set), Place("Near")) << "4 m off lies in the band of 3 to 6 m";
    EXPECT_EQ(set->lastSpawnIdx, 0);
    // Far lies outside the band, but still serves when the place inside it was the last one used.
    EXPECT_EQ(director->GetNextSpawnPoint(set), Place("Far")) << "never the last one twice";
    Place("Near")->SpawnHere(&Monster(Place("Near")->Position()), MonsterBase::SpawnedFrom::ScenePoolInstance);
    EXPECT_FALSE(director->GetNextSpawnPoint(set)) << "the last used, and an occupied one";

    // With a minimum of 0 the places are drawn at random. The draws must end without an answer
    // when no place will do, here because Far was used last and Near is taken.
    director->MinSpawnRadius = 0.0f;
    EXPECT_FALSE(director->GetNextSpawnPoint(set)) << "at random too, after a few draws";
    Wave({"Near"});
    EXPECT_FALSE(Place("Near")->HasOccupant()) << "a new wave frees its places";
    // Occupied again on purpose: with one place in the list, neither the rule against repeats nor
    // the one against occupied places may hold the wave up.
    Place("Near")->SpawnHere(&Monster(Place("Near")->Position()), MonsterBase::SpawnedFrom::ScenePoolInstance);
    EXPECT_EQ(director->GetNextSpawnPoint(set), Place("Near")) << "a single place serves, occupied or not";
}

TEST_F(TheDirector, SendsMonstersForTheNearestAndKillsThoseWithNobodyLeft) {
    Standee& west = Player("West");
    Standee& east = Player("East");
    // At x = 3 the monster is 2 m from East and 8 m from West.
    MonsterBase& monster = Monster(Vec3(3, 0, 0));
    monster.SetState(MonsterBase::State::Spawn);
    EXPECT_EQ(CombatManager::GetAvatarToTarget(&monster, false), &east);
    // West can still be targeted, and that alone lets the search go on; it then picks by distance
    // and returns East all the same.
    east.SetCanBeTargeted(false);
    EXPECT_EQ(CombatManager::GetAvatarToTarget(&monster, false), &east) << "the nearest, when any can be targeted";
    west.Die();
    east.Die();
    EXPECT_FALSE(CombatManager::GetAvatarToTarget(&monster, false)) << "not the last answer, which named the living";
    // No step has run since the query, so the kill is a side effect of GetAvatarToTarget itself.
    EXPECT_TRUE(monster.IsDying()) << "a monster with nobody left to go for kills itself";
}

TEST_F(TheDirector, TakesASlotOnTheMeshOrBesideItAlongZButNotAboveIt) {
    Vec3 found;
    // The mesh need not lie at exactly y = 0, so each case starts from a sampled point and adds
    // its offset to that.
    const Vec3 ground = Navigation::SamplePosition(Vec3(1, 0, 1), 1.0f)->position;
    EXPECT_TRUE(CombatManager::ValidateAttackPos(ground, found, kAllAreas));
    EXPECT_FALSE(CombatManager::ValidateAttackPos(ground + Vec3(0, 0.3f, 0), found, kAllAreas)) << "height counts";
    // The ground ends at 10. Sampling from 12 with a reach of 3 therefore gives a point at the
    // border of the mesh, and 0.3 further out lies beside it.
    const Vec3 south = Navigation::SamplePosition(Vec3(0, 0, 12), 3.0f)->position;
    EXPECT_TRUE(CombatManager::ValidateAttackPos(south + Vec3(0, 0, 0.3f), found, kAllAreas)) << "z does not";
    const Vec3 east = Navigation::SamplePosition(Vec3(12, 0, 0), 3.0f)->position;
    EXPECT_FALSE(CombatManager::ValidateAttackPos(east + Vec3(0.3f, 0, 0), found, kAllAreas)) << "x does";
}

}  // namespace
}  // namespace qh
