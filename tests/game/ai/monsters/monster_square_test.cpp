/*
 * Loads the real courthouse level on two clients and follows ghouls, lobbers and snipers from the
 * director's choice of place to their attacks. The fixture swaps the level's own mode for one that
 * only counts kills, then each Spawn call hands the director a one-set wave on client 0 and
 * returns the new monster's view id. That id is used on both clients to find their copies and
 * compare states, positions, sounds and bottles. Checks through room.Each look at both clients,
 * while those through room.On(0) concern what only the master knows, such as slots, targets and
 * occupied places.
 */
#include <set>
#include <string>

#include "engine/audio/play_counts.h"
#include "engine/navigation/nav_agent.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/render/components/renderer.h"
#include "engine/render/render.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/monsters/combat_manager.h"
#include "game/ai/monsters/monster_lobber.h"
#include "game/ai/monsters/monster_rig.h"
#include "game/ai/monsters/monster_sniper.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_base.h"
#include "game/flow/action_flow.h"
#include "game/match/modes/horde.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/weapons/throwables/throwable.h"
#include "support/room.h"

namespace qh {
namespace {

using State = MonsterBase::State;
using Set = HordeSurvivalBase::MonsterSet;

// Null until the copy has appeared on the asking client, so callers that poll must test it before
// use.
Ref<MonsterBase> MonsterWithId(int id) {
    const Ref<NetView> view = NetView::Find(id);
    return view ? view->GetComponent<MonsterBase>() : nullptr;
}

// Turns a state into one character so that a history is a plain string that can be compared and
// searched. Value 0 becomes 'B' and 1 becomes 'C'; the extra 1 leaves 'A' for a value of -1.
char Letter(State state) {
    return char('A' + int(state) + 1);
}

// Looked up afresh on each call, since each client has its own director and a reference from one
// is of no use on the other.
Ref<CombatManager> Director() {
    return Scenes::FindObject("Director")->GetComponent<CombatManager>();
}

Ref<MonsterSpawn> Place(std::string_view name) {
    return Scenes::FindObject(fmt::format("MonsterSpawns/{}", name))->GetComponent<MonsterSpawn>();
}

/// Two players on the courthouse square, ready in a mode that stands in for the wave modes: it lives beside the
/// level's director, so the director keeps a list of attackers for each of them.
class TheSquare : public testing::Test {
protected:
    // The clients load and join one after the other, client 0 first, which makes it the master
    // that Spawn relies on. Nothing is changed until both clients see both avatars.
    TheSquare() {
        Types::RegisterAs<KillCountingMode>("KillCountingMode");
        for (const int client : {0, 1}) {
            room.On(client, [](Stage& stage) {
                stage.Load("Courthouse_Horde");
                // Straight onto the square, not into the lobby where a round would collect them.
                SpawnManager::SetSpawnGroup(SpawnGroup::All);
            });
            room.Join(client);
        }
        EXPECT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }, 15.0f));
        room.Run(1.0f);
        room.Each([] {
            Object& director = *Scenes::FindObject("Director");
            // The director is switched off while its mode is exchanged and switched on again with
            // the new one in place, so its components do not wake up beside a mode that is about
            // to go.
            director.SetActive(false);
            // The level's own mode gives way, with its flows.
            for (const Ref<ActionFlow>& flow : director.GetComponents<ActionFlow>()) flow->StopActions();
            // Removed at once and not at the end of the frame, so that two modes never sit on the
            // director together.
            DestroyImmediate(director.GetComponent<Horde>());
            KillCountingMode& mode = director.AddComponent<KillCountingMode>();
            director.SetActive(true);
            mode.ActivateGameMode();
            // Done on each client for both avatars, because each has its own instance of the mode.
            for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
                mode.SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
            }
        });
    }

    /// On the master, as a wave does: the director lets the set's monster in and names its place.
    int Spawn(std::string_view templateName, std::vector<std::string> places, int maxActive = 4) {
        // Returns 0 as soon as a step yields nothing: the director refuses, no place is free, or
        // the object is not made. Tests must check the id before using it. Each call starts wave 0
        // again with only its own set, so monsters from earlier calls stay in the scene while the
        // director's lists are replaced.
        return room.On(0, [&] {
            const auto set = std::make_shared<Set>(8, maxActive, Vec2(0.0f), std::vector<Ref<Object>>{},
                                                   std::vector<Ref<MonsterSpawn>>{});
            auto lists = std::make_shared<CombatManager::SpawnLists>();
            FastList<Ref<MonsterSpawn>> list;
            for (const std::string& name : places) list.Add(Place(name));
            lists->emplace_back(set, list);
            // Kept past the call so that a test can later ask the director about the same set.
            sets.push_back(set);
            const Ref<CombatManager> director = Director();
            director->StartWave(0, lists);
            if (!director->CheckSpawnMonster(set)) return 0;
            const Ref<MonsterSpawn> place = director->GetNextSpawnPoint(set);
            if (!place) return 0;
            const Ref<Object> made = Network::InstantiateRoomObject(templateName, place->Position(), place->Rotation());
            const Ref<MonsterBase> monster = made ? made->GetComponent<MonsterBase>() : nullptr;
            if (!monster) return 0;
            // The director and the set are attached before the place starts the spawn, so the
            // monster already belongs to its wave when it begins to rise.
            monster->SetCombatManager(director, nullptr, set);
            place->SpawnHere(monster, MonsterBase::SpawnedFrom::Network);
            // Default modifiers have a health factor of 1, so the monster keeps its authored
            // health.
            monster->SetModifiers({});
            return monster->ViewID();
        });
    }

    /// Each client's record of the states that the monster went through, one letter each.
    void Watch(int id, float secs) {
        // Counts frames at 72 to the second: 30 seconds make 2160 steps.
        for (int frame = 0; frame < int(secs * 72.0f); ++frame) {
            room.Each([&] {
                const Ref<MonsterBase> monster = MonsterWithId(id);
                if (!monster) return;
                const char state = Letter(monster->CurrentStateId());
                // A letter is added only when the state changes, so the history holds the order of
                // states and not their length. That makes the two clients comparable even when one
                // enters a state a few frames after the other.
                if (seen.empty() || seen.back() != state) seen += state;
                lowest = std::min(lowest, monster->Position().y);
            });
            room.Step();
        }
    }

    Room room{2};
    std::vector<std::shared_ptr<Set>> sets;  // on the master
    std::string seen;                        // on each client
    // Starts far above the level, so the first position sampled replaces it.
    float lowest = 100.0f;
};

TEST_F(TheSquare, AGhoulRisesDropsOffTheTerraceTakesItsSlotAndStrikesAlikeOnBothClients) {
    // Two places are offered and the director picks either, so the checks below first find out
    // which one is occupied.
    const int id = Spawn("Monsters/Ghoul", {"TerraceWest", "TerraceEast"});
    ASSERT_NE(id, 0) << "the director let no monster in";
    room.On(0, [&] {
        const Ref<MonsterSpawn> place =
            Place("TerraceWest")->HasOccupant() ? Place("TerraceWest") : Place("TerraceEast");
        EXPECT_EQ(place->Occupant(), MonsterWithId(id));
        // Only the pair of costs is checked, 0.1 for the one and 1.0 for the other, so it does not
        // matter which side was opened.
        const float west = Scenes::FindObject("Courthouse/Terrace/DropWest")->GetComponent<OffMeshLink>()->costOverride;
        const float east = Scenes::FindObject("Courthouse/Terrace/DropEast")->GetComponent<OffMeshLink>()->costOverride;
        EXPECT_EQ(std::min(west, east), 0.1f) << "one way down is open";
        EXPECT_EQ(std::max(west, east), 1.0f) << "and the other closed";
    });
    Watch(id, 30.0f);
    const std::vector<std::string> histories = room.Each([&] { return seen; });
    ASSERT_EQ(histories.size(), 2u);
    EXPECT_EQ(histories[0], histories[1]) << "both clients play the owner's states";
    // Only the opening of the history is fixed; later states depend on how the chase goes, so the
    // melee attack is searched for anywhere.
    const std::string rise = {Letter(State::Spawn), Letter(State::PathTo), Letter(State::Traversal),
                              Letter(State::PathTo)};
    EXPECT_TRUE(histories[0].starts_with(rise)) << "rises, walks, drops, walks on: " << histories[0];
    EXPECT_NE(histories[0].find(Letter(State::MeleeAttack)), std::string::npos) << histories[0];
    // Checked on both clients, since the copy has to follow the owner down from the terrace as
    // well.
    room.Each([&] { EXPECT_LT(lowest, 0.3f) << "down on the square, on client " << room.Me(); });
    room.On(1, [&] {
        EXPECT_FALSE(MonsterWithId(id)->GetNavAgent()->IsEnabled()) << "a copy moves by the owner's stream alone";
    });

    room.On(0, [&] {
        const Ref<MonsterBase> ghoul = MonsterWithId(id);
        const auto& slot = ghoul->CurrentAttackSlot();
        ASSERT_TRUE(slot) << "it holds a slot round its player";
        const Ref<AvatarBase> player = ghoul->Target()->GetComponent<AvatarBase>();
        ASSERT_TRUE(player);
        // The slot is stored relative to the player, so it is carried into world space through the
        // player's transform before comparing. Heights are dropped, and within a metre on the
        // ground counts as being there.
        const Vec3 at = player->GetObject().TransformPoint(slot->loc->LocalPosition());
        EXPECT_LT(Distance(Vec3(at.x, 0, at.z), Vec3(ghoul->Position().x, 0, ghoul->Position().z)), 1.0f);
    });
    EXPECT_TRUE(room.Until([] {
        for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
            if (avatar->health < avatar->defaultHealth) return true;
        }
        return false;
    })) << "its blows land";
}

TEST_F(TheSquare, AllThreeComeInWhereTheDirectorPlacesThemAndKeepTheirPlaces) {
    const int ghoul = Spawn("Monsters/Ghoul", {"TerraceWest"});
    const int lobber = Spawn("Monsters/Lobber", {"Crates"});
    const int sniper = Spawn("Monsters/Sniper", {"Watchtower"});
    // An id of 0 means that a spawn failed, which would make the checks below meaningless.
    ASSERT_TRUE(ghoul && lobber && sniper);
    room.Run(2.5f);
    room.Each([&] {
        EXPECT_EQ(MonsterBase::ActiveMonsters.Count(), 3) << room.Me();
        EXPECT_TRUE(MonsterWithId(lobber)->IsOccupyingSpawnPoint()) << "the ranged keep their places";
        EXPECT_TRUE(MonsterWithId(sniper)->IsOccupyingSpawnPoint());
        EXPECT_FALSE(MonsterWithId(ghoul)->IsOccupyingSpawnPoint()) << "the ghoul has risen and left";
    });
    room.On(0, [&] {
        // The new wave has no lists, so the first set, the ghoul's, no longer has places to offer.
        Director()->StartWave(1, nullptr);
        EXPECT_FALSE(Director()->GetNextSpawnPoint(sets.front())) << "a wave without places has none";
    });
    // For the eye: with QUILLHAVEN_PICTURE=FILE.png the square is kept there, as the first player sees it once the
    // ghoul has come for them.
    room.Run(12.0f);
    room.On(0, [] {
        // Without the variable nothing is drawn and the test checks nothing here. With it, a
        // failed off-screen start skips the screenshot and fails the test.
        if (const char* file = std::getenv("QUILLHAVEN_PICTURE")) {
            EXPECT_TRUE(Render::StartOffScreen() && Render::SaveScreenshot(file, 1280, 720));
        }
    });
}

/// A hit on one of its zones, as a player's bullet lands on the client that fires it.
bool Shoot(MonsterBase& monster, std::string_view zone, float damage) {
    // Only "Head" picks the head; other zone names fall back to the chest. The paths are those of
    // the full skeleton, deeper than the two-part rig of the simple test monster.
    const std::string path = zone == "Head" ? "Model/Hips/Spine/Chest/Neck/Head" : "Model/Hips/Spine/Chest";
    DamageParams dmg(nullptr, WeaponType::Punisher, damage, kZero, monster.Position());
    dmg.hitCollider = monster.GetObject().Find(path)->GetComponent<Collider>();
    dmg.headShot = zone == "Head";
    return monster.OnDamaged(dmg);
}

/// The sounds of this client that have played at least once.
std::set<std::string> Heard() {
    std::set<std::string> heard;
    for (const auto& [name, times] : Sounds::PlayCounts()) heard.insert(name);
    return heard;
}

TEST_F(TheSquare, TheDeadAreHeardRisingWalkingLandingSwingingHurtAndDyingOnBothClients) {
    const int first = Spawn("Monsters/Ghoul", {"TerraceWest"});
    const int second = Spawn("Monsters/Ghoul", {"TerraceEast"});
    ASSERT_TRUE(first && second);
    // Only the first ghoul's states are recorded, but the 30 seconds give both of them time to
    // rise, drop, walk and swing.
    Watch(first, 30.0f);
    room.On(0, [&] {
        // The light hit comes first because a dying monster takes no more damage. The first ghoul
        // then dies by the chest and the second by the head, which between them cover the ordinary
        // death and the head splat.
        EXPECT_TRUE(Shoot(*MonsterWithId(first), "Chest", 5.0f));
        EXPECT_TRUE(Shoot(*MonsterWithId(first), "Chest", 500.0f));
        EXPECT_TRUE(Shoot(*MonsterWithId(second), "Head", 500.0f));
    });
    // Leaves time for the sounds at the end of a death, the fall and the dissolve.
    room.Run(6.0f);
    // Each client hears what its own copy does, and the hurt at least where the shots were fired.
    const std::set<std::string> everywhere = {"monsters/spawn",      "monsters/growl",     "monsters/footstep",
                                              "monsters/landing",    "monsters/swing",     "monsters/death",
                                              "monsters/head_splat", "monsters/body_fall", "monsters/dissolve"};
    room.Each([&] {
        const std::set<std::string> heard = Heard();
        for (const std::string& sound : everywhere) EXPECT_TRUE(heard.contains(sound)) << sound << " on " << room.Me();
        if (room.Me() == 0) EXPECT_TRUE(heard.contains("monsters/pain")) << "where the shots were fired";
    });
}

int Bottles() {
    int bottles = 0;
    // Adds 1 for each active bottle; those that wait inactive in a pool do not count.
    for (const Ref<Throwable>& bottle : Scenes::FindAll<Throwable>()) bottles += bottle->GetObject().IsActive();
    return bottles;
}

TEST_F(TheSquare, TheLobberThrowsOneBottleThatBothClientsSeeInItsHand) {
    const int id = Spawn("Monsters/Lobber", {"Crates"});
    ASSERT_NE(id, 0);
    const auto lobber = [&] { return MonsterWithId(id).As<MonsterLobber>(); };
    ASSERT_TRUE(room.Until([&] { return lobber() && lobber()->CurrentStateId() == State::Idle; }));
    // Bottles already active are counted on each client first, so the check below measures only
    // what the throw adds.
    const std::vector<int> before = room.Each(Bottles);
    ASSERT_TRUE(room.Until([&] { return lobber()->HeldBottle() != nullptr; }, 12.0f)) << "a bottle in its hand";
    room.Each([&] {
        // If a client made a bottle of its own besides the owner's, its count would rise by 2.
        EXPECT_EQ(Bottles(), before[size_t(room.Me())] + 1)
            << "one bottle for the throw, the owner's, on " << room.Me();
        const Ref<Throwable> bottle = lobber()->HeldBottle();
        EXPECT_EQ(bottle->CurrentAttachPoint(), lobber()->attachPoint) << room.Me();
        EXPECT_EQ(bottle->netView->IsMine(), room.Me() == 0);
    });
    // The id is taken while the bottle is still held, because the lobber gives it up on throwing.
    // It then finds the same bottle on both clients.
    const int bottle = room.On(0, [&] { return lobber()->HeldBottle()->ViewID(); });
    EXPECT_TRUE(room.Until([&] { return lobber()->HeldBottle() == nullptr; }, 3.0f)) << "and thrown";
    room.Run(2.0f);
    // Nothing draws it back to the hand: it lies where it flew, on the other client too, which knows no target.
    const std::vector<Vec3> lying = room.Each([&] {
        const Ref<NetView> view = NetView::Find(bottle);
        // A bottle missing on one client is placed a million units away, so it cannot pass for
        // lying near the other's.
        return view && view->GetObject().IsActive() ? view->GetObject().Position() : Vec3(1e6f);
    });
    EXPECT_THAT(lying[1], IsNear(lying[0], 0.1f)) << "the other's copy stayed behind";
    EXPECT_GT(Distance(Flattened(lying[0]), Flattened(room.On(0, [&] { return lobber()->Position(); }))), 2.0f)
        << "it fell back by the lobber";
    room.Each([&] {
        EXPECT_EQ(lobber()->CurrentStateId(), State::Idle) << "back in cover";
        EXPECT_TRUE(lobber()->InCover());
    });
}

TEST_F(TheSquare, TheSniperSweepsLocksFiresItsBurstAndHides) {
    const int id = Spawn("Monsters/Sniper", {"Watchtower"});
    ASSERT_NE(id, 0);
    // Both helpers resolve the sniper on the client that asks, and laserOn is false while its copy
    // is absent.
    const auto sniper = [&] { return MonsterWithId(id).As<MonsterSniper>(); };
    const auto laserOn = [&] { return sniper() && sniper()->laserSight->IsEnabled(); };
    ASSERT_TRUE(room.Until([&] { return sniper() && !sniper()->InCover(); }, 10.0f)) << "it rises";
    EXPECT_TRUE(room.Until(laserOn, 3.0f)) << "its laser comes on everywhere";
    room.On(0, [&] { EXPECT_FALSE(sniper()->ReadyToFire()) << "still sweeping"; });
    // The form with a client number polls that client alone, here the owner, who decides when to
    // fire.
    ASSERT_TRUE(room.Until(
        0, [&] { return sniper()->CurrentStateId() == State::RangedAttack; }, 4.0f))
        << "locked on, it fires";
    ASSERT_TRUE(room.Until(0, [&] { return sniper()->ShotsFired() == 3; }, 15.0f)) << "a burst of three";
    // The other client fires its burst from its own copy, so it gets 2 more seconds to catch up.
    EXPECT_TRUE(room.Until(1, [&] { return sniper()->ShotsFired() == 3; }, 2.0f)) << "the other fired its own";
    // Cover and laser are tested in one condition: both must hold in the same step.
    EXPECT_TRUE(room.Until([&] { return sniper()->InCover() && !laserOn(); }, 4.0f)) << "and hides";
}

}  // namespace
}  // namespace qh
