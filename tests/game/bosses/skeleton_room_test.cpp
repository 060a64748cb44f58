#include "engine/net/network.h"
#include "engine/scene/scenes.h"
#include "engine/scene/templates.h"
#include "engine/scene/time.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/bosses/skeleton/skeleton_boss_behavior.h"
#include "game/flow/action_flow.h"
#include "game/match/modes/horde.h"
#include "game/weapons/bullets/damageable_projectile.h"
#include "game/weapons/props/destructible_cover.h"
#include "support/room.h"

namespace qh {
namespace {

using EState = SkeletonBossBehavior::EState;

struct WatchedHorde : Horde {
    void OnWaveEnd(int waveIndex, bool finalWaveSuccessful) override {
        ++wavesEnded;
        Horde::OnWaveEnd(waveIndex, finalWaveSuccessful);
    }
    int wavesEnded = 0;
};

Ref<WatchedHorde> Mode() {
    return GameMode::Get<WatchedHorde>();
}

Ref<Boss> TheBoss() {
    for (const Ref<Boss>& boss : Scenes::FindAll<Boss>()) {
        if (boss && boss->IsActive()) return boss;
    }
    return nullptr;
}

Ref<SkeletonBossBehavior> Skeleton() {
    const Ref<Boss> boss = TheBoss();
    return boss ? boss->GetComponent<SkeletonBossBehavior>() : nullptr;
}

int StateOf() {
    const Ref<SkeletonBossBehavior> skeleton = Skeleton();
    return skeleton ? int(skeleton->State()) : -1;
}

Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

/// A hit from no player, which the master alone counts.
void HitTheBoss(float damage) {
    const Ref<Boss> boss = TheBoss();
    DamageParams dmg(nullptr, WeaponType::Punisher, damage, kZero, boss->Position() + Vec3(0, 1.5f, 0));
    boss->OnDamaged(dmg);
}

/// Two players on the haunted street, and the skeleton's last phase as the only wave, timed so that it throws its
/// maces first and entombs a player in its second attack.
class SkeletonOnTheStreet : public testing::Test {
protected:
    SkeletonOnTheStreet() {
        Types::Register<WatchedHorde>();
        for (const int client : {0, 1}) {
            room.On(client, [](Stage& stage) { stage.Load("spookytown_horde"); });
            room.Join(client);
        }
        EXPECT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }, 15.0f));
        room.Run(1.0f);
        room.Each([] {
            const Ref<Object> prefab = Templates::Find("Bosses/Skeleton/SkeletonBoss");
            SkeletonBossBehavior& timings = *prefab->GetComponent<SkeletonBossBehavior>();
            for (SkeletonBossBehavior::SAttackRandomization& phase : timings.PhaseAttackRandomization) {
                phase.HiddenTimeoutShort = 1.0f;
                phase.HiddenTimeoutLong = 1.5f;
                phase.TombRotTimeout = 6.0f;
                phase.TombRotDuration = 30.0f;
            }
            Object& director = *Scenes::FindObject("Director");
            const Horde& level = *director.GetComponent<Horde>();
            director.SetActive(false);
            for (const Ref<ActionFlow>& flow : director.GetComponents<ActionFlow>()) flow->StopActions();
            HordeSurvivalBase::Wave last = level.waves.back();
            const Ref<Object> gate = level.bossPhase3SpawnPoint;
            DestroyImmediate(director.GetComponent<Horde>());
            WatchedHorde& mode = director.AddComponent<WatchedHorde>();
            mode.bossPrefab = prefab;
            mode.bossPhase3SpawnPoint = gate;
            for (HordeSurvivalBase::MonsterSet& set : last.monsterSetup) set.monsterPrefabs.clear();  // the boss alone
            mode.waves = {last};
            mode.waveStartDelaySecs = 0.5f;
            director.SetActive(true);
            mode.ActivateGameMode();
            for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
                mode.SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
            }
        });
        room.Run(1.0f);
        room.On(0, [] { Mode()->SetServerState(GameMode::ServerState::RoundStarted); });
        EXPECT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 0; }));
    }

    Room room{2};
};

TEST_F(SkeletonOnTheStreet, ItThrowsMacesEntombsAPlayerHealsByOrbsAndDiesEquallyOnBothCopies) {
    ASSERT_TRUE(room.Until([] { return Skeleton() != nullptr; }, 10.0f)) << "the last phase's wave brings it up";
    room.Each([] {
        EXPECT_EQ(Skeleton()->AttackSpawnPoints().size(), 3u);
        EXPECT_FALSE(Skeleton()->GetOwner().CanBeTargeted()) << "it waits underground";
    });

    // The mace attack: every copy comes up at the same place and throws, and can be hurt once it stands.
    ASSERT_TRUE(room.Until([] { return StateOf() == int(EState::MaceAttack); }, 10.0f));
    const std::vector<float> xs = room.Each([] { return TheBoss()->Position().x; });
    EXPECT_EQ(xs[0], xs[1]) << "both copies at the attack place";
    ASSERT_TRUE(room.Until(0, [] { return !Skeleton()->Invulnerable(); }, 4.0f));
    EXPECT_TRUE(room.Until(0, [] { return Skeleton()->MaceAirborne(); }, 4.0f));
    const float before = room.On(0, [] { return TheBoss()->health; });
    room.Each([] { HitTheBoss(200.0f); });
    EXPECT_TRUE(room.Until([&] { return TheBoss()->health < before; }));
    room.Run(0.3f);
    const std::vector<float> hurt = room.Each([] { return TheBoss()->health; });
    EXPECT_EQ(hurt[0], hurt[1]);
    EXPECT_EQ(before - hurt[0], 50.0f) << "once, and a quarter of it";

    // The tomb-rot: the casket before one player rises on both copies, and orbs fly from that player.
    ASSERT_TRUE(room.Until(0, [] { return StateOf() == int(EState::TombRotLoop); }, 20.0f)) << "the master's alone";
    const int victim =
        room.On(0, [] { return Skeleton()->TombRotPlayer() ? Skeleton()->TombRotPlayer()->ViewID() : 0; });
    ASSERT_NE(victim, 0);
    room.On(0,
            [&] { EXPECT_FALSE(Skeleton()->TombRotPlayer()->CanBeTargeted()) << "the entombed is no one's target"; });
    EXPECT_TRUE(room.Until([] { return Skeleton()->CurrentCasket() && Skeleton()->LeechOrbCount() > 0; }, 6.0f));

    // Another's shot passes through an orb; the victim's own brings it down.
    room.On(1, [&] {
        DamageableProjectile& orb = *Scenes::FindAll<DamageableProjectile>().front();
        const Ref<Object> orbObject = &orb.GetObject();
        const Ref<AvatarBase> bystander = PlayerOf(0)->ViewID() == victim ? PlayerOf(1) : PlayerOf(0);
        DamageParams stray(bystander, WeaponType::Punisher, 10.0f, kZero, orb.Position());
        EXPECT_FALSE(orb.OnDamaged(stray));
        EXPECT_FALSE(orb.IsDead());
        const Ref<NetView> view = NetView::Find(victim);
        DamageParams own(view->GetComponent<AvatarBase>(), WeaponType::Punisher, 10.0f, kZero, orb.Position());
        orb.OnDamaged(own);
        EXPECT_FALSE(orbObject->IsActive()) << "shot down, back to the pool";
    });

    // Orbs that reach it heal both copies alike. While it drains, no hit does more than 5.
    room.Each([] { HitTheBoss(400.0f); });
    room.Run(0.5f);
    EXPECT_EQ(room.Each([] { return TheBoss()->health; }), std::vector<float>(2, hurt[0] - 5.0f));
    room.Each([] { TheBoss()->health = TheBoss()->defaultHealth * 0.25f; });
    const float low = room.On(0, [] { return TheBoss()->health; });
    EXPECT_TRUE(room.Until(0, [&] { return TheBoss()->health > low; }, 8.0f)) << "an orb got through";
    room.Run(0.5f);
    const std::vector<float> healed = room.Each([] { return TheBoss()->health; });
    EXPECT_EQ(healed[0], healed[1]);

    // Breaking the casket ends the attack and lets the player go.
    room.On(0, [] {
        DestructibleCover& casket = *Skeleton()->CurrentCasket();
        DamageParams blow(nullptr, WeaponType::Punisher, 1e5f, kZero, casket.Position());
        casket.OnDamaged(blow);
    });
    EXPECT_TRUE(room.Until(0, [] { return StateOf() == int(EState::Default); }, 3.0f));
    room.On(0, [&] {
        EXPECT_TRUE(NetView::Find(victim)->GetComponent<AvatarBase>()->CanBeTargeted()) << "released";
        EXPECT_EQ(Skeleton()->LeechOrbCount(), 0);
    });
    EXPECT_TRUE(room.Until([] { return Skeleton()->TombRotPlayer() == nullptr; }, 3.0f));

    // It dies in its last phase, on both copies at once, and the round ends with the wave.
    for (int i = 0; i < 60 && !room.On(0, [] { return TheBoss() == nullptr || TheBoss()->IsDead(); }); ++i) {
        if (room.On(0, [] { return !Skeleton()->Invulnerable(); })) {
            room.Each([] {
                for (int shot = 0; shot < 20; ++shot) HitTheBoss(400.0f);
            });
        }
        room.Run(0.5f);
    }
    EXPECT_TRUE(room.Until([] { return StateOf() == int(EState::Death) || TheBoss() == nullptr; }, 5.0f));
    EXPECT_TRUE(room.Until([] { return TheBoss() == nullptr; }, 10.0f)) << "its crumbling ends in its despawn";
    EXPECT_TRUE(room.Until([] { return GameMode::RoundOver() && HordeSurvivalBase::FinalWaveComplete(); }, 10.0f));
}

}  // namespace
}  // namespace qh
