/*
 * Tests a stand that hands out a weapon, empties after a set number of pickups and refills later,
 * first for one offline player and then for three players in a room. Hands are moved to the item
 * and gripped as a player would, and the stand's availability, its scheduled refill and the
 * network call counts tell what happened. Other tests send the stand's messages by name, to see
 * which of them it takes up. In the room, index 0 is the master, whose clock and announcements
 * decide when a stand refills.
 */
#include "game/match/spawning/item_spawner.h"

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/scene/time.h"
#include "game/app/game_manager.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using Msg = ItemSpawner::ItemSpawnerMsg;

/// The level's gun stand, within reach of a player at the origin, with changed fields.
std::string StandJson(std::string_view fields) {
    // The fields go into the ItemSpawner object as they are, so they must be JSON members without
    // outer braces; an empty string leaves the template's values. Doubled braces come out of fmt
    // as single ones.
    return fmt::format(R"({{"template": "Match/WeaponStand", "name": "Stand", "position": [0.3, 0, 0.6],
        "ItemSpawner": {{{}}}}})",
                       fields);
}

Vec3 ItemCentre(const ItemSpawner& stand) {
    return stand.GetObject().Find("Item")->GetComponent<Collider>()->GetBounds().center;
}

// A name that was not called yet has no entry in the map and counts as 0.
int Calls(std::string_view name) {
    const auto& counts = Network::CallCounts();
    const auto found = counts.find(std::string(name));
    return found == counts.end() ? 0 : found->second;
}

/// One player alone, offline and so master, in front of a stand.
class AStand : public testing::Test {
protected:
    // The avatar is there before the stand, and two steps let both settle before a test reaches
    // out. The test of the hidden stand skips this helper because it needs the opposite order.
    void Start(std::string_view fields = "") {
        AddHands(stage);
        avatar = &SpawnBareAvatar(stage);
        stand = &stage.Add<ItemSpawner>(StandJson(fields));
        stage.Step(2);
    }
    /// Reaches into the item and grips; gives what the hand then holds.
    Ref<Grabbable> Take(Controller hand) {
        // The result is null when the stand gives nothing, so tests can expect a refusal as well
        // as a pickup.
        player.Reach(hand, ItemCentre(*stand));
        player.Grip(hand);
        stage.Step();
        return HandOf(hand).CurrentItem();
    }
    /// Destroys what the hand holds, and brings the empty hand back.
    void Empty(Controller hand) {
        // The item is destroyed before the grip opens; otherwise it would be dropped and live on,
        // and a stand that waits for its item to go would not refill.
        if (const Ref<Grabbable> item = HandOf(hand).CurrentItem()) item->DestroyItem();
        player.Release(hand);
        player.Rest(hand);
        stage.Step(2);
    }

    Stage stage;
    Player player;
    Ref<AvatarPlayer> avatar;
    Ref<ItemSpawner> stand;
};

TEST_F(AStand, EmptiesOnlyAtThePickupCountAndRefillsOnceItsItemHasGone) {
    Start(R"("pickupCount": 3, "timeBeforeRespawnSecs": 1)");
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Take(Right)) << "pickup " << i + 1;
        EXPECT_TRUE(stand->IsAvailable()) << "pickup " << i + 1;
        Empty(Right);
    }
    const Ref<Grabbable> third = Take(Right);
    ASSERT_TRUE(third);
    EXPECT_FALSE(stand->IsAvailable());
    EXPECT_FALSE(stand->GetObject().Find("Item")->IsActive());
    // Three pickups but one call: the two that left the stand available did not send it.
    EXPECT_EQ(Calls("TakePickupItem"), 1);

    // The gun is still in the hand: the refill waits, however long.
    stage.Run(5.0f);
    // The set time of 1 s has long passed after 5 s, so it is the gun in the hand that holds the
    // refill back. It stays scheduled and comes once the gun is destroyed.
    EXPECT_FALSE(stand->IsAvailable());
    EXPECT_TRUE(stand->RespawnScheduled());
    Empty(Right);
    EXPECT_TRUE(stand->IsAvailable());
    EXPECT_TRUE(stand->GetObject().Find("Item")->IsActive());
}

TEST_F(AStand, GivesTheRightHandWhenBothReachAndNothingOverTheWeaponLimit) {
    Start(R"("pickupCount": 5, "weaponLimitCount": 2)");
    // The hands come in from both sides of the item along z, the left 0.26 in front of its centre
    // and the right 0.14 behind it.
    player.Reach(Left, ItemCentre(*stand) - Vec3(0, 0, 0.26f));
    player.Reach(Right, ItemCentre(*stand) + Vec3(0, 0, 0.14f));
    // Both grips are set in the state and followed by a single step, so that the two hands close
    // in the same frame.
    player.State()[Left].grip = 1.0f;
    player.State()[Right].grip = 1.0f;
    stage.Step();
    EXPECT_TRUE(HandOf(Right).CurrentItem());
    EXPECT_FALSE(HandOf(Left).CurrentItem()) << "in the frame in which both reach it, the right hand takes it";
    player.Release(Left);
    player.Rest(Left);

    // Two weapons on the hips, and the empty right hand gets nothing.
    HandOf(Right).CurrentItem()->DestroyItem();
    player.Release(Right);
    const Ref<Object> gun = Templates::Find("Weapons/SixShooter");
    avatar->GiveItem(gun, AttachPointType::ThirdPersonRightHolster);
    avatar->GiveItem(gun, AttachPointType::ThirdPersonLeftHolster);
    stage.Step();
    ASSERT_EQ(avatar->GetWeaponCount(), 2);
    // The two holstered guns already reach the limit of 2. One pickup out of five has been made,
    // so the stand is not empty and the refusal comes from the limit.
    EXPECT_FALSE(Take(Right));
    EXPECT_TRUE(stand->IsAvailable());
}

TEST_F(AStand, AStartHiddenStandAppearsTheSetTimeAfterTheFirstSpawn) {
    // The stand is added a second before there is any avatar. If the wait ran from the stand's own
    // start, it would appear about 4 s after the spawn, outside the tolerance of 0.1.
    AddHands(stage);
    stand = &stage.Add<ItemSpawner>(StandJson(R"("startHidden": true, "timeBeforeEnabledSecs": 5)"));
    stage.Run(1.0f);
    EXPECT_FALSE(stand->IsAvailable()) << "the wait starts with the spawn";
    const float spawned = Time::Now();
    avatar = &SpawnBareAvatar(stage);
    ASSERT_TRUE(stage.RunUntil([&] { return stand->IsAvailable(); }));
    EXPECT_NEAR(Time::Now() - spawned, 5.0f, 0.1f);
}

TEST_F(AStand, RefusesItemIndicesOutOfRangeAndLogsUnknownMessages) {
    Start(R"("randomizedItemPrefab": ["@Weapons/SixShooter", "@Weapons/SixShooter"],
             "randomizedItemVisuals": ["Item", "Item"])");
    const Ref<NetView> view = stand->netView;
    // Index 1 is the last valid one of two items. It is set first so that the check at the end can
    // tell it from a message that slipped through with another index.
    view->CallByName("OnNetworkItemSpawnerMsg", To::All, {int(Msg::Respawn), 1, false, 0.0f});
    ASSERT_TRUE(stand->IsAvailable());
    // The stand has to be empty for what follows: on a full one, a refill that was wrongly
    // accepted would not show.
    Take(Right);
    ASSERT_FALSE(stand->IsAvailable());
    // Four messages to refuse: index 2 is one past the end, -1 lies below the start, the Sync has
    // a valid index but a time that is not a number, and 3 is an unknown message type. None may
    // fill the stand, change its index or leave a respawn time that is not finite.
    view->CallByName("OnNetworkItemSpawnerMsg", To::All, {int(Msg::Respawn), 2, false, 0.0f});
    view->CallByName("OnNetworkItemSpawnerMsg", To::All, {int(Msg::Respawn), -1, false, 0.0f});
    view->CallByName("OnNetworkItemSpawnerMsg", To::All, {int(Msg::Sync), 0, true, NAN});
    view->CallByName("OnNetworkItemSpawnerMsg", To::All, {3, 0, false, 0.0f});
    stage.Step();
    EXPECT_FALSE(stand->IsAvailable());
    EXPECT_TRUE(stand->RespawnScheduled());
    EXPECT_TRUE(std::isfinite(stand->RespawnTime()));
    EXPECT_TRUE(stage.log.Contains("[Item Spawner] unhandled item spawner message = 3"));
    EXPECT_EQ(stand->RandomizedItemIndex(), 1);
}

TEST_F(AStand, ALevelScriptRefillsItAndSwitchingItOffTakesBackWhatItGave) {
    Start(R"("canRespawn": false, "despawnItemOnDisable": true, "dontSpawnMultiple": false)");
    ASSERT_TRUE(Take(Right));
    ASSERT_FALSE(stand->IsAvailable());
    // Rest moves the hand away without opening the grip, so the gun stays held and out of the
    // stand's reach.
    player.Rest(Right);  // still holding it
    stage.Run(1.0f);
    EXPECT_FALSE(stand->IsAvailable()) << "a stand that may not refill stays empty";

    stand->ActivateSpawner();
    stage.Step(2);
    EXPECT_TRUE(stand->IsAvailable()) << "the master refills it at once";
    EXPECT_TRUE(HandOf(Right).CurrentItem()) << "the gun taken before is still in the hand";

    // Switched off, the stand takes the gun out of the hand and stops hearing of ready changes.
    const Ref<Object> gun = stand->LastItemSpawned();
    // The reference to the gun is taken before the switch-off. Afterwards the gun may be either
    // destroyed or merely inactive, and the check below accepts both.
    stand->DeactivateSpawner();
    stage.Step();
    EXPECT_FALSE(HandOf(Right).CurrentItem());
    EXPECT_FALSE(gun && gun->IsActive());
    EXPECT_TRUE(stand->RespawnScheduled());
    const int sent = Calls("OnNetworkItemSpawnerMsg");
    // The event that makes a listening master send the stand's state. An unchanged call count
    // shows that the stand no longer hears it.
    GameMode::OnAvatarAddedOrRemoved.Raise(nullptr, nullptr, true);
    stage.Step();
    EXPECT_EQ(Calls("OnNetworkItemSpawnerMsg"), sent);
}

TEST_F(AStand, ARemovedStandShowsNothingMoreInItsLastFrame) {
    Start();
    ASSERT_TRUE(Take(Right));
    // A level script removes the stand; in the same frame the master's own refill reaches it.
    Destroy(stand->GetObject());
    // Destroy takes effect during the next step, so the stand and its view can still be reached
    // here and the message does arrive. The reference turns null after the step.
    stand->netView->CallByName("OnNetworkItemSpawnerMsg", To::All, {int(Msg::Respawn), 0, false, 0.0f});
    EXPECT_FALSE(stand->IsAvailable());
    EXPECT_TRUE(stage.log.Contains("[Item Spawner] received msg after spawner was removed"));
    stage.Step();
    EXPECT_FALSE(stand);
}

/// A stand for the red side, with its beam, and a point where a spawned player is hidden.
class ATeamStand : public AStand {
protected:
    // Replaces Start for these tests: the stand needs a team and an extra child named pickup_fx,
    // whose active flag stands for the beam.
    void SetUp() override {
        // The hidden point comes first, so that it is point 0 in every list.
        stage.Add(R"({"template": "Match/SpawnPoint", "name": "Gallery", "SpawnPoint": {"pointType": "Spectator"}})");
        AddHands(stage);
        avatar = &SpawnBareAvatar(stage);
        stand = &stage.Add<ItemSpawner>(R"({"template": "Match/WeaponStand", "position": [0.3, 0, 0.6],
            "ItemSpawner": {"teamPickup": "Red"}, "children": [{"name": "pickup_fx"}]})");
        stage.Step(2);
    }
    /// Respawns the local player at that point on that side; gives whether the beam then shows.
    bool BeamAfterRespawn(Team team, int spawnIdx) {
        // The side is set before the respawn, because the stand judges by it when the respawn is
        // announced.
        avatar->SetPlayerTeam(team);
        avatar->RespawnAt(spawnIdx, false);
        avatar->netView->CallByName("OnRespawnPlayer", To::All, {spawnIdx, false, true, 0.0f});
        stage.Step();
        return stand->GetObject().Find("pickup_fx")->IsActiveSelf();
    }
};

TEST_F(ATeamStand, ShowsItsBeamToItsOwnSideAndToAHiddenPlayer) {
    // The cases below rest on these indices: point 0 hides the player, point 1 does not. Blue
    // therefore sees no beam of the red stand from point 1 but does from point 0, and a player
    // without a side sees none from point 1.
    ASSERT_TRUE(SpawnManager::GetSpawnPoint(0)->IsAvatarHidden());
    ASSERT_FALSE(SpawnManager::GetSpawnPoint(1)->IsAvatarHidden());
    EXPECT_FALSE(BeamAfterRespawn(Team::Blue, 1));
    EXPECT_TRUE(BeamAfterRespawn(Team::Red, 1));
    EXPECT_FALSE(BeamAfterRespawn(Team::Undefined, 1));
    EXPECT_TRUE(BeamAfterRespawn(Team::Blue, 0));
}

/// Three players, each at a stand of the same level.
class StandsInARoom : public testing::Test {
protected:
    // Each player has the stand before joining and the avatar after it. The final 0.3 s leaves
    // room for messages, which take 50 ms.
    void Start(std::string_view fields) {
        room.Each([&](Stage& stage) {
            AddHands(stage);
            stand = &stage.Add<ItemSpawner>(StandJson(fields));
        });
        room.Join();
        room.Each([](Stage& stage) { SpawnBareAvatar(stage); });
        room.Run(0.3f);
    }
    /// What the mode says when a player readies or leaves: the master sends the stand's state.
    void ReadyChanged() {
        room.Each([] { GameMode::OnAvatarAddedOrRemoved.Raise(nullptr, nullptr, true); });
        room.Run(0.3f);
    }
    // Each gives one answer per player, and all three have to match.
    bool AvailableEverywhere(bool available) {
        return room.Each([&] { return stand->IsAvailable() == available; }) == std::vector<bool>(3, true);
    }

    Room room{3, {.delayMs = 50}};
    Player player;
    Ref<ItemSpawner> stand;
};

TEST_F(StandsInARoom, APickupEmptiesTheStandEverywhereAndItRefillsEverywhere) {
    Start(R"("timeBeforeRespawnSecs": 3, "dontSpawnMultiple": false)");
    ReadyChanged();
    EXPECT_TRUE(AvailableEverywhere(true));

    room.On(2, [&] {
        player.Reach(Right, ItemCentre(*stand));
        player.Grip(Right);
    });
    EXPECT_TRUE(room.On(2, [] { return HandOf(Right).HoldingWeapon(); }));
    room.Run(0.3f);
    EXPECT_TRUE(AvailableEverywhere(false));
    room.Each([&] { EXPECT_FALSE(stand->GetObject().Find("Item")->IsActive()) << room.Me(); });

    // With the 0.3 s before it, 2.3 s of the 3 s have gone by, so the stand must still be empty.
    // The wait below allows up to 4.3 s.
    room.Run(2.0f);
    EXPECT_TRUE(AvailableEverywhere(false));
    EXPECT_TRUE(room.Until([&] { return stand->IsAvailable(); }, 2.0f));
    room.Each([&] { EXPECT_TRUE(stand->GetObject().Find("Item")->IsActive()) << room.Me(); });
}

TEST_F(StandsInARoom, TheMastersRefillTimeHoldsForClientsWhoseClocksRunAhead) {
    Start(R"("timeBeforeRespawnSecs": 20, "dontSpawnMultiple": false)");
    ReadyChanged();
    // The master's game clock stands still for a while: the others' are then 6 s ahead of it.
    room.On(0, [] { GameManager::Instance()->StopTime(); });
    room.Run(6.0f);
    room.On(0, [] { GameManager::Instance()->ResetTimeScale(); });
    const std::vector<float> clocks = room.Each([] { return Time::Now(); });
    // Without a real gap between the clocks the rest of the test would prove nothing.
    ASSERT_GT(clocks[1] - clocks[0], 5.0f);

    room.On(0, [&] {
        player.Reach(Right, ItemCentre(*stand));
        player.Grip(Right);
    });
    room.Run(0.3f);
    ASSERT_TRUE(AvailableEverywhere(false));
    ReadyChanged();
    EXPECT_EQ(room.Each([&] { return stand->RespawnScheduled(); }), std::vector<bool>(3, true));

    // The refill is due 20 s after the pickup on the master's clock. A client 6 s ahead that
    // compared this time with its own clock would ask after 14 s. By the end of this run 18.6 s
    // have passed, beyond 14 but short of 20.
    room.Run(18.0f);
    EXPECT_TRUE(AvailableEverywhere(false)) << "nobody asks before the master's time";
    EXPECT_TRUE(room.Until([&] { return stand->IsAvailable(); }, 3.0f));
}

TEST_F(StandsInARoom, OnlyTheMasterAnnouncesARefill) {
    // A minute is far longer than the test runs, so no refill here can come from the timer.
    Start(R"("timeBeforeRespawnSecs": 60)");
    ReadyChanged();
    room.On(1, [&] {
        player.Reach(Right, ItemCentre(*stand));
        player.Grip(Right);
    });
    room.Run(0.3f);
    ASSERT_TRUE(AvailableEverywhere(false));

    room.On(1, [&] {
        // Player 1 is not the master, so the others must ignore both its refill and its state.
        // To::Others spares its own stand, which has to stay empty too.
        stand->netView->CallByName("OnNetworkItemSpawnerMsg", To::Others, {int(Msg::Respawn), 0, false, 0.0f});
        stand->netView->CallByName("OnNetworkItemSpawnerMsg", To::Others, {int(Msg::Sync), 0, false, 0.0f});
    });
    room.Run(0.5f);
    EXPECT_TRUE(AvailableEverywhere(false));

    // Anyone may ask; the master draws and announces.
    room.On(2, [&] { stand->netView->CallByName("RespawnPickupItem", To::All, {}); });
    EXPECT_TRUE(room.Until([&] { return stand->IsAvailable(); }, 1.0f));
}

}  // namespace
}  // namespace qh
