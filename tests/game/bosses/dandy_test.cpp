#include "game/bosses/dandy/dandy_boss_behavior.h"

#include <set>

#include "engine/base/math/random.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/dandy_fight.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/net/net_manager.h"
#include "game/weapons/bullets/projectile.h"
#include "support/stage.h"

namespace qh {
namespace {

using EState = DandyBossBehavior::EState;

int ReflectedBulletsInFlight() {
    int count = 0;
    for (const Ref<Projectile>& projectile : Scenes::FindAll<Projectile>()) {
        count += projectile->Name().starts_with("ReflectedBullet");
    }
    return count;
}

/// The theatre offline, the local player ready and out of harm's way, and the round on, as the level's flow starts
/// it, with the intro's act.
class TheDandy : public testing::Test {
protected:
    TheDandy() { Open(); }

    void Open() {
        stage.Load("theater_horde");
        NetManager::TakeOffline();
        stage.Run(1.5f);
        player = AvatarPlayer::GetLocalAvatar();
        ASSERT_TRUE(player);
        // He plays to the player alone: the level's bots stay out.
        HordeSurvivalBase::GetHordeMode()->SetAllowBots(false);
        HordeSurvivalBase::GetHordeMode()->SetAvatarReady(player->ViewID(), true, Team::Undefined, true);
        ASSERT_TRUE(stage.RunUntil([] { return HordeSurvivalBase::WaveIndex() == 0; }, 20.0f));
        player->SetInvulnerable(true);
        ASSERT_TRUE(stage.RunUntil([] { return Dandy::Find() != nullptr; }, 5.0f)) << "the intro's act brings him on";
    }

    /// The act of that index, once the intro's bow is over.
    void StartAct(int wave) {
        ASSERT_TRUE(stage.RunUntil([] { return !Dandy::Find(); }, 10.0f)) << "the intro's bow ends";
        HordeSurvivalBase::GetHordeMode()->StartWave(wave);
        ASSERT_TRUE(stage.RunUntil([] { return Dandy::Find() != nullptr; }, 5.0f));
        dandy = Dandy::Find();
    }

    DandyBossBehavior& Behavior() { return Dandy::Behavior(dandy); }

    /// Runs until `done`, which is asked every frame, keeping the dead away and shooting him four times a second
    /// whenever his chest shows.
    bool FightUntil(const std::function<bool()>& done, float limitSecs, float damage = 40.0f) {
        for (int frame = 0; frame < static_cast<int>(limitSecs * 72.0f); ++frame) {
            if (done()) return true;
            if (frame % 18 == 0) {
                // A respawn takes the player's invulnerability away.
                player->SetInvulnerable(true);
                MonsterBase::KillAllMonsters(false, false);
                if (damage > 0.0f) Dandy::Shoot(dandy, player, damage);
            }
            stage.Step();
        }
        return done();
    }

    Stage stage;
    Ref<AvatarPlayer> player;
    Ref<Boss> dandy;
};

TEST_F(TheDandy, BowsInTheIntroWhereNobodyCanHurtHimAndLeavesTheWaveToTheDead) {
    dandy = Dandy::Find();
    ASSERT_TRUE(dandy) << "the intro's act brings him on";
    EXPECT_EQ(Behavior().State(), EState::Intro);
    EXPECT_EQ(Dandy::StateName(dandy), "Intro");
    ASSERT_TRUE(stage.RunUntil([&] { return Dandy::ChestShows(dandy); }, 1.0f)) << "the bow shows him";
    const float health = dandy->health;
    Dandy::Shoot(dandy, player, 50.0f);
    stage.Step();
    EXPECT_EQ(dandy->health, health) << "he cannot be hurt in the intro";
    EXPECT_TRUE(stage.RunUntil([&] { return !dandy->GetObject().IsActive(); }, 6.0f)) << "and goes";
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 0) << "the wave goes on with the dead";
}

TEST_F(TheDandy, TeleportsFirstToTheIntroPlaceThenBetweenAllWithClonesThatGoWhenHeHides) {
    StartAct(1);
    const auto& spots = Behavior().TeleportSpawnPoints();
    ASSERT_EQ(spots.size(), 5u) << "in the scene's order";
    EXPECT_EQ(spots[0].first->Name(), "Stage");
    EXPECT_EQ(spots[0].second, DandyBossBehavior::ESide::Middle);
    EXPECT_EQ(spots[1].second, DandyBossBehavior::ESide::Left);
    EXPECT_EQ(spots[2].second, DandyBossBehavior::ESide::Right);

    std::vector<std::string> appearances;
    std::set<std::string> cloneKinds;
    int clonesLeftBehind = 0;
    bool appearing = false;
    for (int i = 0; i < 400 && appearances.size() < 10; ++i) {
        MonsterBase::KillAllMonsters(false, false);
        const EState state = Behavior().State();
        const bool now = state == EState::Appear || state == EState::AppearChargedShot;
        if (now && !appearing) {
            appearances.push_back(Behavior().CurrentSpawnPoint()->Name());
            EXPECT_LT(Distance(dandy->Position(), Behavior().CurrentSpawnPoint()->GetPosition()), 0.01f);
        }
        appearing = now;
        for (const Ref<Boss>& clone : Behavior().Clones()) {
            cloneKinds.insert(clone->Name().starts_with("CloneNormal") ? "shoots" : "charges");
        }
        if (state == EState::ChooseSpawnPos) {
            for (const Ref<Boss>& boss : EntityManager<Boss>::GetEntries()) {
                clonesLeftBehind += boss != dandy && boss->IsActive() && !boss->IsDead();
            }
        }
        stage.Run(0.25f);
    }
    ASSERT_GE(appearances.size(), 6u);

    // A clone left without a player to shoot at kills itself at once.
    ASSERT_TRUE(stage.RunUntil([&] { return !Behavior().Clones().empty(); }, 30.0f));
    const Ref<Boss> clone = Behavior().Clones().front();
    clone->SetTarget(nullptr);
    stage.Step(2);
    EXPECT_TRUE(clone->IsDead());
    EXPECT_TRUE(std::ranges::find(Behavior().Clones(), clone) == Behavior().Clones().end()) << "and leaves his list";

    EXPECT_EQ(appearances.front(), "Stage") << "his first appearance is at the intro place";
    EXPECT_GE(std::set<std::string>(appearances.begin(), appearances.end()).size(), 3u) << "he goes between them";
    EXPECT_EQ(cloneKinds, (std::set<std::string>{"charges", "shoots"})) << "both kinds come";
    EXPECT_EQ(clonesLeftBehind, 0) << "no clone outlives his vanishing";
}

TEST_F(TheDandy, OpensHisParasolOnceHurtEnoughAndSendsOnlyAPlayersBulletsBack) {
    StartAct(1);
    // Hurt while he shoots, until the parasol opens: more than the threshold for the one ready player.
    ASSERT_TRUE(FightUntil([&] { return Behavior().State() == EState::Reflect; }, 60.0f, 25.0f));
    EXPECT_GT(Behavior().DamageAccumulation(), Behavior().DamageToStartReflect());
    EXPECT_FLOAT_EQ(Behavior().DamageToStartReflect(), 120.0f) << "the first act's figure, for one player";
    EXPECT_EQ(Dandy::StateName(dandy), "Parasol");
    EXPECT_TRUE(Behavior().ParasolHitPhantom->IsActive());

    // A reflection goes through the server, so it is looked for a moment later.
    const float health = dandy->health;
    Dandy::Shoot(dandy, player, 30.0f);
    stage.Run(0.1f);
    EXPECT_EQ(dandy->health, health) << "before it is up, a shot does nothing";
    EXPECT_EQ(ReflectedBulletsInFlight(), 0) << "and comes not back";

    stage.Run(0.4f);
    Dandy::Shoot(dandy, player, 30.0f);
    stage.Run(0.1f);
    EXPECT_EQ(dandy->health, health) << "the parasol takes the shot";
    EXPECT_EQ(ReflectedBulletsInFlight(), 1) << "and sends it back";
    Dandy::Shoot(dandy, player, 30.0f, EDamageType::Explosive);
    stage.Run(0.1f);
    EXPECT_EQ(dandy->health, health);
    EXPECT_EQ(ReflectedBulletsInFlight(), 1) << "an explosion is not sent back";
    Dandy::Shoot(dandy, nullptr, 30.0f);
    stage.Run(0.1f);
    EXPECT_EQ(dandy->health, health - 30.0f) << "what no player caused is only capped";
    EXPECT_EQ(ReflectedBulletsInFlight(), 1);

    EXPECT_TRUE(stage.RunUntil([&] { return Behavior().State() == EState::ReflectVanish; }, 4.0f))
        << "unshot, he closes it and goes";
    EXPECT_FALSE(Behavior().ParasolHitPhantom->IsActive());
}

/// In the first two acts he is defeated and never fades; in the last he dies and fades. Shot dead as he vanishes, he
/// goes by his death state in any act, but fades only in the last.
TEST_F(TheDandy, IsDefeatedInTheEarlyActsAndDiesInTheLast) {
    struct Act {
        int wave;
        std::set<std::string> endStates;
        EDissolveDirection fade;
    };
    for (const Act& act :
         {Act{1, {"Defeated", "Death"}, EDissolveDirection::In}, Act{2, {"Defeated", "Death"}, EDissolveDirection::In},
          Act{3, {"Death", "ChargeDeath"}, EDissolveDirection::Out}}) {
        SCOPED_TRACE(act.wave);
        if (act.wave > 1) Open();
        StartAct(act.wave);
        std::string last;
        EDissolveDirection fade = EDissolveDirection::In;
        EXPECT_TRUE(FightUntil(
            [&] {
                if (!dandy->GetObject().IsActive()) return true;
                last = Dandy::StateName(dandy);
                fade = dandy->GetDissolveDir();
                return false;
            },
            200.0f, 60.0f))
            << "he ends, in " << last;
        EXPECT_TRUE(act.endStates.contains(last)) << last;
        EXPECT_EQ(fade, act.fade);
        EXPECT_NE(HordeSurvivalBase::WaveIndex(), act.wave) << "his end ends the act";
    }
}

/// What no hit can do, his own self-kill does (the kill plane's, or an action's): out of an attack he is defeated all
/// the same, and an act with him in the air ends.
TEST(TheDandyOffStage, NamesTheStateWhenAskedForOneThatHasNoBossState) {
    Stage stage;
    DandyBossBehavior& behavior = Dandy::Behavior(&stage.Add<Boss>(R"({"template": "Bosses/Dandy/Dandy"})"));
    for (const EState state : {EState::Default, EState::ChooseSpawnPos}) behavior.rpc_SetState(state);
    EXPECT_TRUE(stage.log.Contains("[Dandy] Unknown EnterBehaviorState. State is: Default"));
    EXPECT_TRUE(stage.log.Contains("[Dandy] Unknown EnterBehaviorState. State is: ChooseSpawnPos"));
    EXPECT_EQ(behavior.State(), EState::ChooseSpawnPos) << "the behaviour's own state is still set";
}

TEST_F(TheDandy, KilledOutsideAnAttackIsDefeatedAllTheSame) {
    StartAct(2);
    ASSERT_TRUE(stage.RunUntil([&] { return Behavior().State() == EState::Appear; }, 10.0f));
    dandy->Suicide();
    std::string last;
    EXPECT_TRUE(stage.RunUntil(
        [&] {
            if (dandy->IsActive()) last = Dandy::StateName(dandy);
            return !dandy->GetObject().IsActive();
        },
        10.0f))
        << last;
    EXPECT_EQ(last, "Defeated");
    EXPECT_NE(HordeSurvivalBase::WaveIndex(), 2);
}

/// Over many seeds he never stands frozen, nor out of reach of bullets for long, and goes in the end.
TEST_F(TheDandy, NeverFreezesNorHidesForGoodOverManySeeds) {
    int defeated = 0;
    for (int seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        if (seed > 1) Open();
        Random::Seed(seed);
        StartAct(2);
        std::string state, trace;  // what he went through, for a failure to show
        float stateSince = Time::Now(), hurtableAt = Time::Now(), longestInState = 0.0f, longestUnhurtable = 0.0f;
        const bool ended = FightUntil(
            [&] {
                if (!dandy->GetObject().IsActive()) return true;
                const float now = Time::Now();
                const std::string name = Dandy::StateName(dandy);
                if (name != state) {
                    stateSince = now;
                    trace += fmt::format(" {:.1f} {}", now, name);
                }
                state = name;
                if ((Dandy::ChestShows(dandy) && Behavior().CanDamage(DamageParams())) || dandy->IsDead()) {
                    hurtableAt = now;
                }
                longestInState = std::max(longestInState, now - stateSince);
                longestUnhurtable = std::max(longestUnhurtable, now - hurtableAt);
                return false;
            },
            240.0f, 30.0f);
        EXPECT_TRUE(ended) << "still on, in " << state << trace;
        EXPECT_LT(longestInState, 12.0f) << "frozen in " << state;
        EXPECT_LT(longestUnhurtable, 12.0f) << trace;
        defeated += state == "Defeated";
    }
    EXPECT_GT(defeated, 0) << "some of the fights end in his defeat, not by his death state";
}

}  // namespace
}  // namespace qh
