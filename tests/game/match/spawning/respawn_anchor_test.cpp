/*
 * Tests the choice of a respawn anchor when the local player dies, and what becomes of the stands
 * it shows. Events drive the manager: the start of a round sets it listening, a death picks the
 * nearest anchor of the team and moves stands to its places, a respawn puts them away, and the end
 * of the round takes the weapon back. The first two tests merely announce deaths, while the last
 * kills the avatar with real damage and brings it back through a pickup.
 */
#include "game/match/spawning/respawn_anchor.h"

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/item_spawner_manager.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {
namespace {

using enum Controller;

/// Five stands; two blue anchors either side of the origin, each with two places within reach of it, and a red one
/// farther off.
constexpr std::string_view kAnchors = R"({"name": "Anchors", "children": [
    {"name": "Stands", "children": [
        {"template": "Match/WeaponStand", "name": "S1"}, {"template": "Match/WeaponStand", "name": "S2"},
        {"template": "Match/WeaponStand", "name": "S3"}, {"template": "Match/WeaponStand", "name": "S4"},
        {"template": "Match/WeaponStand", "name": "S5"}]},
    {"name": "Blue", "position": [0, 0, 2], "RespawnAnchor": {
        "itemSpawners": ["../Stands/S1", "../Stands/S2", "../Stands/S3", "../Stands/S4", "../Stands/S5"],
        "spawnPoints": ["P1", "P2", "P1"]},
     "children": [{"name": "P1", "position": [0.3, 0, -1.4], "ItemSpawnPoint": {}},
                  {"name": "P2", "position": [-0.3, 0, -1.4], "ItemSpawnPoint": {}}]},
    {"name": "OtherBlue", "position": [0, 0, -2], "RespawnAnchor": {
        "itemSpawners": ["../Stands/S1"], "spawnPoints": ["P3"]},
     "children": [{"name": "P3", "position": [0, 0, -1], "ItemSpawnPoint": {}}]},
    {"name": "Red", "position": [10, 0, 0], "RespawnAnchor": {
        "itemSpawners": ["../Stands/S2"], "spawnPoints": ["P4"]},
     "children": [{"name": "P4", "ItemSpawnPoint": {}}]},
    {"name": "Manager", "ItemSpawnerManager": {"redTeamAnchors": ["../Red"],
                                              "blueTeamAnchors": ["../Blue", "../OtherBlue"]}}]})";

class Anchors : public testing::Test {
protected:
    // The step lets the manager start before the round is announced; a round started earlier would
    // pass it by, and later deaths would find it not listening.
    Anchors() {
        AddHands(stage);
        avatar = &SpawnBareAvatar(stage);
        stage.Add(kAnchors);
        manager = Scenes::FindObject("Manager")->GetComponent<ItemSpawnerManager>();
        stage.Step();
        GameMode::OnRoundStarted.Raise(nullptr);
    }
    Ref<RespawnAnchor> Anchor(std::string_view name) { return Scenes::FindObject(name)->GetComponent<RespawnAnchor>(); }
    // The death is announced without any damage, so the avatar does not really die and can be used
    // again for the next case. Team and position come first, as the choice depends on both.
    void Die(Team team, Vec3 at) {
        avatar->SetPlayerTeam(team);
        avatar->GetObject().SetPosition(at);
        AvatarBase::OnLocalPlayerDied.Raise(avatar, kForward);
        stage.Step();
    }

    Stage stage;
    Player player;
    Ref<AvatarPlayer> avatar;
    Ref<ItemSpawnerManager> manager;
};

TEST_F(Anchors, TheNearestAnchorOfTheTeamShowsOneStandAPlace) {
    struct Case {
        Team team;
        Vec3 at;
        std::string_view anchor;
    };
    const Case cases[] = {
        {Team::Blue, {0, 0, 1}, "Blue"},
        {Team::Blue, {0, 0, -1}, "OtherBlue"},
        {Team::Blue, kZero, "Blue"},  // as near as the other, and listed first
        {Team::Red, kZero, "Red"},
    };
    // At z 1 Blue is 1 away and OtherBlue 3; at z -1 it is the other way round; at the origin both
    // are 2 away and the order in the list decides. Red is chosen from 10 away, since the nearer
    // anchors belong to the other team.
    for (const Case& c : cases) {
        Die(c.team, c.at);
        EXPECT_EQ(manager->ActiveAnchor(), Anchor(c.anchor)) << c.anchor << " at " << fmt::format("{}", c.at);
    }

    Die(Team::Blue, kZero);
    // The anchor lists P1, P2 and P1 again, so its three entries name two different places.
    const FastList<Ref<ItemSpawner>>& shown = Anchor("Blue")->ActiveSpawners();
    ASSERT_EQ(shown.Count(), 2) << "three are wanted, but there are two places";
    EXPECT_NE(shown[0], shown[1]);
    // A shown stand becomes a child of its place, so different parents mean different places, and
    // a local position of zero means it stands right on its place.
    EXPECT_NE(shown[0]->GetObject().Parent(), shown[1]->GetObject().Parent());
    for (const Ref<ItemSpawner>& stand : shown) {
        EXPECT_TRUE(stand->GetObject().IsActive());
        EXPECT_TRUE(stand->IsAvailable());
        EXPECT_THAT(stand->GetObject().LocalPosition(), IsNear(kZero));
    }
}

TEST_F(Anchors, APlayerWithoutTeamSwitchesListeningOffUntilTheNextRoundAndOthersDeathsDoNot) {
    Die(Team::Undefined, kZero);
    EXPECT_TRUE(stage.log.Contains("[ItemSpawnerManager] FAIL - not yet set up for undefined teams!"));
    Die(Team::Blue, kZero);
    // The death of a player without team ended the listening, so the blue death after it picks no
    // anchor.
    EXPECT_FALSE(manager->ActiveAnchor());

    GameMode::OnRoundStarted.Raise(nullptr);
    AvatarBase& other = AddStranger();
    // A stranger's death goes out on another event than the local player's, and must not use up
    // the listening.
    AvatarBase::OnPlayerDied.Raise(&other, kForward);
    Die(Team::Blue, kZero);
    EXPECT_EQ(manager->ActiveAnchor(), Anchor("Blue"));
}

TEST_F(Anchors, APickupRespawnsThePlayerAndTheRoundsEndTakesTheWeaponBack) {
    // The team has to be set before the shot, as the death itself picks the anchor.
    avatar->SetPlayerTeam(Team::Blue);
    DamageParams shot(nullptr, WeaponType::Hellfire, 1000.0f, kForward, avatar->Position());
    avatar->OnDamaged(shot);
    stage.Step();
    ASSERT_TRUE(avatar->IsDead());
    // Both are kept now because the anchor's list is empty once the player is back.
    const Ref<ItemSpawner> stand = Anchor("Blue")->ActiveSpawners()[0];
    const Ref<Object> spare = &Anchor("Blue")->ActiveSpawners()[1]->GetObject();

    // Another's return leaves the dead player's choice alone.
    AvatarBase& other = AddStranger();
    AvatarBase::OnPlayerRespawned.Raise(&other, true);
    EXPECT_TRUE(spare->IsActive());

    player.Reach(Right, stand->GetObject().Find("Item")->GetComponent<Collider>()->GetBounds().center);
    player.Grip(Right);
    const Ref<Grabbable> gun = HandOf(Right).CurrentItem();
    ASSERT_TRUE(gun);
    EXPECT_EQ(&gun->GetObject(), stand->LastItemSpawned());
    EXPECT_FALSE(stand->GetObject().IsActive()) << "a stand of this client alone empties here";
    // This stand empties without a network call, unlike a level's stand, which sends
    // TakePickupItem when it runs out.
    EXPECT_EQ(Network::CallCounts().count("TakePickupItem"), 0u);

    // The pickup brings the player back at once, and that return puts the other pickups away.
    stage.Step(2);
    EXPECT_FALSE(avatar->IsDead());
    EXPECT_FALSE(spare->IsActive());
    // A stand that was not used goes back to the parent it had before the death.
    EXPECT_EQ(spare->Parent(), Scenes::FindObject("Stands"));
    EXPECT_TRUE(Anchor("Blue")->ActiveSpawners().IsEmpty());

    // The list of shown stands is already empty here, so the gun has to be remembered apart from
    // it to be taken back.
    GameMode::OnRoundFinished.Raise(nullptr);
    stage.Step();
    EXPECT_FALSE(gun) << "handed out before the respawn, and still taken back";
    EXPECT_FALSE(HandOf(Right).CurrentItem());
}

}  // namespace
}  // namespace qh
