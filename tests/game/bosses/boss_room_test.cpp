#include "engine/net/network.h"
#include "game/bosses/boss_rig.h"
#include "game/core/pools/scene_pool.h"
#include "support/room.h"

namespace qh {
namespace {

Ref<Boss> BossWithId(int id) {
    const Ref<NetView> view = NetView::Find(id);
    return view ? view->GetComponent<Boss>() : nullptr;
}

TEST(BossesInARoom, AHitLowersBothCopiesOnceAndEquallyAndPeersCannotForgeTheRest) {
    Room room(2);
    room.Each([](Stage& stage) {
        RegisterBossRig();
        stage.DefineTemplate("Brute", BruteJson());
        stage.Add(R"({"name": "Pool", "ScenePool": {"objectCaches": [{"template": "@Brute", "cacheSize": 1}]}})");
    });
    room.Join();
    const int id = room.On(0, [] {
        const Ref<Object> brute = Network::InstantiateRoomObject("Brute", Vec3(0, 0, 3), kIdentity);
        return brute ? brute->GetComponent<NetView>()->ViewId() : 0;
    });
    ASSERT_NE(id, 0);
    ASSERT_TRUE(room.Until([&] { return BossWithId(id) && BossWithId(id)->IsActive(); }));

    // A shot from no player lands on every copy; the master alone counts it, and every copy takes it once.
    room.Each([&] {
        DamageParams dmg(nullptr, WeaponType::Punisher, 50.0f, kZero, BossWithId(id)->Position());
        BossWithId(id)->OnDamaged(dmg);
    });
    EXPECT_TRUE(room.Until([&] { return BossWithId(id)->health == 950.0f; }));
    room.Run(0.5f);
    EXPECT_EQ(room.Each([&] { return BossWithId(id)->health; }), (std::vector<float>{950.0f, 950.0f}));

    // A peer's record that would heal is dropped; so is a despawn or a seed from anyone but the master.
    room.On(1, [&] {
        const Ref<Boss> boss = BossWithId(id);
        DamageParams heal(nullptr, WeaponType::Punisher, -500.0f, kZero, boss->Position());
        boss->netView->Call(&Boss::net_DoDamage, To::Others, heal.ToBuffer(), -1, -1);
        boss->netView->Call(&Boss::Despawn, To::Others, 0.0f);
        boss->netView->Call(&Boss::SetRandomSeed, To::Others, 7);
    });
    room.Run(0.5f);
    room.On(0, [&] {
        const Ref<Boss> boss = BossWithId(id);
        EXPECT_EQ(boss->health, 950.0f);
        EXPECT_TRUE(boss->IsActive());
        EXPECT_EQ(boss->RandomSeed, 0);
    });

    // A killing shot kills both copies, each once.
    room.Each([&] {
        DamageParams dmg(nullptr, WeaponType::Punisher, 5000.0f, kZero, BossWithId(id)->Position());
        BossWithId(id)->OnDamaged(dmg);
    });
    EXPECT_TRUE(room.Until([&] { return BossWithId(id)->IsDead() && !BossWithId(id)->IsActive(); }));
    EXPECT_EQ(room.Each([&] { return BossWithId(id)->health; }), (std::vector<float>{0.0f, 0.0f}));
}

}  // namespace
}  // namespace qh
