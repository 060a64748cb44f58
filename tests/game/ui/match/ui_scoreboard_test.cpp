/*
 * Checks the full-size scoreboards: Deathmatch, Shootout and Horde. Each hangs below the panel
 * fixture's mode and is shown by the mode's scoreboard event or by a direct Show, after which the
 * texts of its columns are compared line by line. Showing also sets the global
 * GameManager::InhibitPausing and subscribes the board to updates, and hiding has to undo both
 * exactly once. Entrants and kill totals are therefore set up before a board is shown, unless a
 * refill is what the test is after.
 */
#include "game/ui/match/ui_scoreboard.h"

#include "game/app/game_manager.h"
#include "game/core/game_utils.h"
#include "game/ui/panel_fixture.h"

namespace qh {
namespace {

using enum Team;

class AScoreboard : public APanelMatch {
protected:
    AScoreboard() {
        AddMatch(R"({"template": "UI/ScoresDeathmatch", "name": "Scores",
                     "UIScoreBoardDeathmatch": {"gameModeParent": "..", "numGamePlayers": 4}},
                    {"template": "UI/ScoresShootout", "name": "Teams", "UIScoreBoardShootout": {"gameModeParent": ".."}})");
        board = mode->GetObject().Find("Scores")->GetComponent<UIScoreBoardDeathmatch>();
        teams = mode->GetObject().Find("Teams")->GetComponent<UIScoreBoardShootout>();
    }
    // Reads one text of the Deathmatch board; the Shootout texts lie a level deeper, under
    // Board/Red and Board/Blue.
    std::string Column(std::string_view name) const { return Shown(board->GetObject(), fmt::format("Board/{}", name)); }
    void ShowEndRound(Ref<GameMode> of, bool show) {
        GameMode::OnShowScoreboardUI.Raise(of, ScoreboardType::EndRound, show);
    }

    Ref<UIScoreBoardDeathmatch> board;
    Ref<UIScoreBoardShootout> teams;
};

TEST_F(AScoreboard, ListsTheRankedPlayersWithDashesForEmptyRows) {
    SpawnMe(true);
    Enter("Bartholomew Quincy Featherstone", 1234, 9);  // 30 characters
    ShowEndRound(mode, true);
    // The long name keeps 17 characters and gets three dots, 20 in all. In the next column 1234 is
    // cut to its first three characters, not rounded or clamped.
    EXPECT_EQ(Column("Names"), "Bartholomew Quinc...\n> Me\n-\n-\n") << "the local player's row is marked";
    EXPECT_EQ(Column("Kills"), "123\n0\n-\n-\n") << "a player without kills or deaths comes after one with";
    EXPECT_EQ(Column("Deaths"), "9\n0\n-\n-\n");
    EXPECT_TRUE(board->IsVisible());
    EXPECT_TRUE(GameManager::InhibitPausing);
}

TEST_F(AScoreboard, ShowingTwiceSubscribesOnceAndAHiddenBoardLiftsNoOtherBlock) {
    // The Shootout board re-fills whether it is shown or not, so a subscription left behind would show.
    Entrant& rex = Enter("Rex", 1, 0, Red);
    const auto kills = [&] { return Shown(teams->GetObject(), "Board/Red/Kills"); };
    ShowEndRound(mode, true);
    // The event above has already shown this board, so this is the second showing in a row.
    teams->Show();
    rex.Count(2, 0);
    GameModeStats::OnUpdated.Raise(&rex);
    EXPECT_EQ(kills(), "2\n-\n-\n-\n");
    // A single hide has to end what two showings began. If one subscription were left, the update
    // below would turn the 2 into a 5.
    ShowEndRound(mode, false);
    EXPECT_FALSE(teams->IsVisible());
    EXPECT_FALSE(GameManager::InhibitPausing);
    rex.Count(5, 0);
    GameModeStats::OnUpdated.Raise(&rex);
    EXPECT_EQ(kills(), "2\n-\n-\n-\n") << "a hidden board is not refilled, however often it was shown";

    GameManager::InhibitPausing = true;  // another panel's block
    // Both boards are hidden already, so these calls must leave a block alone that neither of them
    // holds.
    board->Hide();
    teams->Hide();
    EXPECT_TRUE(GameManager::InhibitPausing);
}

TEST_F(AScoreboard, AnotherModesEventLeavesTheBoardAlone) {
    ShowEndRound(mode, true);
    const Ref<GameMode> other =
        stage.Add(R"({"name": "Other", "NetView": {}, "KillRace": {}})").GetComponent<GameMode>();
    // Two near misses: the right type from another mode, then the right mode with another type.
    // Neither may hide the board.
    ShowEndRound(other, false);
    GameMode::OnShowScoreboardUI.Raise(mode, ScoreboardType::InGame, false);
    EXPECT_TRUE(board->IsVisible());
}

TEST_F(AScoreboard, TheShootoutBoardListsEachSideAndItsTotal) {
    SpawnMe(true, Red);
    Enter("Rex", 3, 1, Red);
    Enter("Bo", 0, 2, Blue);
    // The totals come from the mode's data, not from adding up the rows: Blue's only row has 0
    // kills, yet its total reads 12.
    mode->data->redTeamKills = 3;
    mode->data->blueTeamKills = 12;
    teams->Show();
    const Object& root = teams->GetObject();
    EXPECT_EQ(Shown(root, "Board/Red/Names"), "Rex\n> Me\n-\n-\n");
    EXPECT_EQ(Shown(root, "Board/Red/Kills"), "3\n0\n-\n-\n");
    EXPECT_EQ(Shown(root, "Board/Blue/Names"), "Bo\n-\n-\n-\n") << "a bot is listed like a player";
    EXPECT_EQ(Shown(root, "Board/Red/Total"), "3");
    EXPECT_EQ(Shown(root, "Board/Blue/Total"), "12");
}

TEST_F(AScoreboard, CountsDownToTheNextRoundAfterTheRound) {
    Enter("Ann", 1, 0);
    mode->SyncServerState(GameMode::ServerState::RoundStarted);
    stage.Run(0.5f);
    mode->SyncServerState(GameMode::ServerState::RoundOver);
    EXPECT_TRUE(stage.RunUntil([&] { return board->IsVisible(); }, 4.0f)) << "shown 2.95 s after the round";
    stage.Step();
    EXPECT_EQ(Column("Time"), GameUtils::FormatTime(float(GameMode::WaitTimeRemaining())));
    // A marker written by hand shows whether the board touches the text: it survives a frame in
    // which the whole second stays the same.
    board->timeRemaining->SetText("x");
    stage.Step();
    EXPECT_EQ(Column("Time"), "x") << "rewritten only when the whole second changes";
    // No remaining time matches -1, so the next frame sees a changed second and writes the text
    // again.
    board->lastSeconds = -1;
    stage.Step();
    EXPECT_EQ(Column("Time"), GameUtils::FormatTime(float(GameMode::WaitTimeRemaining())));
}

TEST_F(APanelMatch, TheHordeBoardRanksByScoreAndSumsTheRowsShown) {
    AddMatch(R"({"template": "UI/ScoresHorde", "name": "Scores", "UIScoreBoardHorde": {"gameModeParent": ".."}})");
    SpawnMe(true);
    // The third number is the score. Ann leads by kills, 9 to 1, but Bo leads by score, 50 to 30,
    // so the two orders differ.
    Enter("Ann", 9, 0).Count(9, 0, 30);
    Enter("Bo", 1, 4).Count(1, 4, 50);
    GameMode::OnShowScoreboardUI.Raise(mode, ScoreboardType::EndRound, true);
    const Object& board = *mode->GetObject().Find("Scores/Board");
    EXPECT_EQ(Shown(board, "Names"), "Bo\nAnn\n> Me\n-\n") << "by score, not by kills";
    EXPECT_EQ(Shown(board, "Scores"), "50\n30\n0\n-\n");
    // 50 + 30 + 0 from the three filled rows; the dash adds nothing.
    EXPECT_EQ(Shown(board, "TeamScore"), "80");
    EXPECT_EQ(Shown(board, "Waves"), "0") << "no wave without a wave mode";
    EXPECT_EQ(Shown(board, "Heading"), "OVERRUN") << "the last wave did not fall";
}

}  // namespace
}  // namespace qh
