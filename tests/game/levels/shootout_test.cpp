#include <map>
#include <set>

#include "engine/base/math/random.h"
#include "engine/graph/blackboard.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/levels/fast_match.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/net_manager.h"

namespace qh {
namespace {

using BotState = AvatarBot::BotState;

/// One player on the red side of the saloon on the fast path; bots fill both sides to four.
class TheSaloon : public AFastMatch {
protected:
    TheSaloon() : AFastMatch("saloon") {}
};

TEST_F(TheSaloon, PutsEachBotBehindTheCoverOfItsSideWhereItHidesShootsAndReloads) {
    Random::Seed(1);  // the same fight in every run
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 6.0f));
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }, 2.0f));
    EXPECT_EQ(AvatarPlayer::GetLocalAvatar()->CurrentTeam(), Team::Red);
    ASSERT_EQ(Bots().size(), 7u);

    std::map<Ref<AvatarBot>, std::set<BotState>> seen;
    std::map<Ref<AvatarBot>, int> wrongSide, open, away;  // seconds spent so
    for (int second = 0; second < 40; ++second) {
        for (int frame = 0; frame < 72; ++frame) {
            stage.Step();
            for (const Ref<AvatarBot>& bot : Bots()) seen[bot].insert(bot->CurrentState());
        }
        for (const Ref<AvatarBot>& bot : Bots()) {
            if (bot->IsDead()) continue;
            const Ref<SpawnPoint> place = bot->GetSpawnPoint();
            ASSERT_TRUE(place) << bot->Name();
            wrongSide[bot] += place->team != bot->CurrentTeam();
            open[bot] += place->coverMask == SpawnPoint::CoverMask::None;
            away[bot] += Distance(bot->Position(), place->position()) > 1.5f;
        }
    }
    int red = 0, blue = 0, hid = 0;
    for (const Ref<AvatarBot>& bot : Bots()) {
        for (const BotState state : {BotState::Attacking, BotState::Reload}) {
            EXPECT_TRUE(seen[bot].contains(state)) << bot->Name() << " was never " << EnumName(state);
        }
        hid += seen[bot].contains(BotState::InCover);
        EXPECT_EQ(wrongSide[bot], 0) << bot->Name() << " fought from the other side's cover";
        EXPECT_EQ(open[bot], 0) << bot->Name() << " had nothing to hide behind";
        EXPECT_EQ(away[bot], 0) << bot->Name() << " left its cover";
        (bot->CurrentTeam() == Team::Red ? red : blue) += 1;
    }
    EXPECT_EQ(red, 3);
    EXPECT_EQ(blue, 4);
    // A bot stays down after one reload in seven, so one of them may well fight forty seconds without hiding; most do.
    EXPECT_GE(hid, 4) << "the bots hardly take cover";
    EXPECT_GT(GameMode::RedTeamKills() + GameMode::BlueTeamKills(), 0) << "nobody hit anybody across the room";
}

/// Plays the round of the level that the board has loaded to its end, and gives what was live at its start.
size_t PlayARound(Stage& stage, std::string_view level) {
    EXPECT_TRUE(stage.RunUntil([&] { return Scenes::ActiveName() == level && GameMode::RoundStarted(); }, 30.0f));
    EXPECT_TRUE(stage.RunUntil([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }, 2.0f));
    const size_t live = Tracked::LiveCount();
    EXPECT_TRUE(stage.RunUntil([] { return GameMode::RoundOver(); }, 310.0f));
    return live;
}

// The board takes the match from the saloon to the depot and back after each round. Whatever a round, its bots or a
// load made is gone by the same moment of a later round on the same level, but for what the first visits put by to
// use again.
TEST_F(TheSaloon, LeavesNoObjectBehindFromOneRoundToTheNext) {
    Random::Seed(1);
    std::vector<size_t> saloon, depot;
    for (int visit = 0; visit < 3; ++visit) {
        saloon.push_back(PlayARound(stage, "saloon"));
        if (visit < 2) depot.push_back(PlayARound(stage, "traindepot"));
        if (HasFailure()) return;
    }
    EXPECT_EQ(saloon[2], saloon[1]) << "live at the saloon's starts: " << fmt::format("{}", fmt::join(saloon, ", "))
                                    << "; at the depot's: " << fmt::format("{}", fmt::join(depot, ", "));
}

}  // namespace
}  // namespace qh
