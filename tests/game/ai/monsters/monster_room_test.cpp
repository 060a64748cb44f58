/*
 * Takes one pooled monster through two lives in a room of two clients and checks that each client
 * counts each death once. The clients get the same template, pool and counting mode before they
 * join, and client 0 then spawns and owns the monster. The view id returned by the spawn is the
 * link between them: each client looks up its own copy with it. The pool holds a single copy, so
 * the second spawn has to reuse the first body and would show whatever state was left on it.
 */
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "game/ai/monsters/monster_rig.h"
#include "game/core/pools/scene_pool.h"
#include "support/room.h"

namespace qh {
namespace {

using State = MonsterBase::State;

// Looks the id up on the client that is running, so the same id gives each client its own copy.
// Null means that the view is gone from that client, which the test reads as the monster being
// back in the pool.
Ref<MonsterBase> MonsterWithId(int id) {
    const Ref<NetView> view = NetView::Find(id);
    return view ? view->GetComponent<MonsterBase>() : nullptr;
}

TEST(MonstersInARoom, DieOnceOnEachClientWhenTwoKillThemAtOnceAndComeBackWhole) {
    Room room(2);
    Types::RegisterAs<KillCountingMode>("KillCountingMode");
    room.Each([](Stage& stage) {
        stage.DefineTemplate("Zombie", MonsterJson());
        stage.Add(R"({"name": "Pool", "ScenePool": {"objectCaches": [{"template": "@Zombie", "cacheSize": 1}]}})");
        stage.Add<KillCountingMode>(R"({"NetView": {}, "KillCountingMode": {}})").ActivateGameMode();
    });
    room.Join();
    // Returns the view id, or 0 when the pool had nothing to give.
    const auto spawn = [&] {
        return room.On(0, [] {
            const Ref<Object> zombie = Network::InstantiateRoomObject("Zombie", Vec3(0, 0, 3), kIdentity);
            if (!zombie) return 0;
            const Ref<MonsterBase> monster = zombie->GetComponent<MonsterBase>();
            monster->InitSpawn(MonsterBase::SpawnedFrom::Network, MonsterBase::SpawnAnim::SpawnCrawlOut, 0.0f, false,
                               false, false);
            // The health factor of 1.5 on the authored 100 gives the 150 that the test waits for
            // on both clients.
            monster->SetModifiers({1.5f, 1.0f, 1.0f, 1.0f});
            return zombie->GetComponent<NetView>()->ViewId();
        });
    };
    const auto kills = [] { return GameMode::Get<KillCountingMode>()->kills; };
    // 500 damage against 150 health kills with one hit, on whichever client calls it.
    const auto kill = [](int id) {
        const Ref<MonsterBase> monster = MonsterWithId(id);
        DamageParams dmg(nullptr, WeaponType::Punisher, 500.0f, kZero, monster->Position());
        dmg.hitCollider = monster->GetObject().Find("Model/Chest")->GetComponent<Collider>();
        return monster->OnDamaged(dmg);
    };

    const int id = spawn();
    ASSERT_NE(id, 0);
    ASSERT_TRUE(room.Until([&] {
        return MonsterWithId(id) && MonsterWithId(id)->CurrentStateId() == State::Dormant &&
               MonsterWithId(id)->health == 150.0f;
    })) << "both see it rise and settle at its wave's strength";
    room.Each([&] { EXPECT_EQ(MonsterWithId(id)->IsMine(), room.Me() == 0); });
    // Only the owner's word sets its strength.
    room.On(1, [&] {
        // Were this obeyed, the owner's copy would go to 10 times 100, or 1000 health. The half
        // second that follows gives the call time to arrive before the owner is checked.
        MonsterWithId(id)->netView->Call(&MonsterBase::OnSetModifiers, To::Others, 10.0f, 1.0f, 1.0f, 1.0f);
    });
    room.Run(0.5f);
    room.On(0, [&] { EXPECT_EQ(MonsterWithId(id)->health, 150.0f); });

    // Both shoot it dead in the same frame, each on its own copy.
    const std::vector<bool> hits = room.Each([&] { return kill(id); });
    EXPECT_EQ(hits, (std::vector<bool>{true, true}));
    // Lets each client's news of the death reach the other; a death counted again on arrival would
    // make the tally 2.
    room.Run(1.0f);
    EXPECT_EQ(room.Each(kills), (std::vector<int>{1, 1})) << "one death on each client";
    EXPECT_TRUE(room.Until([&] { return !MonsterWithId(id); })) << "back in the pool everywhere";

    // The pool's only copy comes out again, with nothing of its last life.
    const int again = spawn();
    ASSERT_NE(again, 0);
    ASSERT_TRUE(room.Until([&] { return MonsterWithId(again) && MonsterWithId(again)->health == 150.0f; }));
    room.Each([&] {
        const Ref<MonsterBase> monster = MonsterWithId(again);
        EXPECT_FALSE(monster->IsDying()) << room.Me();
        EXPECT_EQ(monster->CurrentStateId(), State::Dormant) << room.Me();
        EXPECT_TRUE(monster->GetObject().Find("Model")->IsActiveSelf()) << room.Me();
        EXPECT_TRUE(monster->GetObject().Find("Model/Chest")->GetComponent<Collider>()->IsEnabled()) << room.Me();
    });
    // This time only the client that does not own the monster shoots, and the kill must still
    // reach both tallies.
    room.On(1, [&] { EXPECT_TRUE(kill(again)); });
    EXPECT_TRUE(room.Until([&] { return kills() == 2; })) << "its second death counts as well";
    EXPECT_TRUE(room.Until([&] { return !MonsterWithId(again); }));
}

}  // namespace
}  // namespace qh
