#include "engine/graph/blackboard.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "game/match/spawn_point.h"
#include "game/net/net_manager.h"
#include "support/stage.h"

namespace qh {
namespace {

/// One player in the mining camp on the fast path, where bots take the seven other places.
class ADeathmatch : public testing::Test {
protected:
    ADeathmatch() {
        stage.Load("alpine_dm");
        Blackboard::FindGlobal("levelGlobals")->SetValue("fastPath", true);
        NetManager::TakeOffline();
    }

    static std::vector<Ref<AvatarBot>> Bots() {
        std::vector<Ref<AvatarBot>> bots;
        for (const Ref<AvatarBot>& bot : AvatarBot::allBots) {
            if (bot && GameMode::Get()->IsAvatarReady(bot)) bots.push_back(bot);
        }
        return bots;
    }

    Stage stage;
};

TEST_F(ADeathmatch, FillsWithBotsThatRoamTheCampAndFetchBetterGuns) {
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 6.0f));
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }, 2.0f));
    EXPECT_EQ(Bots().size(), 7u);
    EXPECT_FALSE(GameMode::IsValidDamage(AvatarPlayer::GetLocalAvatar(), Bots().front())) << "the start's grace time";
    stage.Run(1.0f);
    for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) {
        ASSERT_TRUE(avatar->GetSpawnPoint()) << avatar->Name();
        EXPECT_EQ(avatar->GetSpawnPoint()->pointType, SpawnPoint::SpawnType::Player) << avatar->Name();
    }
    stage.Run(3.5f);
    EXPECT_TRUE(GameMode::IsValidDamage(AvatarPlayer::GetLocalAvatar(), Bots().front()));

    // No code frees a stuck bot, so the camp must never hold one: each keeps moving, or is fighting or dead.
    std::map<Ref<AvatarBot>, Vec3> lastSeen;
    std::map<Ref<AvatarBot>, float> stillFor;
    std::map<Ref<AvatarBot>, float> travelled;
    bool upgraded = false;
    for (float t = 0.0f; t < 60.0f; t += 1.0f) {
        stage.Run(1.0f);
        for (const Ref<AvatarBot>& bot : Bots()) {
            const Vec3 here = bot->Position();
            const auto seen = lastSeen.find(bot);
            const float moved = seen == lastSeen.end() ? 0.0f : Distance(here, seen->second);
            lastSeen[bot] = here;
            travelled[bot] += moved;
            const bool busy = bot->IsDead() || bot->CurrentState() != AvatarBot::BotState::Roam;
            stillFor[bot] = moved > 0.3f || busy ? 0.0f : stillFor[bot] + 1.0f;
            EXPECT_LT(stillFor[bot], 8.0f) << bot->Name() << " is stuck at " << fmt::format("{}", here);
            upgraded |= bot->CurrentWeaponRating() > ItemRating::Default;
            if (int(t) % 10 == 0) fmt::print("DBG {} {} state {} items {} pending {} rating {} goals {}\n", t, bot->Name(), EnumName(bot->CurrentState()), bot->CurrentSectorItems() ? bot->CurrentSectorItems()->Count() : -1, bot->PendingWeaponPickup(), int(bot->CurrentWeaponRating()), int(bot->NearTermGoals().Current())); if (int(t) % 10 == 0) fmt::print("DBG2 visible {} engaged {} potential {}\n", bot->TargetIsVisible(), bot->TargetIsEngaged(), bot->PotentialTargets().Count());
        }
    }
    for (const auto& [bot, metres] : travelled) EXPECT_GT(metres, 40.0f) << bot->Name() << " hardly roams";
    EXPECT_TRUE(upgraded) << "no bot fetched a better gun from a stand";
}

TEST_F(ADeathmatch, EndsAtTheKillCountOrTheTimeLimitAndStartsTheNextRound) {
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 6.0f));
    const float started = GameMode::SystemTime();
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundOver(); }, 310.0f));
    const float lasted = GameMode::SystemTime() - started;
    const int top = GameMode::TotalKills();
    if (lasted < 299.0f) {
        EXPECT_EQ(top, GameVariablesManager::KillCount()) << "a round that ends early ends at the kill count";
    } else {
        EXPECT_LT(top, GameVariablesManager::KillCount());
    }
    int most = 0;
    for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) {
        const auto stats = avatar->GetProps<GameModeStats>();
        ASSERT_TRUE(stats) << avatar->Name() << " keeps no count";
        most = std::max(most, stats->Kills());
    }
    EXPECT_EQ(most, top) << "the total is the best avatar's count";

    ASSERT_TRUE(stage.RunUntil([] { return GameMode::WaitingForPlayers(); }, 20.0f));
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 5.0f));
    EXPECT_EQ(GameMode::TotalKills(), 0);
    EXPECT_TRUE(stage.RunUntil([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }, 2.0f));
    EXPECT_TRUE(GameMode::Get()->IsAvatarReady(AvatarPlayer::GetLocalAvatar())) << "the player stays in from round to round";
}

}  // namespace
}  // namespace qh
