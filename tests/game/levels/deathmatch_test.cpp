/*
 * Lets whole rounds of a deathmatch run with bots and watches them from outside. The first test
 * samples each bot for ninety seconds, to find any that stand still, keep to one corner, never
 * fetch a better gun or do not fight. The second runs a round to its end, checks why it ended and
 * follows the level into the next round. The player does nothing in either, so what happens is the
 * bots' doing.
 */
#include <map>
#include <set>

#include "engine/graph/blackboard.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/levels/fast_match.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/net_manager.h"

namespace qh {
namespace {

/// One player in the mining camp on the fast path, where bots take the seven other places.
class ADeathmatch : public AFastMatch {
protected:
    ADeathmatch() : AFastMatch("alpine_dm") {}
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
    // With the second before it this makes 4.5 s, by which time the grace time is over and the
    // same damage counts.
    stage.Run(3.5f);
    EXPECT_TRUE(GameMode::IsValidDamage(AvatarPlayer::GetLocalAvatar(), Bots().front()));

    // No code frees a stuck bot, so the camp must never hold one: a roaming bot keeps moving, and no living bot
    // stands in one place for long, whatever it is doing.
    const Ref<AvatarPlayer> player = AvatarPlayer::GetLocalAvatar();
    std::map<Ref<AvatarBot>, Vec3> lastSeen;
    // The first two hold seconds in a row without movement and fall back to zero when the bot
    // moves; the third only grows.
    std::map<Ref<AvatarBot>, float> roamingStill, stillFor, travelled;
    std::map<Ref<AvatarBot>, ItemRating> rating;
    std::set<std::pair<int, int>> visited;  // the camp's nine parts, 12 m square, that a living bot has been in
    int upgrades = 0, playerTargeted = 0, playerHurt = 0;
    for (int second = 0; second < 90; ++second) {
        for (int frame = 0; frame < 72; ++frame) {
            const float health = player->RealHealth();
            stage.Step();
            // Counts the frames in which health fell, not the amount lost. A respawn raises health
            // and so adds nothing.
            playerHurt += player->RealHealth() < health;
            for (const Ref<AvatarBot>& bot : Bots()) {
                // The exchange stores the present rating and hands back the last one. Raising that
                // to at least Default keeps a bot that merely draws its first gun, or draws again
                // after having had none, from counting as an upgrade.
                const ItemRating held = std::exchange(rating[bot], bot->CurrentWeaponRating());
                upgrades += bot->CurrentWeaponRating() > std::max(held, ItemRating::Default);
            }
        }
        for (const Ref<AvatarBot>& bot : Bots()) playerTargeted += bot->Target().avatarTarget == player;
        for (const Ref<AvatarBot>& bot : Bots()) {
            const Vec3 here = bot->Position();
            const auto seen = lastSeen.find(bot);
            // A bot seen for the first time has no earlier place, so it starts with a movement of
            // zero and not with its distance from the origin.
            const float moved = seen == lastSeen.end() ? 0.0f : Distance(here, seen->second);
            lastSeen[bot] = here;
            travelled[bot] += moved;
            const bool roaming = !bot->IsDead() && bot->CurrentState() == AvatarBot::BotState::Roam;
            // Places are compared once a second, and 0.3 m or less counts as standing. Any other
            // state ends the count, so only six seconds of unbroken roaming on the spot fail; the
            // next count covers every living state and allows up to fifteen.
            roamingStill[bot] = moved > 0.3f || !roaming ? 0.0f : roamingStill[bot] + 1.0f;
            stillFor[bot] = moved > 0.3f || bot->IsDead() ? 0.0f : stillFor[bot] + 1.0f;
            EXPECT_LT(roamingStill[bot], 6.0f) << bot->Name() << " roams nowhere from " << fmt::format("{}", here);
            EXPECT_LT(stillFor[bot], 15.0f)
                << bot->Name() << " is stuck at " << fmt::format("{}", here) << " in " << EnumName(bot->CurrentState());
            // Adding 1.5 moves the middle part to index 1. An x of -10 gives 0.67 and so part 0,
            // an x of 0 gives 1.5 and part 1, and an x of 17 gives 2.9 and part 2.
            if (!bot->IsDead()) visited.emplace(FloorToInt(here.x / 12.0f + 1.5f), FloorToInt(here.z / 12.0f + 1.5f));
        }
    }
    for (const auto& [bot, metres] : travelled) {
        // The map can outlive a bot, so a reference that has become empty is passed over.
        if (bot) EXPECT_GT(metres, 60.0f) << bot->Name() << " hardly roams";
    }
    for (int x = 0; x < 3; ++x) {
        for (int z = 0; z < 3; ++z) EXPECT_TRUE(visited.contains({x, z})) << "no bot came to part " << x << ", " << z;
    }
    EXPECT_GE(upgrades, 1) << "no bot fetched a better gun from a stand";

    int botKills = 0;
    for (const Ref<AvatarBot>& bot : Bots()) botKills += bot->GetProps<GameModeStats>()->Kills();
    EXPECT_GT(botKills, 3) << "the bots hardly fight";
    EXPECT_GT(playerTargeted, 0) << "no bot went for the player";
    EXPECT_GT(playerHurt, 0) << "no bot hurt the player, who stood still";
}

TEST_F(ADeathmatch, EndsAtTheKillCountOrTheTimeLimitAndStartsTheNextRound) {
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 6.0f));
    const float started = GameMode::SystemTime();
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundOver(); }, 310.0f));
    const float lasted = GameMode::SystemTime() - started;
    const int top = GameMode::TotalKills();
    // The second below 300 allows for the start being noticed a little late. A round shorter than
    // this can only have ended by kills; a longer one must have stayed below the kill count.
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

    // The board's next level is this one again, loaded anew.
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::WaitingForPlayers(); }, 20.0f));
    EXPECT_EQ(stage.log.Count("[GameManager] Received OnLoadNetworkLevel( alpine_dm )"), 1);
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 5.0f));
    EXPECT_EQ(GameMode::TotalKills(), 0);
    EXPECT_TRUE(stage.RunUntil([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }, 2.0f));
    EXPECT_TRUE(GameMode::Get()->IsAvatarReady(AvatarPlayer::GetLocalAvatar())) << "the player is in the next round";
}

}  // namespace
}  // namespace qh
