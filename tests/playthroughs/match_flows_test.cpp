#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/console/console.h"
#include "engine/render/render.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/ui/match/ui_scoreboard.h"
#include "game/ui/menus/ui_avatar_loader.h"
#include "station.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

struct WaveLevel {
    std::string_view level;
    std::string_view station;
};

std::ostream& operator<<(std::ostream& out, const WaveLevel& wave) {
    return out << wave.level;
}

/// The board of the wave modes that the level's match hangs up at the round's end.
Ref<Object> ScoreBoard() {
    const Ref<UIScoreBoardBase> board = Scenes::Find<UIScoreBoardBase>();
    return board ? board->GetObject().Find("Board") : nullptr;
}

/// Whose figure each stand along the board's foot shows: its object, or none.
std::vector<Ref<Object>> FiguresOnTheBoard() {
    std::vector<Ref<Object>> figures;
    const Ref<Object> board = ScoreBoard();
    if (!board) return figures;
    for (int stand = 1; stand <= 4; ++stand) {
        const Ref<Object> place = board->Find(fmt::format("Previews/P{}", stand));
        const Ref<UIAvatarLoader> loader = place ? place->GetComponent<UIAvatarLoader>() : nullptr;
        figures.push_back(loader ? loader->CurrentObject() : nullptr);
    }
    return figures;
}

/// Two friends who started the game as `./play` does, each a client process of its own with the real server, play a
/// round of a wave level to its end, with the level's bots in the places that they leave over.
class AWaveRoundsEnd : public testing::TestWithParam<WaveLevel> {
protected:
    AWaveRoundsEnd() : room(2) {}

    Room room;
};

TEST_P(AWaveRoundsEnd, WithEachPlayersFigureOnTheBoardAndNoneForTheBots) {
    room.Boot();
    room.ExpectAllWell();
    playthrough::LaunchFromTheStation(room, GetParam().station, GetParam().level);
    ASSERT_FALSE(HasFailure());

    // Each steps onto the nearest free ring; the round starts, with bots in the two places left over.
    for (int client = 0; client < 2; ++client) {
        room.On(client, [] {
            Ref<ReadyUpTrigger> ring;
            const Vec3 me = AvatarPlayer::GetLocalAvatar()->Position();
            for (const Ref<ReadyUpTrigger>& each : Scenes::FindAll<ReadyUpTrigger>()) {
                if (each->IsTaken()) continue;
                if (!ring || SqrDistance(each->Position(), me) < SqrDistance(ring->Position(), me)) ring = each;
            }
            ASSERT_TRUE(ring) << "no free ready ring";
            EXPECT_TRUE(Player().StandOn(
                ring->GetObject(), [] { return GameMode::Get()->IsAvatarReady(AvatarPlayer::GetLocalAvatar()); }, 3.0f))
                << "standing on " << ring->GetObject().Path() << " did not ready the player";
        });
    }
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    EXPECT_TRUE(room.Until([] { return GameMode::Get()->ReadyPlayers().Count() == 4; }, 5.0f))
        << "bots do not fill the places left over";
    room.Each([] {
        EXPECT_TRUE(ScoreBoard() && !ScoreBoard()->IsActive()) << "the board is up during the round";
        for (const Ref<Object>& figure : FiguresOnTheBoard()) EXPECT_FALSE(figure) << "a figure before the end";
    });
    room.ExpectAllWell();

    // The developer ends the round on its time limit; the board comes up on both clients with the two players'
    // figures, in the order they came, and the bots' stands stay empty.
    room.Each([] { EXPECT_TRUE(Console::Run("default_round_timeout_secs 1")); });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 5.0f)) << "the round did not end";
    // The stands come up with the board and take each player's figure a moment later.
    room.Until(
        [] {
            const std::vector<Ref<Object>> figures = FiguresOnTheBoard();
            return figures.size() == 4 && figures[0] && figures[1] && !figures[2] && !figures[3];
        },
        10.0f);
    room.Each([](Stage& stage) {
        ASSERT_TRUE(ScoreBoard() && ScoreBoard()->IsActive()) << "no board at the round's end";
        const std::vector<Ref<Object>> figures = FiguresOnTheBoard();
        ASSERT_EQ(figures.size(), 4u) << "the board has not four stands";
        for (int stand = 0; stand < 2; ++stand) {
            ASSERT_TRUE(figures[stand]) << "stand " << stand + 1 << " is empty";
            EXPECT_TRUE(figures[stand]->IsActive()) << "stand " << stand + 1 << "'s figure is hidden";
            EXPECT_LT(Distance(figures[stand]->Position(), ScoreBoard()->Position()), 1.5f)
                << "stand " << stand + 1 << "'s figure is not on the board";
        }
        EXPECT_NE(figures[0], figures[1]);
        // Each stand shows the character of the player it stands for.
        std::multiset<CharacterVariation> shown, played;
        for (const int stand : {0, 1}) {
            shown.insert(ScoreBoard()
                             ->Find(fmt::format("Previews/P{}", stand + 1))
                             ->GetComponent<UIAvatarLoader>()
                             ->selectedVariation);
        }
        for (const Ref<AvatarPlayer>& player : AvatarPlayer::allPlayers.Items())
            played.insert(player->PrefabVariation());
        EXPECT_EQ(shown, played) << "the figures are not the players' characters";
        for (int stand = 2; stand < 4; ++stand) EXPECT_FALSE(figures[stand]) << "a bot's figure on stand " << stand + 1;

        if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
            Player player([&] { stage.Step(); });
            player.LookAt(ScoreBoard()->Position() + Vec3(0.0f, -0.5f, 0.0f));
            if (!Render::IsStarted()) Render::StartOffScreen();
            player.Wait(0.5f);
            Render::SaveScreenshot(
                std::filesystem::path(folder) /
                fmt::format("{}_board_{}.png", GetParam().level, AvatarPlayer::GetLocalAvatar()->PlayerName()));
        }
    });
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(WaveLevels, AWaveRoundsEnd,
                         testing::Values(WaveLevel{"Courthouse_Horde", "__UI_Events__/UI_TownEvent_courthouse_horde"},
                                         WaveLevel{"saloon_survival", "__UI_Events__/UI_TownEvent_saloon_survival"}),
                         [](const testing::TestParamInfo<WaveLevel>& info) { return std::string(info.param.level); });

}  // namespace
}  // namespace qh
