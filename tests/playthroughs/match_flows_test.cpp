#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/console/console.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/score/score_counter_manager.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/ui/match/ui_scoreboard.h"
#include "game/ui/menus/ui_avatar_loader.h"
#include "game/weapons/props/shootable_popup.h"
#include "station.h"
#include "support/hands.h"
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

/// Saves what the local player sees, for a person to look at, when QUILLHAVEN_PICTURE_DIR names a folder.
void Picture(Player& player, Vec3 lookAt, const std::string& name) {
    const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR");
    if (!folder) return;
    player.LookAt(lookAt);
    if (!Render::IsStarted()) Render::StartOffScreen();
    player.Wait(0.5f);
    Render::SaveScreenshot(std::filesystem::path(folder) / name);
}

std::string TextOf(std::string_view path) {
    const Ref<Object> object = Scenes::FindObject(path);
    const Ref<TextMesh> text = object ? object->GetComponent<TextMesh>() : nullptr;
    return text ? std::string(text->Text()) : "<none>";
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

        Player player([&] { stage.Step(); });
        Picture(player, ScoreBoard()->Position() + Vec3(0.0f, -0.5f, 0.0f),
                fmt::format("{}_board_{}.png", GetParam().level, AvatarPlayer::GetLocalAvatar()->PlayerName()));
    });
    room.ExpectAllWell();
}

// Two friends at the hub's fair: one holds START on the target range and hits the outlaw; when the time is up each
// reads under the score his own result, his figure, his name, the round's score and the experience it earned him.
TEST(TheFairsRange, ShowsEachPlayerHisOwnResultUnderTheScoreWhenTheTimeIsUp) {
    Room room(2);
    room.Boot();
    room.Run(2.0f);
    room.ExpectAllWell();
    // The board of the result, which stays hidden until the first round ends.
    const auto results = [] { return Scenes::FindObject("Fair/RangeStand")->Find("Results"); };
    room.Each([&] {
        ASSERT_TRUE(results()) << "the range has no board for the result";
        EXPECT_FALSE(results()->IsActive()) << "a result before any round";
    });

    room.On(0, [] {
        const Ref<Object> start = Scenes::FindObject("Fair/RangeStand/Start");
        ASSERT_TRUE(start && start->IsActive());
        Player player;
        ASSERT_TRUE(player.WalkTo(start->Position() - start->Forward() * 1.0f - Vec3(0.0f, 1.2f, 0.0f), 0.4f));
        player.Face(start->Position());
        player.PullAt(Controller::Right, start->Find("trigger")->Position(), 1.5f);
    });
    ASSERT_TRUE(
        room.Until([] { return GameMode::IsType(GameModeType::TargetPractice) && GameMode::RoundStarted(); }, 5.0f))
        << "START has not opened the range";
    room.On(0, [] {
        const Ref<Object> stand = Scenes::FindObject("Fair/RangeStand");
        const Ref<ShootablePopup> outlaw =
            Scenes::FindObject("Fair/RangeStand/Targets/Popup/Hinge/Outlaw")->GetComponent<ShootablePopup>();
        Player player;
        ASSERT_TRUE(player.WalkTo(stand->Position(), 0.4f));
        player.Draw(Controller::Right);
        for (int shot = 0; shot < 12 && ScoreCounterManager::CurrentScore() == 0; ++shot) {
            ASSERT_TRUE(player.WaitUntil([&] { return outlaw->IsRaised(); }, 8.0f)) << "the outlaw never rose";
            player.Wait(0.4f);
            player.Face(outlaw->Position());
            player.PullAt(Controller::Right, outlaw->Position());
            player.Wait(0.3f);
        }
        EXPECT_GT(ScoreCounterManager::CurrentScore(), 0) << "hits on the outlaw did not score";
    });
    room.Each([&] { EXPECT_FALSE(results()->IsActive()) << "a result while the round runs"; });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 32.0f)) << "the range's time did not end the round";
    room.Until([&] { return results()->IsActive(); }, 4.0f);

    room.Each([&](Stage& stage) {
        const Ref<Object> board = results();
        ASSERT_TRUE(board->IsActive()) << "no result at the round's end";
        const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar();
        EXPECT_EQ(TextOf("Fair/RangeStand/Results/Name"), me->PlayerName());
        const int score = ScoreCounterManager::CurrentScore();
        EXPECT_GT(score, 0) << "the hits did not score here";
        EXPECT_EQ(TextOf("Fair/RangeStand/Results/Score"), std::to_string(score)) << "not the round's score";
        EXPECT_EQ(me->Score(), score) << "the round's score is not the player's";
        EXPECT_GT(me->XPEarned(), 0) << "the round earned nothing";
        EXPECT_EQ(TextOf("Fair/RangeStand/Results/XP"), fmt::format("+{} XP", me->XPEarned()));
        const Ref<UIAvatarLoader> figure = board->Find("Figure")->GetComponent<UIAvatarLoader>();
        ASSERT_TRUE(figure->CurrentObject() && figure->CurrentObject()->IsActive()) << "no figure on the result";
        EXPECT_EQ(figure->selectedVariation, me->PrefabVariation()) << "not the player's character";
        Player player([&] { stage.Step(); });
        Picture(player, board->Position(), fmt::format("range_result_{}.png", me->PlayerName()));
    });
    room.ExpectAllWell();

    // The range closes and keeps the result up; START again takes it down for the new round.
    ASSERT_TRUE(room.Until([] { return !GameMode::IsValid(); }, 8.0f)) << "the range has not closed";
    room.Each([&] { EXPECT_TRUE(results()->IsActive()) << "the result went with the range"; });
    room.On(0, [] {
        const Ref<Object> start = Scenes::FindObject("Fair/RangeStand/Start");
        Player player;
        ASSERT_TRUE(player.WalkTo(start->Position() - start->Forward() * 1.0f - Vec3(0.0f, 1.2f, 0.0f), 0.4f));
        player.Face(start->Position());
        player.PullAt(Controller::Right, start->Find("trigger")->Position(), 1.5f);
    });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 5.0f)) << "START has not opened the range again";
    room.Each([&] { EXPECT_FALSE(results()->IsActive()) << "the last result stays up"; });
    room.ExpectAllWell();
}

// Two friends take the saloon's Shootout from the hub's station, one for each side, and play a round to its end with
// bots on both sides: over the board each reads whether his own side won, and they read opposite answers.
TEST(AShootoutsEnd, TellsEachPlayerOverTheBoardWhetherHisSideWon) {
    Room room(2);
    room.Boot();
    room.ExpectAllWell();
    playthrough::LaunchFromTheStation(room, playthrough::kShootoutStation, "saloon");
    ASSERT_FALSE(HasFailure());

    for (int client = 0; client < 2; ++client) {
        room.On(client, [client] {
            const std::string_view side = client == 0 ? "ReadyRed" : "ReadyBlue";
            Ref<ReadyUpTrigger> ring;
            const Vec3 me = AvatarPlayer::GetLocalAvatar()->Position();
            for (const Ref<ReadyUpTrigger>& each : Scenes::FindAll<ReadyUpTrigger>()) {
                if (each->IsTaken() || !each->GetObject().Name().starts_with(side)) continue;
                if (!ring || SqrDistance(each->Position(), me) < SqrDistance(ring->Position(), me)) ring = each;
            }
            ASSERT_TRUE(ring) << "no free ring of " << side;
            EXPECT_TRUE(Player().StandOn(
                ring->GetObject(), [] { return GameMode::Get()->IsAvatarReady(AvatarPlayer::GetLocalAvatar()); }, 3.0f))
                << "standing on " << ring->GetObject().Path() << " did not ready the player";
        });
    }
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    const auto shown = [](std::string_view name) {
        const Ref<Object> board = Scenes::Find<UIScoreBoardBase>()->GetObject().Find("Board");
        const Ref<Object> sign = board ? board->Find(name) : nullptr;
        return sign && sign->IsActive();
    };
    room.Each([&] { EXPECT_FALSE(shown("YouWin") || shown("YouLose")) << "an answer during the round"; });
    room.Run(5.0f);
    room.ExpectAllWell();

    room.Each([] { EXPECT_TRUE(Console::Run("default_round_timeout_secs 1")); });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 5.0f)) << "the round did not end";
    room.Until([&] { return shown("YouWin") || shown("YouLose"); }, 8.0f);
    const std::vector<bool> won = room.Each([&](Stage& stage) {
        EXPECT_NE(shown("YouWin"), shown("YouLose")) << "not one answer over the board";
        const Team winner = GameMode::RedTeamKills() > GameMode::BlueTeamKills() ? Team::Red : Team::Blue;
        const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar();
        EXPECT_EQ(shown("YouWin"), me->CurrentTeam() == winner)
            << "red " << GameMode::RedTeamKills() << " to blue " << GameMode::BlueTeamKills();
        Player player([&] { stage.Step(); });
        Picture(player, Scenes::Find<UIScoreBoardBase>()->Position(),
                fmt::format("saloon_end_{}.png", me->PlayerName()));
        return shown("YouWin");
    });
    EXPECT_NE(won[0], won[1]) << "both sides read the same answer";
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(WaveLevels, AWaveRoundsEnd,
                         testing::Values(WaveLevel{"Courthouse_Horde", "__UI_Events__/UI_TownEvent_courthouse_horde"},
                                         WaveLevel{"saloon_survival", "__UI_Events__/UI_TownEvent_saloon_survival"}),
                         [](const testing::TestParamInfo<WaveLevel>& info) { return std::string(info.param.level); });

}  // namespace
}  // namespace qh
