/*
 * Plays nodes that fill score boards or branch on the outcome of a match, and reads back texts,
 * stands and blackboard variables. The fixture puts a blue local player and two red bots into a
 * KillRace set to Shootout. A test sets scores on the mode's data or the avatars and calls Play(),
 * which adds a new board with a flow for the node and runs it. Text(), Column(), Shows() and Var()
 * look at the latest Play(), so they need one first. The ranking test uses three clients instead,
 * because rankings are drawn from the players' network properties.
 */
#include "engine/graph/blackboard.h"
#include "engine/render/text/text_mesh.h"
#include "game/flow/action_flow.h"
#include "game/match/match_fixture.h"
#include "game/ui/menus/ui_avatar_loader.h"
#include "support/room.h"

namespace qh {
namespace {

using testing::ElementsAre;

/// The figure that a display stand shows while it shows someone.
struct StandFigure : Component {};

/// A board of text objects named Board/<part><slot> ("Name0", "Kills1"), each slot with a display stand.
std::string Board(int slots) {
    std::string children = R"({"name": "Pools", "ScenePool": {"isNetworkScenePool": false,
        "objectCaches": [{"template": "@StandFigure", "cacheSize": 4}]}})";
    for (int i = 0; i < slots; ++i) {
        for (const char* part : {"Name", "Kills", "Deaths", "XP", "Headshots"}) {
            children += fmt::format(R"(, {{"name": "{}{}", "TextMesh": {{}}}})", part, i);
        }
        children += fmt::format(R"(, {{"name": "Stand{}", "UIAvatarLoader": {{"scenePool": "../Pools",
            "charPrefabs": [{{"character": "Outlaw_01", "prefab": "@StandFigure"}}]}}}})",
                                i);
    }
    for (const char* text : {"Outcome", "RedKills", "BlueKills", "Winner", "RedScore", "BlueScore", "Timer"}) {
        children += fmt::format(R"(, {{"name": "{}", "TextMesh": {{}}}})", text);
    }
    return fmt::format(R"({{"name": "Board", "children": [{}, {{"name": "Win"}}, {{"name": "Lose"}}]}})", children);
}

/// The slots of a board for the node's playerInfo.
std::string Slots(int slots, bool headshots = false) {
    std::string json;
    for (int i = 0; i < slots; ++i) {
        // The headshots entry brings its own trailing comma, so leaving it out gives an empty
        // argument {2} and the JSON stays valid. Names with $ bind to blackboard variables that
        // Play() declares.
        json +=
            fmt::format(R"({0}{{"avatarLoader": "/Board/Stand{1}", "playerName": "/Board/Name{1}",
            "kills": "/Board/Kills{1}", "deaths": "/Board/Deaths{1}", "xpEarned": "/Board/XP{1}",
            {2}"tauntAnim": "$taunt{1}", "shameAnim": "$shame{1}"}})",
                        i ? ", " : "", i, headshots ? fmt::format(R"("headshots": "/Board/Headshots{}", )", i) : "");
    }
    return json;
}

/// A Shootout of one client, master of an offline room: a blue player and two red bots, and a board of four places.
class RoundStats : public testing::Test {
protected:
    RoundStats() {
        Types::Register<StandFigure>();
        stage.DefineTemplate("StandFigure", R"({"StandFigure": {}})");
        DefineMatch(stage);
        Network::Client().SetNickname("Jebediah Stone");
        JoinOfflineRoom(stage);
        mode = &stage.Add<KillRace>(kKillRace);
        mode->currentType = GameModeType::Shootout;
        mode->ActivateGameMode();
        stage.Run(0.6f);
        // Only the bots get an object name. The player's name on the boards is the nickname set
        // above.
        local = Join("Fighter", "", Team::Blue);
        bots = {Join("FighterBot", "Belle Star", Team::Red), Join("FighterBot", "Calamity Jane", Team::Red)};
        stage.Step();
    }

    Ref<AvatarBase> Join(std::string_view kind, std::string_view name, Team team) {
        const Ref<Object> object = Network::Instantiate(kind, kZero, kIdentity);
        if (!name.empty()) object->SetName(std::string(name));
        stage.Step();
        const Ref<AvatarBase> avatar = object->GetComponent<AvatarBase>();
        mode->SetAvatarReady(avatar->ViewID(), true, team, true);
        return avatar;
    }

    /// Runs one node with the board, in a flow whose blackboard holds what the slots bind.
    void Play(std::string_view node) {
        // The first entry is there to be cut off again: each later one starts with a comma and a
        // space, and the substr below skips past the first such pair, which leaves taunt0, shame0
        // and so on for the text table. The variable "shown" itself is declared among the ints.
        std::string vars = R"("shown": -1)";
        for (int i = 0; i < 4; ++i) vars += fmt::format(R"(, "taunt{0}": "", "shame{0}": "")", i);
        // Each call adds a board and a blackboard of its own, so nothing that an earlier node
        // wrote can be mistaken for this one's work. "shown" starts at -1, which no count of
        // players gives.
        Object& board = stage.Add(fmt::format(R"({{"name": "Root", "children": [{}, {{"name": "Script",
            "ActionFlow": {{"nodes": [{}]}}, "Blackboard": {{"variables": {{"int": {{"shown": -1}},
            "text": {{{}}}}}}}}}]}})",
                                              Board(4), node, vars.substr(vars.find(',') + 2)));
        root = &board;
        flow = board.GetComponentInChildren<ActionFlow>();
        flow->StartActions();
        stage.Step(2);
    }
    std::string Text(std::string_view name) {
        return root->Find("Board/" + std::string(name))->GetComponent<TextMesh>()->Text();
    }
    std::vector<std::string> Column(std::string_view part) {
        std::vector<std::string> column;
        for (int i = 0; i < 4; ++i) column.push_back(Text(fmt::format("{}{}", part, i)));
        return column;
    }
    bool Shows(int slot) {
        return root->Find(fmt::format("Board/Stand{}", slot))->GetComponent<UIAvatarLoader>()->CurrentObject() !=
               nullptr;
    }
    template <class T>
    T Var(std::string_view name) {
        return flow->GetBlackboard()->GetValue<T>(name);
    }

    Stage stage;
    Ref<KillRace> mode;
    Ref<AvatarBase> local;
    std::vector<Ref<AvatarBase>> bots;
    Ref<Object> root;
    Ref<ActionFlow> flow;
};

TEST_F(RoundStats, TheShootoutBoardPadsALoneTeamAndShowsBotsAsPlayers) {
    // The killer comes first and the victim second: Belle Star gets the kill and 10 XP, the local
    // player the death.
    mode->RegisterKill(bots[0], local, WeaponType::Hellfire, 1.0f);
    // Set after the kill, so the 3:3 tie holds whatever RegisterKill() added to the team totals.
    mode->data->redTeamKills = 3;
    mode->data->blueTeamKills = 3;
    local->SetXPEarned(40);
    Play(fmt::format(R"({{"ShowShootoutStats": {{"outcomeText": "/Board/Outcome", "redTeamKillsText": "/Board/RedKills",
        "blueTeamKillsText": "/Board/BlueKills", "numPlayersToShow": "$shown", "playerInfo": [{}]}}}})",
                     Slots(4)));
    // Blue comes first and is padded to two places, which leaves slot 1 empty. The names of 14 and
    // 13 characters are cut to 10 and three dots, while "Belle Star" with its 10 stays whole.
    EXPECT_THAT(Column("Name"), ElementsAre("Jebediah S...", "", "Belle Star", "Calamity J..."));
    EXPECT_THAT(Column("Kills"), ElementsAre("0", "", "1", "0"));
    EXPECT_THAT(Column("Deaths"), ElementsAre("1", "", "0", "0"));
    EXPECT_THAT(Column("XP"), ElementsAre("+40 XP", "", "+10 XP", "+0 XP"));
    EXPECT_TRUE(Shows(0) && !Shows(1) && Shows(2) && Shows(3));
    EXPECT_EQ(Var<int>("shown"), 4) << "the empty place counts";
    // Slot 2 holds the first red player and gets 01, slot 3 the second and gets 02, so the number
    // does not follow the slot.
    EXPECT_EQ(Var<std::string>("taunt2"), "taunt01");
    EXPECT_EQ(Var<std::string>("shame3"), "shame02");
    EXPECT_EQ(Var<std::string>("taunt1"), "") << "an empty place plays nothing";
    EXPECT_EQ(Text("Outcome"), "GOOD GUYS WIN!") << "a tie goes to the blue team";
    EXPECT_EQ(Text("RedKills"), "3");
    EXPECT_TRUE(
        stage.log.Contains("******  1 player(s) in AvatarPlayer.blueTeam, 2 player(s) in AvatarPlayer.redTeam, Num "
                           "Players = 4, Num Padded "
                           "Players = 1"));

    mode->data->redTeamKills = 4;
    Play(fmt::format(R"({{"ShowShootoutStats": {{"outcomeText": "/Board/Outcome", "padEmptyPlayerSlots": false,
        "numPlayersToShow": "$", "playerInfo": [{}]}}}})",
                     Slots(4)));
    // Without padding the bots move up behind the lone blue player, and the free place is the
    // last.
    EXPECT_THAT(Column("Name"), ElementsAre("Jebediah S...", "Belle Star", "Calamity J...", ""));
    EXPECT_FALSE(Shows(3));
    EXPECT_EQ(Var<int>("shown"), -1) << "bound to no variable, the count goes nowhere";
    EXPECT_EQ(Text("Outcome"), "BAD GUYS WIN!");

    mode->currentType = GameModeType::Deathmatch;
    Play(R"({"ShowShootoutStats": {"outcomeText": "/Board/Outcome"}})");
    EXPECT_EQ(Text("Outcome"), "") << "the summary is the Shootout's";
}

TEST_F(RoundStats, TheWaveBoardsListThePlayersAndClearTheRest) {
    for (const char* node : {"ShowHordeStats", "ShowSurvivalStats"}) {
        Play(fmt::format(R"({{"{}": {{"numPlayersToShow": "$shown", "playerInfo": [{}]}}}})", node, Slots(4, true)));
        EXPECT_THAT(Column("Name"), ElementsAre("Jebediah S...", "", "", "")) << node << ": players, not bots";
        // Kills and headshots stay blank even in the player's row, while deaths shows 0, so a
        // blank in these columns does not mean an empty slot.
        EXPECT_THAT(Column("Kills"), ElementsAre("", "", "", "")) << node;
        EXPECT_THAT(Column("Headshots"), ElementsAre("", "", "", "")) << node;
        EXPECT_THAT(Column("Deaths"), ElementsAre("0", "", "", "")) << node;
        EXPECT_EQ(Var<int>("shown"), 1);
        EXPECT_TRUE(stage.log.Contains(fmt::format("[{}] Collecting stats for player(s) Time = ", node)));
    }
}

TEST_F(RoundStats, TheRoundSummaryNamesTheWinnerAndTellsTheLocalPlayer) {
    constexpr std::string_view kSummary = R"({"SetEndRoundStats": {"youWinObject": "/Board/Win",
        "youLoseObject": "/Board/Lose", "winningTeamNameText": "/Board/Winner", "redTeamScoreText": "/Board/RedScore",
        "blueTeamScoreText": "/Board/BlueScore", "blueTeamName": "Lawmen"}})";
    struct Case {
        int red, blue;
        const char* winner;
        bool won;
    };
    // The local player is blue, so the 2:2 tie, which goes to blue, is a win for them. The node is
    // given a name for blue alone, and red appears as "Red Team".
    for (const Case& c : {Case{2, 2, "Lawmen", true}, Case{5, 2, "Red Team", false}, Case{1, 4, "Lawmen", true}}) {
        mode->data->redTeamKills = c.red;
        mode->data->blueTeamKills = c.blue;
        Play(kSummary);
        EXPECT_EQ(Text("Winner"), c.winner) << c.red << ":" << c.blue;
        EXPECT_EQ(root->Find("Board/Win")->IsActiveSelf(), c.won) << c.red << ":" << c.blue;
        // Both objects are active on a new board, so the node has to switch one of them off each
        // time.
        EXPECT_EQ(root->Find("Board/Lose")->IsActiveSelf(), !c.won) << c.red << ":" << c.blue;
        EXPECT_EQ(Text("RedScore"), std::to_string(c.red));
    }

    Play(R"({"SetScoreBoardStats": {"roundTimerSource": 125.4, "timerText": "/Board/Timer",
        "blueTeamScoreText": "/Board/BlueScore"}})");
    // 125.4 seconds are 2 minutes and 5.4 seconds, and the fraction is dropped.
    EXPECT_EQ(Text("Timer"), "02:05");
    EXPECT_EQ(Text("BlueScore"), "4");

    // The scores are still 1:4 from the last case, so a winner can be named. The Win and Lose
    // objects keep the active state they were built with.
    Destroy(&local->GetObject());
    stage.Step();
    Play(kSummary);
    EXPECT_TRUE(root->Find("Board/Win")->IsActiveSelf() && root->Find("Board/Lose")->IsActiveSelf())
        << "without a local player nobody here won or lost";
    EXPECT_EQ(Text("Winner"), "Lawmen");
}

TEST_F(RoundStats, TheOutcomeBranchesCountTheirLinks) {
    // Builds the node with the given number of links, each writing its own index into "shown". The
    // result is therefore the branch taken, and -1, the start value, means that none was.
    const auto taken = [&](std::string_view node, int links) {
        std::string json = fmt::format(R"({{"{}": {{}}, "links": [)", node);
        for (int i = 0; i < links; ++i) {
            json += fmt::format(R"({}[{{"SetVar<int>": {{"variable": "$shown", "variableValue": {}}}}}])",
                                i ? ", " : "", i);
        }
        Play(json + "]}");
        return Var<int>("shown");
    };
    struct Case {
        int red, blue;
        const char* node;
        int links, taken;
    };
    // CheckWinningTeam takes link 0 for red, 1 for blue and, given three links, 2 for a tie, which
    // is not handed to blue as on the boards. With one link it takes none though red leads, and
    // with two or four it takes none on a tie. CheckRobberyOutcome takes the last of five links
    // and none of four.
    for (const Case& c : std::initializer_list<Case>{
             {3, 1, "CheckWinningTeam", 2, 0},
             {1, 3, "CheckWinningTeam", 2, 1},
             {2, 2, "CheckWinningTeam", 3, 2},
             {2, 2, "CheckWinningTeam", 2, -1},
             {2, 2, "CheckWinningTeam", 4, -1},
             {3, 1, "CheckWinningTeam", 1, -1},
             {0, 0, "CheckRobberyOutcome", 5, 4},
             {0, 0, "CheckRobberyOutcome", 4, -1},
             {0, 0, "CheckLocalPlayerWonMatch", 2, 1},
         }) {
        mode->data->redTeamKills = c.red;
        mode->data->blueTeamKills = c.blue;
        EXPECT_EQ(taken(c.node, c.links), c.taken) << c.node << " " << c.red << ":" << c.blue << " with " << c.links;
    }

    mode->DeactivateGameMode();
    EXPECT_EQ(taken("CheckLocalPlayerWonMatch", 2), -1);
    EXPECT_TRUE(stage.log.Contains("[CheckLocalPlayerWonMatch] Error - GameMode not initialized yet!"));
    EXPECT_EQ(taken("CheckWinningTeam", 3), 2) << "no mode, no leader";
}

TEST_F(RoundStats, TheTargetRangeBoardShowsTheLocalPlayerWhole) {
    local->SetScore(870);
    local->SetXPEarned(25);
    Play(R"({"ShowTargetRangeStats": {"avatarLoader": "/Board/Stand0", "playerName": "/Board/Name0",
        "finalScore": "/Board/Kills0", "xpEarned": "/Board/XP0"}}, {"GetPlayerXPEarned": {"xpVariable": "$shown"}})");
    // Unlike the Shootout board, this one does not cut the name of 14 characters.
    EXPECT_EQ(Text("Name0"), "Jebediah Stone");
    EXPECT_EQ(Text("Kills0"), "870");
    EXPECT_EQ(Text("XP0"), "+25 XP");
    EXPECT_TRUE(Shows(0));
    EXPECT_EQ(Var<int>("shown"), 25);

    Destroy(&local->GetObject());
    stage.Step();
    Play(R"({"ShowTargetRangeStats": {}}, {"SetVar<int>": {"variable": "$shown", "variableValue": 1}})");
    // The failing node holds the flow, so the SetVar behind it is not reached and "shown" keeps
    // its start value.
    EXPECT_EQ(Var<int>("shown"), -1);
    EXPECT_GE(stage.log.Count("[ShowTargetRangeStats] Local player not spawned!"), 2) << "it fails, and tries again";
}

// Rankings come from the players' properties, across a room.
TEST(RoundStatsRoom, RankingsSortThePlayersByTheirProperties) {
    Room room(3);
    constexpr const char* kNames[] = {"Ann", "Bartholomew Bell", "Cat"};
    constexpr const char* kKills[] = {"4", "9", "4"};
    // An empty entry means that this client sets no Accuracy at all, which is not the same as
    // setting it to "0".
    constexpr const char* kAccuracy[] = {"87", "", "51.5"};
    room.Each([&](Stage&) {
        // Name and properties are set before the join, and the half second after it lets each
        // client learn those of the others.
        Network::Client().SetNickname(kNames[room.Me()]);
        Properties props{{"Kills", std::string(kKills[room.Me()])}};
        if (*kAccuracy[room.Me()]) props.emplace("Accuracy", std::string(kAccuracy[room.Me()]));
        Network::Client().SetPlayerProperties(props);
    });
    room.Join();
    room.Run(0.5f);
    const auto texts = [](Object& root, std::string_view prefix, int count) {
        std::vector<std::string> found;
        for (int i = 0; i < count; ++i) {
            found.push_back(root.Find(fmt::format("{}{}", prefix, i))->GetComponent<TextMesh>()->Text());
        }
        return found;
    };
    // Client 2 is Cat, whose own row therefore reads "You" here.
    room.On(2, [&](Stage& stage) {
        std::string children;
        for (const char* text : {"KName0", "KName1", "KName2", "KName3", "KScore0", "KScore1", "KScore2", "KScore3",
                                 "AName0", "AName1", "AName2", "AScore0", "AScore1", "AScore2", "Bad0", "Scene"}) {
            children += fmt::format(R"({}{{"name": "{}", "TextMesh": {{}}}})", children.empty() ? "" : ", ", text);
        }
        // The first ranking names no scoreType and goes by Kills from the highest down, the second
        // by Accuracy from the lowest up. The third has one name text but no score text, which
        // makes it invalid and is logged. The first also has a fourth row with no player for it,
        // which must come out empty.
        Object& root = stage.Add(fmt::format(R"({{"children": [{}], "ActionFlow": {{"nodes": [{{"SetEndGameStats": {{
            "sceneNameText": "/Scene", "sceneName": "Train Depot", "rankings": [
              {{"playerNames": ["/KName0", "/KName1", "/KName2", "/KName3"],
                "playerScores": ["/KScore0", "/KScore1", "/KScore2", "/KScore3"]}},
              {{"scoreType": "Accuracy", "ascendingOrder": true, "playerNames": ["/AName0", "/AName1", "/AName2"],
                "playerScores": ["/AScore0", "/AScore1", "/AScore2"]}},
              {{"scoreType": "TimesDied", "playerNames": ["/Bad0"], "playerScores": []}}]}}}}]}}}})",
                                             children));
        root.GetComponent<ActionFlow>()->StartActions();
        stage.Step();
        EXPECT_THAT(texts(root, "/KName", 4), ElementsAre("Bartholome...", "Ann", "You", ""))
            << "equal scores keep the room's order";
        EXPECT_THAT(texts(root, "/KScore", 4), ElementsAre("9", "4", "4", ""));
        EXPECT_THAT(texts(root, "/AName", 3), ElementsAre("Bartholome...", "You", "Ann")) << "no property ranks as 0";
        // The missing accuracy sorts as 0, before 51.5 and 87, but is shown as an empty text and
        // not as 0%.
        EXPECT_THAT(texts(root, "/AScore", 3), ElementsAre("", "51.5%", "87%"));
        EXPECT_EQ(root.Find("/Scene")->GetComponent<TextMesh>()->Text(), "Train Depot");
        EXPECT_TRUE(stage.log.Contains("[FillScores] Invalid ranking setup for TimesDied"));
        EXPECT_TRUE(stage.log.Contains("Name = Cat Score = 4 isLocal = true"));
    });
}

}  // namespace
}  // namespace qh
