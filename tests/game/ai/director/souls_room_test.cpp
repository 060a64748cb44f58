/*
 * Plays two or three clients in one room and checks that they agree on who collects a soul, who
 * may pay a lock and when its gate opens. Room runs a callback on one client or on each, or waits
 * there for a condition. SetUp builds the level on each client, but joins only players 0 and 1 and
 * gives each a store of 10 souls. The fixture's refs are set inside such callbacks, and the tests
 * read them inside callbacks too; between clients only plain values such as view IDs and player
 * numbers are carried.
 */
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "game/ai/director/monster_soul.h"
#include "game/ai/director/monster_soul_lock.h"
#include "game/ai/monsters/monster_soul_sink.h"
#include "game/avatar/avatar_player.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

// Approach sends the left hand here. It has to match the gate's position in kSaloon: move one
// without the other and the hand misses the lock's hand trigger.
constexpr Vec3 kHandTrigger{0.0f, 1.1f, 0.6f};

/// The Survival gate of the content, whose lock costs 15 souls here and stands just before the players, with its
/// hollow where their left hands reach.
constexpr std::string_view kSaloon = R"({"name": "Saloon", "children": [
    {"template": "Survival/SoulGate", "name": "Gate", "position": [-2.3, 0, 1.4],
     "overrides": {"Lock": {"MonsterSoulLock": {"SoulsRequired": 15}}}}]})";

// The value of 3 turns a store of 10 into the 13 expected below, and it is what a refused override
// must leave as it is. Both visuals start inactive, so what is shown is up to the soul's own
// state.
constexpr std::string_view kSoul = R"({"NetView": {}, "MonsterSoul": {"Value": 3, "CollectAllowedDelay": 0.3,
    "MaxTravelSpeed": 4, "TravelAcceleration": 2, "Stages": [{"Visual": "/Glow", "Lifetime": 30}],
    "CollectStage": {"Visual": "/Burst"}}, "SphereCollider": {"isTrigger": true, "radius": 0.2},
    "children": [{"name": "Glow", "active": false}, {"name": "Burst", "active": false}]})";

/// Two players, each with a store of 10 souls, and a body that can walk into the lock's trigger. Any further client has
/// the level too, but stays out of the room until a test lets it in.
class SoulsInARoom : public testing::Test {
protected:
    explicit SoulsInARoom(int clients = 2) : room(clients) {}

    void SetUp() override {
        room.Each([&](Stage& stage) {
            AddHands(stage);
            stage.DefineTemplate("Soul", kSoul);
            saloon = &stage.Add(kSaloon);
            lock = saloon->Find("Gate/Lock")->GetComponent<MonsterSoulLock>();
        });
        for (const int player : {0, 1}) room.Join(player);
        for (const int player : {0, 1}) {
            room.On(player, [&](Stage& stage) {
                // The body starts inactive and 5 behind the avatar, so it touches nothing until
                // Approach wakes and moves it.
                Object& body = Object::Create("Body", SpawnBareAvatar(stage).GetObject());
                body.SetActive(false);
                body.AddComponent<SphereCollider>([](SphereCollider& sphere) { sphere.SetRadius(0.3f); });
                body.SetLocalPosition(Vec3(0, 1, -5));
            });
        }
        for (const int player : {0, 1}) {
            // Both avatars must be known on a client before its sinks are filled, as the loop
            // below walks the avatars present at that moment.
            ASSERT_TRUE(room.Until(player, [] { return AvatarPlayer::allPlayers.Count() == 2; }));
            room.On(player, [&] {
                for (const Ref<AvatarPlayer>& avatar : AvatarPlayer::allPlayers) {
                    avatar->GetObject().AddComponent<MonsterSoulSink>();
                    // Actor numbers count from 1 and the sinks from 0, so actor 2 lands in
                    // sinks[1]. As player 0 joins first, the index is also the client's number.
                    sinks.at(size_t(avatar->OwnerPlayer()->ActorNumber() - 1)) =
                        avatar->GetComponent<MonsterSoulSink>();
                }
                Sink(room.Me())->SetNumSouls(10);
            });
        }
        for (const int player : {0, 1}) {
            // Each client has set only its own store. Waiting until both show 10 on both clients
            // makes sure that the amounts have crossed before a test starts counting.
            ASSERT_TRUE(room.Until(player, [&] { return Souls(0) == 10 && Souls(1) == 10; }));
        }
    }

    Ref<MonsterSoulSink> Sink(int player) const { return sinks.at(size_t(player)); }
    // Reads the amount as the client that runs the callback sees it, so the same call can differ
    // between clients until they agree.
    int Souls(int player) const { return Sink(player)->GetNumSouls(); }
    /// The player walks into the lock's trigger and holds the left hand into its hand trigger.
    void Approach(int client) {
        room.On(client, [&](Stage& stage) {
            Object& body = *AvatarPlayer::GetLocalAvatar()->GetObject().Find("Body");
            body.SetActive(true);
            // The player gets a way to step the stage, so that frames can pass while the hand is
            // on its way.
            Player player{[&] { stage.Step(); }};
            body.SetLocalPosition(Vec3(0, 1, 0));  // walks in
            player.Reach(Controller::Left, kHandTrigger);
        });
    }

    Room room;
    Ref<Object> saloon;
    Ref<MonsterSoulLock> lock;
    std::array<Ref<MonsterSoulSink>, 2> sinks;
};

TEST_F(SoulsInARoom, ASoulTouchedByBothGoesToOneStoreOnce) {
    // The view ID is what the clients have in common; each looks up its own copy of the soul by
    // it. An ID of 0 means that nothing was instantiated.
    const int id = room.On(0, [] {
        const Ref<Object> soul = Network::InstantiateRoomObject("Soul", Vec3(0, 0.5f, 6), kIdentity);
        return soul ? soul->GetComponent<NetView>()->ViewId() : 0;
    });
    ASSERT_NE(id, 0);
    const auto soul = [id] { return NetView::Find(id)->GetComponent<MonsterSoul>(); };
    ASSERT_TRUE(room.Until([&] { return NetView::Find(id) != nullptr; }));
    // Each client sees its own player touch the soul in the same frame, and asks for it.
    room.Each([&] { soul()->rpc_TravelToSink(Sink(room.Me())); });
    ASSERT_TRUE(room.Until([&] { return soul()->GetState() == MonsterSoul::EState::Traveling; }));
    // Gives one answer per client: 0 if the soul heads for the first player's sink there,
    // otherwise 1.
    const std::vector<int> winners = room.Each([&] { return soul()->TargetSink() == Sink(0) ? 0 : 1; });
    EXPECT_EQ(winners[0], winners[1]) << "every client sends it where the server's first request said";
    const int winner = winners[0];

    EXPECT_TRUE(room.Until([&] { return soul()->GetState() == MonsterSoul::EState::Collected; }));
    EXPECT_TRUE(room.Until([&] { return Souls(winner) == 13; })) << "counted once, by its owner, seen by both";
    // A second credit would make it 16 and could come after the first. The further second gives it
    // time to show before the stores are compared.
    room.Run(1.0f);
    room.Each([&] {
        EXPECT_EQ(Souls(winner), 13) << room.Me();
        EXPECT_EQ(Souls(1 - winner), 10) << room.Me();
        EXPECT_EQ(soul()->CurrentVisual(), MonsterSoul::VISUAL_COLLECT);
    });
}

TEST_F(SoulsInARoom, WhatOnlyTheMasterOrThePayerMaySendIsDroppedFromAnotherPlayer) {
    const int id = room.On(0, [] {
        const Ref<Object> soul = Network::InstantiateRoomObject("Soul", Vec3(0, 0.5f, 6), kIdentity);
        return soul ? soul->GetComponent<NetView>()->ViewId() : 0;
    });
    ASSERT_TRUE(room.Until([&] { return NetView::Find(id) != nullptr; }));
    // The calls name players by view ID. `first` belongs to client 0 and `own` to client 1, the
    // sender, so it speaks once in another's name and once in its own.
    const int first = room.On(0, [] { return AvatarPlayer::GetLocalAvatar()->ViewID(); });
    const int own = room.On(1, [] { return AvatarPlayer::GetLocalAvatar()->ViewID(); });
    room.On(1, [&] {
        NetView::Find(id)->CallByName("net_SetValueOverride", To::AllViaServer, {Value(50)});
        const Ref<NetView> view = lock->GetComponent<NetView>();
        view->CallByName("rpc_LockAccessGranted", To::AllViaServer, {Value(own), Value(false)});
        view->CallByName("rpc_RequestLockAccess", To::Master, {Value(first), Value(false)});
        view->CallByName("rpc_SoulsAbsorbed", To::AllViaServer, {Value(1), Value(first), Value(0)});
        // Even under its own ID the sender holds no access, so this payment must count as little
        // as the one before.
        view->CallByName("rpc_SoulsAbsorbed", To::AllViaServer, {Value(1), Value(own), Value(0)});
    });
    // There is no change to wait for when a call is dropped, so a fixed time passes before the
    // checks.
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_EQ(NetView::Find(id)->GetComponent<MonsterSoul>()->Value, 3) << room.Me();
        EXPECT_EQ(lock->UsingPlayerViewID(), -1) << room.Me();
    });
    room.On(0, [&] {
        EXPECT_EQ(lock->RemainingSouls, 15) << "the master paid nothing it did not grant";
        EXPECT_EQ(Souls(0), 10);
    });
}

// The lock costs 15 and each store holds 10. The first pays 10 and leaves 5; the second pays those
// and would keep 5, but the opening empties its store as well.
TEST_F(SoulsInARoom, TwoPlayersPayALockInTurnAndTheGateOpensForBoth) {
    // Nobody may unlock it who has not paid.
    room.On(1, [&] { lock->GetComponent<NetView>()->CallByName("rpc_OnUnlocked", To::AllViaServer); });
    room.Run(0.5f);
    room.Each([&] { EXPECT_TRUE(lock->IsLocked()) << room.Me(); });

    Approach(0);
    // The second player comes only once access has been granted, which settles who pays first.
    ASSERT_TRUE(room.Until([&] { return lock->UsingPlayerViewID() != -1; }));
    Approach(1);
    room.On(1, [&] {
        EXPECT_FALSE(lock->LocalPlayerHasAccess()) << "the lock is in use";
        EXPECT_EQ(Souls(1), 10);
    });
    EXPECT_TRUE(room.Until([&] { return Souls(0) == 0; }));
    room.On(0, [&] { EXPECT_EQ(lock->RemainingSouls, 5) << "ten paid, five to go"; });
    // The first gives its access back with an empty store, and the second pays the rest.
    EXPECT_TRUE(room.Until([&] { return !lock->IsLocked(); }, 5.0f));
    // The lock is already open here; the time is for the gate to finish its swing and for the lock
    // object to go inactive.
    room.Run(1.5f);
    room.Each([&] {
        EXPECT_FALSE(lock->IsLocked()) << room.Me();
        EXPECT_FALSE(lock->GetObject().IsActiveSelf()) << room.Me();
        EXPECT_NEAR(EulerAngles(saloon->Find("Gate/Left")->LocalRotation()).y, 260.0f, 1.0f)
            << "the gate swung open on " << room.Me();
        EXPECT_EQ(Souls(0), 0) << room.Me();
        EXPECT_EQ(Souls(1), 0) << "opening a lock empties every store, on " << room.Me();
    });
}

TEST_F(SoulsInARoom, APayerWhoLeavesFreesTheLock) {
    Approach(1);
    ASSERT_TRUE(room.Until([&] { return lock->UsingPlayerViewID() != -1; }));
    room.Kill(1);
    EXPECT_TRUE(room.Until(0, [&] { return lock->UsingPlayerViewID() == -1; }));
    // The one who stayed may pay now.
    const int left = room.On(0, [&] { return lock->RemainingSouls; });
    Approach(0);
    EXPECT_TRUE(room.Until(0, [&] { return Souls(0) == 0; }));
    room.On(0, [&] {
        EXPECT_TRUE(lock->IsLocked());
        EXPECT_EQ(lock->RemainingSouls, left - 10);
    });
}

class SoulsWithALateJoiner : public SoulsInARoom {
protected:
    // SetUp fills the sinks on clients 0 and 1 only, so the checks on client 2 go by the lock and
    // not by Souls.
    SoulsWithALateJoiner() : SoulsInARoom(3) {}
};

TEST_F(SoulsWithALateJoiner, TheLockOpensForAClientWhoNeverSawItsGrant) {
    // At 60 souls the payment lasts long enough for a client to join in its midst. The cost is set
    // on client 2 as well, which would otherwise still have 15.
    room.Each([&] { lock->RemainingSouls = 60; });
    room.On(1, [&] { Sink(1)->SetNumSouls(60); });
    Approach(1);
    ASSERT_TRUE(room.Until(0, [&] { return lock->RemainingSouls < 60; })) << "the payment is under way";
    room.Join(2);
    EXPECT_TRUE(room.On(2, [&] { return lock->IsLocked() && lock->UsingPlayerViewID() == -1; }))
        << "it arrives after the grant";
    EXPECT_TRUE(room.Until(2, [&] { return !lock->IsLocked(); }, 10.0f));
    room.Run(1.5f);
    room.On(2, [&] { EXPECT_NEAR(EulerAngles(saloon->Find("Gate/Left")->LocalRotation()).y, 260.0f, 1.0f); });
    room.On(0, [&] { EXPECT_FALSE(lock->IsLocked()); });
}

}  // namespace
}  // namespace qh
