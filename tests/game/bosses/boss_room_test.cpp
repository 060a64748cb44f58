#include <algorithm>

#include "engine/base/text/text.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/paths/spline_path.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss_rig.h"
#include "game/bosses/court.h"
#include "game/bosses/wave_boss.h"
#include "game/core/entity_manager.h"
#include "game/core/pools/scene_pool.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/weapons/bullets/projectile.h"
#include "support/room.h"

namespace qh {
namespace {

Ref<Boss> BossWithId(int id) {
    const Ref<NetView> view = NetView::Find(id);
    return view ? view->GetComponent<Boss>() : nullptr;
}

/// Two clients, and a boss that the master has made in the room, active on both.
class ABruteInARoom : public testing::Test {
protected:
    void SetUp() override {
        room.Each([](Stage& stage) {
            RegisterBossRig();
            stage.DefineTemplate("Brute", BruteJson());
            stage.Add(R"({"name": "Pool", "ScenePool": {"objectCaches": [{"template": "@Brute", "cacheSize": 1}]}})");
        });
        room.Join();
        id = room.On(0, [] {
            const Ref<Object> brute = Network::InstantiateRoomObject("Brute", Vec3(0, 0, 3), kIdentity);
            return brute ? brute->GetComponent<NetView>()->ViewId() : 0;
        });
        ASSERT_NE(id, 0);
        ASSERT_TRUE(room.Until([&] { return BossWithId(id) && BossWithId(id)->IsActive(); }));
    }

    Room room{2};
    int id = 0;
};

TEST_F(ABruteInARoom, AHitLowersBothCopiesOnceAndEquallyAndPeersCannotForgeTheRest) {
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

constexpr std::string_view kPool =
    R"({"name": "Pool", "ScenePool": {"objectCaches": [{"template": "@Brute", "cacheSize": 1}]}})";

/// A road with two nodes, each with an action of its own.
constexpr std::string_view kRoad =
    R"({"name": "Road", "SplinePath": {"controlPoints": [[0, 0, 3], [4, 0, 3], [8, 0, 3]]},
    "BossSplineNode#bridge": {"LinearPosition": 3, "Actions": [{"Action": "AddTag", "StringParameter": "Bridge"}]},
    "BossSplineNode#gate": {"LinearPosition": 6, "Actions": [{"Action": "AddTag", "StringParameter": "Gate"}]}})";

TEST(BossesInARoom, ABossGivenAPathFollowsItAndRunsItsNodeActionsOnBothCopies) {
    Room room(2);
    room.Each([](Stage& stage) {
        RegisterBossRig();
        stage.DefineTemplate("Brute",
                             BruteJson(R"(, {"Name": "Walk", "Animations": [{"Animation": "Idle"}], "m_MaxSpeed": 2})",
                                       R"("SplinePathAgent": {},)"));
        // Nodes take the ids that messages name them by as their level loads.
        stage.DefineScene("Crossroads", fmt::format(R"([{}, {}])", kPool, kRoad));
        stage.Load("Crossroads");
    });
    room.Join();
    const int id = room.On(0, [] {
        const Ref<Object> brute = Network::InstantiateRoomObject("Brute", Vec3(0, 0, 3), kIdentity);
        return brute ? brute->GetComponent<NetView>()->ViewId() : 0;
    });
    ASSERT_NE(id, 0);
    ASSERT_TRUE(room.Until(
        [&] { return BossWithId(id) && BossWithId(id)->GetStateMachine()->GetCurrentState()->Name == "Ready"; }));

    // The master sets it walking and gives it the road; every copy takes the road and goes along it.
    room.On(0, [&] {
        const Ref<Boss> boss = BossWithId(id);
        boss->GetStateMachine()->rpc_SetState("Walk");
        boss->rpc_SetSplinePath(Scenes::FindObject("Road")->GetComponent<SplinePath>());
    });
    const auto road = [] { return Scenes::FindObject("Road")->GetComponent<SplinePath>(); };
    EXPECT_TRUE(room.Until([&] { return BossWithId(id)->GetSplinePath() == road(); }));
    room.Run(1.0f);
    room.Each([&] {
        const Ref<Boss> boss = BossWithId(id);
        EXPECT_GT(boss->Position().x, 0.5f) << "under way on client " << room.Me();
        EXPECT_FALSE(boss->HasTag("Gate")) << "not at the gate yet";
    });

    // At the end of the road, both copies stand there, and each has run both nodes' actions.
    EXPECT_TRUE(room.Until([&] { return BossWithId(id)->IsSplinePathingComplete(); }, 10.0f));
    room.Each([&] {
        const Ref<Boss> boss = BossWithId(id);
        EXPECT_LT(Distance(boss->Position(), Vec3(8, 0, 3)), 0.3f) << "on client " << room.Me();
        EXPECT_TRUE(boss->HasTag("Bridge")) << "on client " << room.Me();
        EXPECT_TRUE(boss->HasTag("Gate")) << "on client " << room.Me();
    });
}

TEST_F(ABruteInARoom, ACopyThatIsNotTheMastersFollowsWhereTheMastersStands) {
    room.Run(0.5f);

    // Only its stream tells the other client: no message moves it. Standing, it sways a little on the master.
    for (const Vec3 there : {Vec3(3, 0, 5), Vec3(-2, 0, 1)}) {
        room.On(0, [&] { BossWithId(id)->GetObject().SetPosition(there); });
        EXPECT_TRUE(room.Until(
            1, [&] { return Distance(BossWithId(id)->Position(), there) < 0.3f; }, 2.0f))
            << "the second client's copy stayed at "
            << fmt::format("{}", room.On(1, [&] { return BossWithId(id)->Position(); })) << " for the master's "
            << fmt::format("{}", room.On(0, [&] { return BossWithId(id)->Position(); }));
    }
}

/// A bot is no player: what a boss throws at it aims a metre and a half above its feet, and its hit counts on the
/// master alone, whether the projectile flies there or strikes as it leaves.
TEST(BossesInARoom, AProjectileAimsAboveABotAndHurtsItOnTheMasterAlone) {
    Room room(2);
    room.Each([](Stage& stage) {
        RegisterBossRig();
        stage.DefineTemplate("Brute", BruteJson());
        stage.DefineTemplate("Spit", R"({"name": "Spit", "Projectile": {"ImpactImmediately": false, "Lifetime": 5},
            "SphereCollider": {"radius": 0.05}, "layer": "Projectiles"})");
        stage.DefineTemplate("Blast", R"({"name": "Blast", "Projectile": {"MaxDistance": 20}})");
        stage.Add(kPool);
        stage.Add(R"({"name": "Yard", "children": [
            {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [40, 1, 40]}},
            {"name": "Mark", "position": [0, 0, 4], "rotation": [0, 180, 0],
             "SpawnPoint": {"enableInvulnerability": false}},
            {"name": "Spawns", "NetView": {}, "SpawnManager": {}}]})");
    });
    room.Join();
    const auto spawn = [&](std::string_view what, Vec3 at) {
        return room.On(0, [what = std::string(what), at] {
            const Ref<Object> made = Network::InstantiateRoomObject(what, at, kIdentity);
            return made ? made->GetComponent<NetView>()->ViewId() : 0;
        });
    };
    const int bossId = spawn("Brute", kZero);
    const int botId = spawn("Bots/DeathmatchBot", Vec3(0, 0, 4));
    ASSERT_TRUE(bossId && botId);
    const auto bot = [botId] { return NetView::Find(botId)->GetComponent<AvatarBase>(); };
    ASSERT_TRUE(room.Until([&] { return BossWithId(bossId) && NetView::Find(botId); }));
    room.On(0, [&] { SpawnManager::RequestSpawnPosition(botId, Team::Undefined, SpawnGroup::All, "", true); });
    ASSERT_TRUE(room.Until([&] { return bot()->IsAlive(); }));
    room.Run(1.0f);

    struct Case {
        std::string projectile;
        float flightSecs;  // 0: it strikes at launch
    };
    for (const Case& c : {Case{"Spit", 0.25f}, Case{"Blast", 0.0f}}) {
        const float before = room.On(0, [&] { return bot()->health; });
        room.Each([&] {
            Boss& boss = *BossWithId(bossId);
            NamedDamageDefinition damage;
            damage.Name = c.projectile;
            damage.Amount = 30.0f;
            boss.Damages = {damage};
            boss.Projectiles = {{.DamageDefinition = c.projectile,
                                 .Prefab = Templates::Find(c.projectile),
                                 .Speed = 20.0f,
                                 .Time = c.flightSecs}};
            boss.SetTarget(bot());
            const Vec3 above = bot()->Position() + Vec3(0, Boss::HACK_HEIGHT_OFFSET, 0);
            const Ref<Projectile> projectile = boss.LaunchProjectile(c.projectile, nullptr, above);
            ASSERT_TRUE(projectile);
            if (c.flightSecs > 0.0f) {
                EXPECT_THAT(projectile->Position() + projectile->Velocity * c.flightSecs, IsNear(above, 0.01f))
                    << "it arrives a metre and a half above the bot";
            }
        });
        EXPECT_TRUE(room.Until(0, [&] { return bot()->health < before; }, 2.0f)) << c.projectile;
        room.Run(0.5f);
        EXPECT_EQ(room.On(0, [&] { return bot()->health; }), before - 30.0f) << c.projectile << ": counted once";
        EXPECT_EQ(room.On(1, [&] { return bot()->lastHitTime; }), 0.0f) << c.projectile << ": not applied here";
    }
}

TEST_F(TheCourt, WhenTheMasterDiesInMidJudgmentHisJudgeGoesWithHimTheJudgedComesBackAndTheRoundGoesOn) {
    Open({EBossMetaState::Phase1, EBossMetaState::Phase2});
    Harden();
    // Until the Judge has the other player on the stage before his firing squad.
    ASSERT_TRUE(UntilJudgedOnStage(1)) << "the other player was never judged";

    // The master's process ends without a word; the other client's Judge goes with it, and the wave with him.
    room.Kill(0);
    EXPECT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 10.0f)) << "the survivor took over";
    EXPECT_TRUE(room.Until(1, [] { return Judge() == nullptr; }, 10.0f)) << "the master's Judge went with him";
    EXPECT_TRUE(room.Until(1, [] { return CourtMode()->wavesEnded == 1; }, 10.0f)) << "and his wave ended";
    EXPECT_TRUE(room.Until(
        1, [] { return Distance(PlayerOf(1)->Position(), DockPosition()) > 3.0f; }, 5.0f))
        << "the judged was brought back from the stage";
    room.On(1, [] {
        EXPECT_TRUE(PlayerOf(1)->IsAlive());
        EXPECT_TRUE(PlayerOf(1)->CanBeTargeted());
    });

    // The round goes on: the next wave brings the Judge back, whole, on the survivor, who fights and beats him.
    ASSERT_TRUE(room.Until(1, [] { return HordeSurvivalBase::WaveIndex() == 1 && Judge() != nullptr; }, 20.0f));
    room.On(1, [] {
        EXPECT_EQ(JudgeHealth(), JudgeBoss()->defaultHealth);
        EXPECT_FALSE(GameMode::RoundOver());
    });
    for (int i = 0; i < 50 && room.On(1, [] { return JudgeHealth() > 0.0f; }); ++i) {
        ASSERT_TRUE(room.Until(1, [] { return Judge() && !Judge()->Invulnerable() && Judge()->IsVisible(); }, 25.0f));
        room.On(1, [] { Shoot(400.0f); });
        room.Step(3);
    }
    EXPECT_TRUE(room.Until(1, [] { return CourtMode()->wavesEnded == 2; }, 15.0f)) << "the last wave ended with him";
}

/// Three players on the square, so that the one who is judged is neither the master nor the one who takes over.
class TheCrowdedCourt : public TheCourt {
protected:
    TheCrowdedCourt() : TheCourt(3) {}
};

TEST_F(TheCrowdedCourt, WhenTheMasterGoesInMidJudgmentAJudgedPlayerOnAThirdClientIsBroughtBackToo) {
    Open({EBossMetaState::Phase1, EBossMetaState::Phase2});
    Harden();
    const int third = room.On(2, [] { return PlayerOf(2)->ViewID(); });
    ASSERT_TRUE(UntilJudgedOnStage(2)) << "the third player was never judged";

    room.Kill(0);
    EXPECT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 10.0f)) << "the second took over";
    EXPECT_TRUE(room.Until([] { return Judge() == nullptr; }, 10.0f)) << "the master's Judge went on both";
    EXPECT_TRUE(
        room.Until([&] { return Distance(AvatarBase::FindAvatar(third)->Position(), DockPosition()) > 3.0f; }, 5.0f))
        << "the judged was brought back from the stage, as both survivors see him";
    room.Each([&] {
        const Ref<AvatarBase> player = AvatarBase::FindAvatar(third);
        EXPECT_TRUE(player->IsAlive()) << "on client " << room.Me();
        EXPECT_TRUE(player->CanBeTargeted()) << "on client " << room.Me();
    });
    EXPECT_TRUE(room.Until(1, [] { return CourtMode()->wavesEnded == 1; }, 10.0f)) << "and the round goes on";
    EXPECT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 1 && Judge() != nullptr; }, 20.0f));
}

/// A level with its boss, and the wave of his first phase.
struct BossLevel {
    const char* scene;
    int firstPhaseWave;
};

void PrintTo(const BossLevel& level, std::ostream* out) {
    *out << level.scene;
}

class BossesOfTheLevels : public testing::TestWithParam<BossLevel> {};

TEST_P(BossesOfTheLevels, WhenTheMasterIsKilledInMidFightHisBossGoesWithHimAndTheRoundGoesOn) {
    const BossLevel level = GetParam();
    Room room(2);
    for (const int client : {0, 1}) {
        room.On(client, [&](Stage& stage) { stage.Load(level.scene); });
        room.Join(client);
    }
    ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }, 15.0f));
    room.Run(1.0f);
    room.Each([] {
        for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
            HordeSurvivalBase::GetHordeMode()->SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
        }
    });
    room.Run(1.0f);
    room.On(0, [] {
        if (!GameMode::RoundStarted()) GameMode::Get<GameMode>()->SetServerState(GameMode::ServerState::RoundStarted);
    });
    ASSERT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() >= 0; }, 20.0f));
    // Past the entrance that a level may open with, to the fight of his first phase.
    room.Until([] { return WaveBoss() != nullptr; }, 6.0f);
    ASSERT_TRUE(room.Until([] { return EntityManager<Boss>::GetEntries().size == 0; }, 20.0f));
    room.On(0, [&] { HordeSurvivalBase::GetHordeMode()->StartWave(level.firstPhaseWave); });
    ASSERT_TRUE(room.Until([] { return WaveBoss() != nullptr; }, 15.0f)) << "his first phase brought him out on both";
    room.Each([&] { EXPECT_EQ(HordeSurvivalBase::WaveIndex(), level.firstPhaseWave); });
    room.Each([] { AvatarPlayer::GetLocalAvatar()->SetInvulnerable(true); });
    room.Run(6.0f);
    room.Each([] { EXPECT_TRUE(WaveBoss() != nullptr) << "still fighting"; });
    // The survivor's copies of him and of any clone of his, known here by their views.
    std::vector<int> copies;
    room.On(1, [&] {
        for (const Ref<Boss>& boss : EntityManager<Boss>::GetEntries()) {
            if (boss) copies.push_back(boss->ViewID());
        }
    });

    room.Kill(0);
    EXPECT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 10.0f)) << "the survivor took over";
    EXPECT_TRUE(room.Until(
        1,
        [&] {
            return std::ranges::none_of(copies, [](int id) {
                const Ref<NetView> view = NetView::Find(id);
                const Ref<Boss> boss = view ? view->GetComponent<Boss>() : nullptr;
                return boss && boss->IsActive();
            });
        },
        10.0f))
        << "the master's boss went with him, clones and all";
    room.On(1, [] {
        EXPECT_FALSE(GameMode::RoundOver()) << "the round goes on";
        EXPECT_TRUE(AvatarPlayer::GetLocalAvatar()->IsAlive());
    });

    // The next phase, on the survivor alone, brings the boss back whole; he fights there as he did.
    room.On(1, [&] {
        if (HordeSurvivalBase::WaveIndex() <= level.firstPhaseWave) {
            HordeSurvivalBase::GetHordeMode()->StartWave(level.firstPhaseWave + 1);
        }
    });
    ASSERT_TRUE(room.Until(1, [] { return WaveBoss() != nullptr; }, 20.0f)) << "he came back in the next phase";
    room.On(1, [] { EXPECT_EQ(WaveBoss()->health, WaveBoss()->defaultHealth); });
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(Levels, BossesOfTheLevels,
                         testing::Values(BossLevel{"saloon_horde", 1}, BossLevel{"spookytown_horde", 2},
                                         BossLevel{"theater_horde", 1}),
                         [](const testing::TestParamInfo<BossLevel>& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace qh
