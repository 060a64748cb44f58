#include <regex>

#include "engine/console/console.h"
#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "support/room.h"

namespace qh {
namespace {

/// Lines that the game logs as errors by design, none of which a level's content could avoid.
/// These are written at the error level on purpose, so that they stand in any log that a player sends in.
const std::regex kExpected(
    // The level's settings as the level took them.
    R"(\[LevelSettings\] (GameSettings|Using) .*)"
    // The master hands a newcomer the mode's state.
    R"(|\[GameMode\] Sending game mode data packet to .*)"
    // How a Robbery's round ended, and the players as the round's statistics saw them.
    R"(|\[Robbery\] ROUND OVER: .*|\*\*\*\*\*\*  \d+ player\(s\) in AvatarPlayer\.(blueTeam, .*|allPlayers))");

struct ModeLevel {
    std::string_view mode;
    std::string_view scene;
    bool endsOnTime = false;  ///< its round ends on the time limit, and the match goes on to the next level
};

void PrintTo(const ModeLevel& level, std::ostream* out) {
    *out << level.mode << " in " << level.scene;
}

/// Two players start the game into a level of the mode, as `./play --scene` does, and play its round on the fast
/// path, with bots where the mode has them, to the round's end where it ends on time.
class TwoClientsPlayingAMode : public testing::TestWithParam<ModeLevel> {
protected:
    Room room{2};
};

TEST_P(TwoClientsPlayingAMode, LogNoErrorThatTheContentCouldHaveAvoided) {
    const std::string_view scene = GetParam().scene;
    for (const int client : {0, 1}) {
        room.On(client, [&](Stage& stage) {
            stage.log.Clear();
            stage.Boot(scene, "fast_path true");
        });
        ASSERT_TRUE(room.UntilIn(client, scene));
    }
    room.Each([] { EXPECT_TRUE(Console::Run("default_round_timeout_secs 30")); });
    ASSERT_TRUE(room.Until(0, [] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    room.Run(40.0f);
    if (GetParam().endsOnTime) {
        EXPECT_TRUE(room.Until(0, [] { return GameMode::RoundOver(); }, 30.0f)) << "the round did not end";
        room.Run(15.0f);  // its board, and the way to the next level
    }

    const std::vector<std::string> unexpected = room.Each([](Stage& stage) {
        std::string lines;
        for (const Log::Capture::Line& line : stage.log.Take()) {
            if (line.level == Log::Level::Error && !std::regex_match(line.text, kExpected)) lines += line.text + "\n";
        }
        return lines;
    });
    for (size_t client = 0; client < unexpected.size(); ++client) {
        EXPECT_EQ(unexpected[client], "") << "client " << client << " logged these errors";
    }
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(, TwoClientsPlayingAMode,
                         testing::Values(ModeLevel{"Deathmatch", "alpine_dm", true},
                                         ModeLevel{"Shootout", "saloon", true}, ModeLevel{"QuickDraw", "streets"},
                                         ModeLevel{"Robbery", "trainheist", true},
                                         ModeLevel{"Horde", "Courthouse_Horde"},
                                         ModeLevel{"Survival", "saloon_survival"}),
                         [](const testing::TestParamInfo<ModeLevel>& info) { return std::string(info.param.mode); });

}  // namespace
}  // namespace qh
