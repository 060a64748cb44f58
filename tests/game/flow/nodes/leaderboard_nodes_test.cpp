/*
 * Checks the leaderboard nodes from the database through the platform to the text on a board. The
 * fixture stores three users with scores, logs in, and only then makes them friends of the local
 * user, whose id is not known earlier. Each Fill builds a new board and runs the given node
 * followed by one that sets "done", so Done tells whether the node completed. Row, Column and
 * Separated read the newest board, while scores, profile and log last for the whole test.
 */
#include "engine/base/system/files.h"
#include "engine/graph/blackboard.h"
#include "engine/net/backend.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/flow/action_flow.h"
#include "game/platform/platform.h"
#include "server/online/database.h"
#include "support/stage.h"

namespace qh {
namespace {

// This is plain JSON and not a format string, so the list holds one empty pool. With automatic
// joining off, the platform logs in without entering a room.
constexpr char kPlatformAlone[] = R"({"Platform": {"autoJoinNetworkRooms": false, "matchmakingPools": [{}]}})";

/// A board of rows of text, and a flow of one node that fills them; the node's "scoreBoard" or "leaderboardRows" is
/// written in place of ROWS.
class LeaderboardNodes : public testing::Test {
protected:
    LeaderboardNodes() {
        // Three friends of this installation's user whom the server has seen, with their experience.
        server::Database database(Files::DataDir() / "server" / "online.db");
        // The tables may or may not exist by now, and IF NOT EXISTS makes the seeding work either
        // way.
        database.Run("CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, seen INTEGER NOT NULL)");
        database.Run(
            "CREATE TABLE IF NOT EXISTS scores (board TEXT, user INTEGER, score INTEGER, PRIMARY KEY (board, user))");
        database.Run(
            "CREATE TABLE IF NOT EXISTS friends (user INTEGER NOT NULL, other INTEGER NOT NULL, PRIMARY KEY (user, "
            "other))");
        // These are plain inserts on primary keys, so the seeding relies on a database that does
        // not yet hold these users.
        for (const auto& [user, score] : {std::pair{901, 3000}, {902, 2000}, {903, 1000}}) {
            database.Run("INSERT INTO users VALUES (?, 1)", {int64_t(user)});
            database.Run("INSERT INTO scores VALUES ('zqv_xp', ?, ?)", {int64_t(user), int64_t(score)});
        }
        stage.Add(kPlatformAlone);
        // Backend::User is read below, so the login has to be complete first.
        EXPECT_TRUE(stage.RunUntil(Platform::IsLoggedIn));
        const int64_t me = int64_t(Backend::User());
        for (const int64_t user : {901, 902, 903}) {
            // Numbered parameters let two values fill both rows: for user 901 these are (me, 901)
            // and (901, me), so the friendship holds in both directions.
            database.Run("INSERT INTO friends VALUES (?1, ?2), (?2, ?1)", {me, user});
        }
    }

    /// The player's own profile, which also puts the player on the leaderboards.
    Ref<PlayerProfile> AddProfile() {
        stage.Add(R"({"NetView": {}, "GameManager": {}})");
        // The profile is asked for only after the new GameManager has had a frame. Tests that skip
        // this method run without a profile.
        stage.Step();
        return GameManager::UserProfile();
    }

    /// Runs the node on a board of `rows` rows until it completes, or for as long as `secs` when it never does.
    ActionFlow& Fill(int rows, std::string node, float secs = 3.0f) {
        // Rows of a MultiLeaderboard are written without a separator reference, the other nodes'
        // rows with one.
        const bool multi = node.find("MultiLeaderboard") != std::string::npos;
        std::string rowObjects;
        std::string rowRefs;
        for (int i = 0; i < rows; ++i) {
            // Texts start empty and separators inactive, so an empty text means that the node
            // never wrote to the row, and an active separator that the node switched it on.
            rowObjects += fmt::format(R"({}{{"name": "row{}", "children": [{{"name": "place", "TextMesh": {{}}}},
                {{"name": "name", "TextMesh": {{}}}}, {{"name": "score", "TextMesh": {{}}}},
                {{"name": "separator", "active": false}}]}})",
                                      i ? "," : "", i);
            rowRefs +=
                fmt::format(R"({0}{{"place": "row{1}/place", "name": "row{1}/name", "score": "row{1}/score"{2}}})",
                            i ? "," : "", i, multi ? "" : fmt::format(R"(, "separator": "row{}/separator")", i));
        }
        // Only the first ROWS is replaced, and a node without it, such as SaveScore, is left
        // alone. The string is taken by value because it is edited here.
        if (const size_t at = node.find("ROWS"); at != std::string::npos) node.replace(at, 4, rowRefs);
        // The node goes in as an argument, so the braces in its JSON are not read as fmt fields.
        // The running number gives each board a name of its own, as earlier boards are not
        // removed.
        board = &stage.Add(fmt::format(R"({{"name": "Board{}", "children": [{}],
            "Blackboard": {{"variables": {{"bool": {{"done": false}}, "Leaderboard": {{"board": "none", "other": "none"}}}}}},
            "ActionFlow": {{"nodes": [{}, {{"SetVar<bool>": {{"variable": "$done", "variableValue": true}}}}]}}}})",
                                       ++boards, rowObjects, node));
        ActionFlow& flow = *board->GetComponent<ActionFlow>();
        flow.StartActions();
        // The result is dropped because running out of time is a valid outcome, which the tests
        // check through Done.
        stage.RunUntil([&] { return Done(); }, secs);
        return flow;
    }
    bool Done() const { return board->GetComponent<Blackboard>()->GetValue<bool>("done"); }
    std::string Row(int row, std::string_view part) const {
        return board->Find(fmt::format("row{}/{}", row, part))->GetComponent<TextMesh>()->Text();
    }
    std::vector<std::string> Column(int rows, std::string_view part) const {
        std::vector<std::string> texts;
        for (int i = 0; i < rows; ++i) texts.push_back(Row(i, part));
        return texts;
    }
    bool Separated(int row) const { return board->Find(fmt::format("row{}/separator", row))->IsActiveSelf(); }

    Stage stage;
    Ref<Object> board;
    int boards = 0;
};

using testing::ElementsAre;

TEST_F(LeaderboardNodes, FillTheirRowsFromTheTopAndBlankTheRest) {
    Fill(5, R"({"FillScores": {"leaderboard": "zqv_xp", "numScores": 10, "scoreBoard": [ROWS]}})");
    ASSERT_TRUE(Done());
    // Ten scores are requested but only three exist, so the last two of the five rows are blanked
    // with a dash.
    EXPECT_THAT(Column(5, "place"), ElementsAre("1", "2", "3", "-", "-"));
    EXPECT_THAT(Column(5, "score"), ElementsAre("3,000", "2,000", "1,000", "-", "-"));
    EXPECT_FALSE(Separated(3));

    Fill(1, R"({"FillScores": {"leaderboard": "zqv_shootout_kills", "scoreBoard": [ROWS]}})");
    EXPECT_EQ(Row(0, "score"), "0") << "a board of one row shows a nought for an empty leaderboard";
    // The same empty leaderboard on two rows gives dashes, so the nought belongs to the board of
    // one row.
    Fill(2, R"({"FillScores": {"leaderboard": "zqv_shootout_kills", "scoreBoard": [ROWS]}})");
    EXPECT_THAT(Column(2, "score"), ElementsAre("-", "-"));

    Fill(3, R"({"FillScoresFiltered": {"leaderboard": "zqv_xp", "filter": "Unknown", "startAt": "Unknown",
        "scoreBoard": [ROWS]}})");
    EXPECT_THAT(Column(3, "place"), ElementsAre("1", "2", "3"))
        << "a stored filter and start the platform does not name still load, and give the top to a viewer unranked";
}

TEST_F(LeaderboardNodes, CompleteInTheRunThatARefusedQueryIsAnsweredAndFailWithoutALeaderboardToAsk) {
    // The first board's query is still out when the second asks, so the second is refused while it starts.
    Fill(2, R"({"FillScores": {"leaderboard": "zqv_xp", "waitUntilDone": false, "scoreBoard": []}},
               {"FillScores": {"leaderboard": "zqv_xp", "scoreBoard": [ROWS]}})");
    ASSERT_TRUE(Done()) << "a refusal is not waited for";
    EXPECT_TRUE(stage.log.Contains("[ActionFlowData.FillScores] failed!"));
    // Empty strings, not dashes: the rows were not even blanked.
    EXPECT_THAT(Column(2, "place"), ElementsAre("", "")) << "a failed query leaves the board as it was";

    Fill(1, R"({"FillScores": {"scoreBoard": [ROWS]}})", 0.5f);
    EXPECT_FALSE(Done());
    // Half a second covers many frames, and more than one message shows that the node keeps trying
    // instead of stopping its flow.
    EXPECT_GT(stage.log.Count("[FillScores] Error getting leaderboard (none) scores: no leaderboard is named"), 1)
        << "it fails on every pass";
    EXPECT_FALSE(Platform::GetScoreRangeInProgress()) << "nothing was asked";
}

TEST_F(LeaderboardNodes, PutThePlayersNeighboursBelowTheTopAndASeparatorBetween) {
    const Ref<PlayerProfile> profile = AddProfile();
    ASSERT_TRUE(profile);
    // The short limit matters: the node has to complete from the profile alone, while the save to
    // the server is awaited separately below.
    Fill(1, R"({"SaveScore": {"leaderboard": "zqv_xp", "score": 1500}})", 0.1f);
    EXPECT_TRUE(Done()) << "the save completes once the profile has the score";
    EXPECT_EQ(profile->GetHighscoreForLeaderboard(Leaderboard::zqv_xp), 1500);
    Fill(1, R"({"IncrementScore": {"leaderboard": "zqv_xp", "increment": 100}})", 0.1f);
    EXPECT_TRUE(Done());
    EXPECT_EQ(profile->GetHighscoreForLeaderboard(Leaderboard::zqv_xp), 1600);
    // The comma operator calls Update on each poll and then tests only the save, so the wait
    // cannot end before Update has run at least once.
    ASSERT_TRUE(stage.RunUntil([&] { return profile->Update(0, false), !Platform::SaveScoreInProgress(); }));
    stage.Run(1.0f);

    // The viewer's 1600 falls between 2000 and 1000, which makes four ranked players. With a
    // profile present, they appear again below the top three.
    Fill(10, R"({"AutoFillScores": {"leaderboard": "zqv_xp", "numScores": 10, "scoreBoard": [ROWS]}})");
    ASSERT_TRUE(Done());
    // Four players round the viewer end the block at row 7; the top three fill the rows above it.
    EXPECT_THAT(Column(10, "place"), ElementsAre("1", "2", "3", "1", "2", "3", "4", "-", "-", "-"));
    // Row 2 is the last of the top block, so its separator divides rows 2 and 3.
    EXPECT_TRUE(Separated(2));
}

TEST_F(LeaderboardNodes, ShowTheSelectedLeaderboardOnceItsRowsCoverTheBoard) {
    // Two sets of five rows, starting at 0 and 5, exactly cover a board of ten.
    const std::string both = R"({"MultiLeaderboard": {"selectedLeaderboard": "$board", "leaderboardRows": [ROWS],
        "datasets": [{"numScores": 5, "startIndex": 0, "filter": "None", "startAt": "Top", "leaderboard": "zqv_xp"},
                     {"numScores": 5, "startIndex": 5, "filter": "None", "startAt": "Top", "leaderboard": "zqv_xp"}]}})";
    ActionFlow& flow = Fill(10, both, 2.0f);
    EXPECT_FALSE(Done()) << "it runs for as long as its flow";
    EXPECT_EQ(Row(0, "name"), "") << "nothing is selected";
    // Selecting the leaderboard afterwards is enough: the node is still running and picks up the
    // changed variable.
    flow.GetBlackboard()->SetValue("board", Leaderboard::zqv_xp);
    stage.Run(0.5f);
    EXPECT_THAT(Column(10, "place"), ElementsAre("1", "2", "3", "3", "4", "1", "2", "3", "3", "4"));
    // This node writes scores without the thousands comma that FillScores uses.
    EXPECT_THAT(Column(4, "score"), ElementsAre("3000", "2000", "1000", "0"));

    const std::string half = R"({"MultiLeaderboard": {"selectedLeaderboard": "$board", "leaderboardRows": [ROWS],
        "datasets": [{"numScores": 5, "startIndex": 0, "filter": "None", "startAt": "Top", "leaderboard": "zqv_xp"}]}})";
    // One set supplies five rows for a board of ten. Even after selection nothing is written, not
    // even the rows that have data.
    ActionFlow& short_ = Fill(10, half, 1.0f);
    short_.GetBlackboard()->SetValue("board", Leaderboard::zqv_xp);
    stage.Run(0.5f);
    EXPECT_TRUE(stage.log.Contains("coallesceRowData: expected range from 0 to 10, not 0 to 4"));
    EXPECT_EQ(Row(0, "name"), "");
}

TEST_F(LeaderboardNodes, SaveNothingWithoutAProfileAndSetALeaderboardOnlyIntoAVariable) {
    // No AddProfile call comes before this, so there is no profile to save into and the node never
    // completes.
    Fill(1, R"({"SaveScore": {"leaderboard": "zqv_xp", "score": 5}})", 0.5f);
    EXPECT_FALSE(Done());
    EXPECT_TRUE(stage.log.Contains("[SaveScore] Error saving leaderboard (zqv_xp) score : no profile"));
    // A bare "$" names no variable, so the node has nowhere to write. With "$other" it completes
    // and changes the value from none.
    Fill(1, R"({"SetLeaderboard": {"variable": "$", "variableValue": "zqv_xp"}})", 0.5f);
    EXPECT_FALSE(Done());
    Fill(1, R"({"SetLeaderboard": {"variable": "$other", "variableValue": "zqv_xp"}})", 0.5f);
    EXPECT_TRUE(Done());
    EXPECT_EQ(board->GetComponent<Blackboard>()->GetValue<Leaderboard>("other"), Leaderboard::zqv_xp);
}

}  // namespace
}  // namespace qh
