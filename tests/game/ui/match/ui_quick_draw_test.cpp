/*
 * Sets up the QuickDraw boards under a match and feeds them players whose stats are written
 * directly, so that no duel has to be played. The standings board sorts the players into numbered
 * rows and clears the rest, the banners turn a pair of players and two flags into words, and the
 * results board turns a score into coins. Placing the standings board also involves the spawn
 * manager, because the board follows the local player's spawn point.
 */
#include "game/ui/match/ui_quick_draw.h"

#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/ui/match/ui_scoreboard_in_world.h"
#include "game/ui/panel_fixture.h"

namespace qh {
namespace {

/// The QuickDraw boards under a match, and players of names and counts of their own.
class QuickDrawBoards : public APanelMatch {
protected:
    // The camera has to be in the scene before the match is added, since a banner attaches to it.
    QuickDrawBoards() {
        stage.Add(R"({"template": "Player/DefaultPlayerCamera"})");  // which the duelist's banner hangs from
        AddMatch(R"({"template": "UI/QuickDrawPanels", "name": "Duel"})");
        // Boards may still be inactive at this point, so the search includes inactive objects.
        standings = Scenes::Find<UIQuickDrawScoreBoard>(Inactive::Include);
        outcome = Scenes::Find<UIQuickDrawOutcome>(Inactive::Include);
        result = Scenes::Find<UIQuickDrawWinLose>(Inactive::Include);
    }
    // Writes name and stats straight into the spawned fighter. Boards do not pick this up by
    // themselves here: a test calls UpdateScoreboard or ShowResults afterwards. One life is the
    // default, so a player is out when a test asks for zero.
    Ref<NamedFighter> Player(std::string name, int score, int kills, int lives = 1) {
        const Ref<NamedFighter> player = SpawnMe(true);
        player->name = std::move(name);
        const auto stats = player->GetProps<GameModeStats>();
        stats->SetScore(score);
        stats->SetKills(kills);
        stats->SetLivesRemaining(lives);
        return player;
    }
    // Row objects are numbered from 1, while playerInfo on the board starts at 0: Row5 belongs to
    // playerInfo[4].
    std::string Row(int row, std::string_view part) const {
        return Shown(standings->GetObject(), fmt::format("Board/Row{}/{}", row, part));
    }
    bool Out(int row) const { return standings->GetObject().Find(fmt::format("Board/Row{}/Out", row))->IsActiveSelf(); }

    Ref<UIQuickDrawScoreBoard> standings;
    Ref<UIQuickDrawOutcome> outcome;
    Ref<UIQuickDrawWinLose> result;
};

TEST_F(QuickDrawBoards, RankByScoreThenKillsThenNameAndClearTheRowsLeft) {
    // Two ties in one list: Al and Cy share score 5 and are split by kills, 2 against 1; Bo and Ed
    // share score and kills and are split by name. Ed is entered before Bo so that entry order
    // cannot give the right answer.
    Player("Cy", 5, 1);
    Player("Al", 5, 2);
    Player("Ed", 3, 0);
    Player("Bo", 3, 0);
    standings->UpdateScoreboard();
    const std::vector<std::string> names{Row(1, "Name"), Row(2, "Name"), Row(3, "Name"), Row(4, "Name")};
    EXPECT_EQ(names, (std::vector<std::string>{"Al", "Cy", "Bo", "Ed"}));
    EXPECT_EQ(Row(1, "Rank"), "1");
    EXPECT_EQ(Row(2, "Kills"), "1");
    EXPECT_EQ(Row(2, "Score"), "5");
    EXPECT_EQ(Row(5, "Rank"), "-");
    EXPECT_EQ(Row(5, "Name"), "");
    // Clearing a row resets its view id as well as its texts, so the row no longer refers to a
    // player.
    EXPECT_EQ(standings->playerInfo[4].viewID, -1);
    EXPECT_FALSE(Out(1)) << "before the round everyone shows counts";
}

TEST_F(QuickDrawBoards, DuringTheRoundAPlayerWithoutLivesIsOutAndALongNameIsCut) {
    // Lives matter to the board once the round has started. The state is set and the stage run
    // briefly, and the assertion stops the test if the round did not begin.
    mode->SetServerState(GameMode::ServerState::RoundStarted);
    stage.Run(0.1f);
    ASSERT_TRUE(GameMode::RoundStarted());
    Player("Wyatt Earp the Younger", 9, 3, 2);
    Player("Doc", 1, 0, 0);
    standings->UpdateScoreboard();
    // The name has 22 characters; the board keeps the first 11, the space after "Earp" included,
    // and adds three dots, 14 in all.
    EXPECT_EQ(Row(1, "Name"), "Wyatt Earp ...");
    EXPECT_FALSE(Out(1));
    EXPECT_TRUE(Out(2));
    // The out mark replaces the counts, so the kills of that row are hidden.
    EXPECT_FALSE(standings->GetObject().Find("Board/Row2/Kills")->IsActiveSelf());
}

TEST_F(QuickDrawBoards, AStandingsBoardStandsBesideTheSpawnPointUnlessItHasAnAnchor) {
    // Turned by 90 degrees as well as moved, so the board's offset must be rotated with the point
    // and not merely added to its position.
    Object& point = stage.Add(R"({"name": "Place", "position": [10, 0, 0], "rotation": [0, 90, 0], "SpawnPoint": {},
        "children": [{"name": "Anchor", "UIScoreboardAnchor": {}}]})");
    stage.Add(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {}})");
    stage.Step();
    Object& anchor = *point.Find("Anchor");
    // As a child of the point the anchor would otherwise stand at (10, 0, 0) in the world and
    // count as a real one.
    anchor.SetPosition(kZero);  // an anchor at the world's origin stands for none
    mode->currentType = GameModeType::QuickDraw;
    const Ref<NamedFighter> me = SpawnMe(false);
    ASSERT_TRUE(me->IsLocalPlayer());
    // Spawns by index into the manager's list, which ties the player to this point. The board
    // derives its place from that when the spawn event is raised.
    me->SpawnAt(SpawnManager::AllPoints().IndexOf(point.GetComponent<SpawnPoint>()), false);
    AvatarBase::OnLocalPlayerSpawned.Raise(me, kZero, kForward);
    EXPECT_LT(Distance(standings->Position(), point.TransformPoint(standings->defaultOffset)), 1e-3f);

    // Now a usable anchor: its world position wins over the offset. The respawn event makes the
    // board place itself again.
    anchor.SetPosition({12, 2, 3});
    AvatarBase::OnLocalPlayerRespawned.Raise(me, kZero, kForward);
    EXPECT_LT(Distance(standings->Position(), Vec3(12, 2, 3)), 1e-3f);
}

TEST_F(QuickDrawBoards, TheBannersNameThePairAndTheOutcome) {
    const Ref<NamedFighter> one = Player("Kid", 0, 0);
    outcome->ShowVersus(one, nullptr);
    EXPECT_EQ(Shown(outcome->GetObject(), "Banner/Left"), "Kid");
    EXPECT_EQ(Shown(outcome->GetObject(), "Banner/Middle"), "VS");
    EXPECT_EQ(Shown(outcome->GetObject(), "Banner/Right"), "PLAYER 2");
    EXPECT_TRUE(outcome->GetObject().Find("Banner")->IsActiveSelf());

    outcome->ShowOutcome(one, nullptr, false, true);
    EXPECT_EQ(Shown(outcome->GetObject(), "Banner/Middle"), "ELIMINATED");
    EXPECT_EQ(Shown(outcome->GetObject(), "Banner/Right"), "LOSER");
    // The label is drawn from several, so the test repeats and accepts any of the set. It does not
    // demand that different ones turn up.
    for (int i = 0; i < 6; ++i) {
        // The third argument marks a tie and the fourth an elimination; with both false the label
        // comes from the kill list.
        outcome->ShowOutcome(one, one, true, false);
        const std::string tie = Shown(outcome->GetObject(), "Banner/Middle");
        EXPECT_TRUE(tie == "DOUBLE DEATH" || tie == "DOUBLE KILL") << tie;
        outcome->ShowOutcome(one, one, false, false);
        const std::string kill = Shown(outcome->GetObject(), "Banner/Middle");
        EXPECT_TRUE(kill == "KILLED" || kill == "DEFEATED" || kill == "FRAGGED" || kill == "OWNED") << kill;
    }
    // A single entry makes the draw certain.
    outcome->killOutcomeLabels = {"erledigt, für immer"};  // a label without a translation shows as it stands
    outcome->ShowOutcome(one, one, false, false);
    EXPECT_EQ(Shown(outcome->GetObject(), "Banner/Middle"), "ERLEDIGT, FÜR IMMER") << "accented letters are raised too";

    // Three lives left has no banner: the call logs that and leaves all four hidden.
    result->ShowDefeated(3);
    EXPECT_TRUE(stage.log.Contains("[UIQuickDrawWinLose] Lives left of 3 Not supported!"));
    for (const std::string_view banner : {"Won", "Out", "TwoLeft", "OneLeft"}) {
        EXPECT_FALSE(result->GetObject().Find(banner)->IsActiveSelf()) << banner;
    }
    result->ShowDefeated(1);
    EXPECT_TRUE(result->GetObject().Find("OneLeft")->IsActiveSelf());
}

TEST_F(QuickDrawBoards, TheResultsGiveATenthOfTheScoreInCoinsRoundedUp) {
    // The entries leave out some of their fields on purpose: a row may lack a text, and the rest
    // must still be filled.
    Object& board = stage.Add(R"({"UIQuickDrawEndMatch": {"playerInfo": [
        {"coins": "Coins1", "score": "Score1"}, {"coins": "Coins2", "ranking": "Rank2"}]},
      "children": [{"name": "Coins1", "TextMesh": {}}, {"name": "Score1", "TextMesh": {}},
                   {"name": "Coins2", "TextMesh": {}}, {"name": "Rank2", "TextMesh": {}}]})");
    Player("Belle", 37, 2);
    board.GetComponent<UIQuickDrawEndMatch>()->ShowResults();
    // 37 / 10 is 3.7, rounded up to 4.
    EXPECT_EQ(Shown(board, "Coins1"), "4");
    EXPECT_EQ(Shown(board, "Score1"), "37");
    // One player for two rows, so the second is cleared: a dash for the rank and no coins.
    EXPECT_EQ(Shown(board, "Rank2"), "-");
    EXPECT_EQ(Shown(board, "Coins2"), "");
}

}  // namespace
}  // namespace qh
