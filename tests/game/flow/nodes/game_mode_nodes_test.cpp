/*
 * Runs flow nodes against a live match in an offline room and checks which links they follow,
 * whether the flow gets past them, and what they log or change. The fixture sets up the match, the
 * mode and a spawned local player for each test. Play then adds a new Script object with its own
 * blackboard on every call, so the counters start afresh while the match, the player and the log
 * carry over. Taken and GotPast wrap Play and turn the counters into an answer, and Var reads the
 * blackboard of the latest flow.
 */
#include "engine/graph/blackboard.h"
#include "engine/render/text/text_mesh.h"
#include "game/flow/action_flow.h"
#include "game/flow/nodes/room_monitor_nodes.h"
#include "game/match/match_fixture.h"
#include "game/match/modes/shootout_events.h"

namespace qh {
namespace {

using State = GameMode::ServerState;

/// One client, master of an offline room, with a match waiting for players and the local player in it.
class ModeNodes : public testing::Test {
protected:
    ModeNodes() {
        // Registration comes before any JSON that names ShootoutEvents, which Play puts into each
        // scene it adds.
        Types::Register<ShootoutEvents>();
        DefineMatch(stage);
        JoinOfflineRoom(stage);
        // The waiting flow of the fast path: ready unless already ready, then start the round.
        level = &stage.Add(fmt::format(R"({{"name": "Level", "ActionFlow#waiting": {{"actionName": "waiting", "nodes": [
            {{"IsLocalPlayerReady": {{}}, "links": [[], [{{"TogglePlayerReady": {{"gameMode": "/Match"}}}}]]}},
            {{"AdvanceGameMode": {{"gameMode": "/Match"}}}}]}}, "children": [{}]}})",
                                       kKillRace));
        // Inactive objects are searched too, so the mode is found even if its object is not active
        // before ActivateGameMode.
        mode = level->GetComponentInChildren<KillRace>(Inactive::Include);
        mode->ActivateGameMode();
        stage.Run(0.6f);
        stage.Add(R"({"SpawnPoint": {"coverMask": [], "enableInvulnerability": false}})");
        stage.Add(R"({"NetView": {}, "SpawnManager": {}})");
        Network::Instantiate("Fighter", kZero, kIdentity);
        stage.Step();
        local = AvatarPlayer::GetLocalAvatar();
        local->SpawnAt(0, true);
    }

    /// Starts the nodes in a flow whose blackboard holds the ints l0 to l3, n and score, and runs a few frames.
    Ref<ActionFlow> Play(std::string_view nodes, int frames = 3) {
        // Doubled braces are literal ones for fmt, so only the node list is filled in. The
        // children give "/Events" and "/Lives" something to resolve to. Since n starts at -1, a
        // node that writes 0 can be told from one that writes nothing.
        flow = stage.Add<ActionFlow>(fmt::format(R"({{"name": "Script", "ActionFlow": {{"nodes": [{}]}},
            "Blackboard": {{"variables": {{"int": {{"l0": 0, "l1": 0, "l2": 0, "l3": 0, "n": -1, "score": 0}}}}}},
            "children": [{{"name": "Events", "NetView": {{}}, "ShootoutEvents": {{}}}},
                         {{"name": "Lives", "UILivesCounter": {{}}}}]}})",
                                                 nodes));
        flow->StartActions();
        // The default of three frames gives a failing node time to try again, which is why the log
        // checks expect at least two entries.
        stage.Step(frames);
        return flow;
    }
    // Each Play replaces flow, so read what you need from one run before starting the next.
    int Var(std::string_view name) { return flow->GetBlackboard()->GetValue<int>(name); }
    /// The links that the node followed, by position: "02" for the first and the third.
    std::string Taken(std::string_view node, int links) {
        // The node comes without outer braces because "links" must sit beside it in the same
        // object. For two links the result is {node, "links": [[increment l0], [increment l1]]}.
        // The blackboard holds l0 to l3, so at most four links can be told apart.
        std::string json = fmt::format(R"({{{}, "links": [)", node);
        for (int i = 0; i < links; ++i) {
            json += fmt::format(R"({}[{{"IncrementInt": {{"variable": "$l{}"}}}}])", i ? ", " : "", i);
        }
        Play(json + "]}");
        std::string taken;
        for (int i = 0; i < links; ++i) {
            // A link counts once however often it was followed, and an empty result means that
            // none was.
            if (Var(fmt::format("l{}", i)) > 0) taken += char('0' + i);
        }
        return taken;
    }
    /// Whether the flow got past the node to the last one, which sets n.
    bool GotPast(std::string_view node) {
        // Here the node is a whole list element and needs its outer braces, unlike in Taken. A
        // false answer does not say why: the node may have failed, stopped the flow or still be
        // waiting after three frames.
        Play(fmt::format(R"({}, {{"SetVar<int>": {{"variable": "$n", "variableValue": 1}}}})", node));
        return Var("n") == 1;
    }

    // Declared first, the stage is destroyed last, after the references below it.
    Stage stage;
    Ref<Object> level;
    Ref<KillRace> mode;
    Ref<AvatarPlayer> local;
    Ref<ActionFlow> flow;
};

TEST_F(ModeNodes, QuestionsFollowTheirLinks) {
    // The later rows depend on this: the ready flag decides IsLocalPlayerReady, and Red decides
    // IfTeam.
    mode->SetAvatarReady(local->ViewID(), true, Team::Red, true);
    struct Case {
        const char* node;
        int links;
        const char* taken;
    };
    // With two links, position 0 is the yes and 1 the no. CheckRoundStarted and
    // LocalPlayerIsDuelist follow nothing when given a third link. IfTeam has its Red link at
    // position 2, so a Red player with only two links follows none.
    for (const Case& c : std::initializer_list<Case>{
             {R"("IsGameModeActive": {})", 2, "0"},
             {R"("IsQuickDraw": {})", 2, "0"},
             {R"("IsQuickDraw": {"gameMode": "Deathmatch"})", 2, "1"},
             {R"("CheckTimeoutEnabled": {})", 2, "0"},
             {R"("CheckRoundStarted": {})", 2, "1"},
             {R"("CheckRoundStarted": {})", 3, ""},
             {R"("LocalPlayerIsDuelist": {})", 2, "1"},
             {R"("LocalPlayerIsDuelist": {})", 3, ""},
             {R"("IsLocalPlayerReady": {})", 2, "0"},
             {R"("AreAnyPlayersAlive": {})", 2, "0"},
             {R"("IfTeam": {})", 3, "2"},
             {R"("IfTeam": {})", 2, ""},
             {R"("CheckRevengeTarget": {})", 2, "0"},
             {R"("PurchaseRevengeCard": {})", 2, "0"},
             {R"("SpawnRevengeMonster": {"delayAfterSpawnSecs": 1})", 2, "0"},
             {R"("WaitForRevengeFinished": {})", 2, "0"},
         }) {
        EXPECT_EQ(Taken(c.node, c.links), c.taken) << c.node << " with " << c.links << " links";
    }

    // Links of the mode's type are followed, all of them, and active or not only those that are.
    Play(R"({"GetGameMode": {}, "links": [
        {"gameMode": "Deathmatch", "to": [{"IncrementInt": {"variable": "$l0"}}]},
        {"gameMode": "Undefined", "to": [{"IncrementInt": {"variable": "$l1"}}]},
        {"gameMode": "Deathmatch", "to": [{"IncrementInt": {"variable": "$l2"}}]},
        {"gameMode": "Deathmatch", "active": false, "to": [{"IncrementInt": {"variable": "$l3"}}]}]})");
    // Links 0 and 2 name the mode's type, link 1 names another, and link 3 matches but is
    // inactive, hence 1, 0, 1, 0.
    EXPECT_EQ(std::vector({Var("l0"), Var("l1"), Var("l2"), Var("l3")}), std::vector({1, 0, 1, 0}));

    // The state is set on the mode directly, without going through readiness, and the same
    // question then moves from its second link to its first.
    mode->SyncServerState(State::RoundStarted);
    stage.Step();
    EXPECT_EQ(Taken(R"("CheckRoundStarted": {})", 2), "0");
}

TEST_F(ModeNodes, WithoutAModeOrAPlayerTheQuestionsSayNo) {
    mode->DeactivateGameMode();
    // An assertion rather than an expectation, because the answers below mean nothing while a mode
    // is still valid.
    ASSERT_FALSE(GameMode::IsValid());
    EXPECT_EQ(Taken(R"("IsGameModeActive": {})", 2), "1");
    EXPECT_EQ(Taken(R"("IsLocalPlayerReady": {})", 2), "1");
    EXPECT_EQ(Taken(R"("AreAnyPlayersAlive": {})", 2), "1");
    Play(R"({"GetGameMode": {}, "links": [{"gameMode": "Deathmatch", "to": [{"IncrementInt": {"variable": "$l0"}}]},
        {"gameMode": "Undefined", "to": [{"IncrementInt": {"variable": "$l1"}}]}]})");
    // With no mode the type to match is Undefined, so this time the second link is the one
    // followed.
    EXPECT_EQ(std::vector({Var("l0"), Var("l1")}), std::vector({0, 1}));
    EXPECT_TRUE(GotPast(R"({"ActivateGameMode": {"action": "DisableCurrent"}})"));
    EXPECT_TRUE(GotPast(R"({"ActivateGameMode": {"action": "Disable"}})")) << "no mode named, nothing to do";

    // Unlike the questions above, this one gives no answer at all without a mode: neither link is
    // followed and an error is logged.
    EXPECT_EQ(Taken(R"("CheckRoundStarted": {})", 2), "");
    EXPECT_TRUE(stage.log.Contains("[RoundStarted] Missing game mode object!"));
    // AdvanceDuelFlow reports under the tag of AdvanceGameMode, so search the log for that name.
    EXPECT_FALSE(GotPast(R"({"AdvanceDuelFlow": {}})"));
    EXPECT_GE(stage.log.Count("[AdvanceGameMode] Error - GameMode not initialized yet!"), 2)
        << "it fails, and tries again";

    Destroy(&local->GetObject());
    stage.Step();
    // No team is link 0, so two links are enough here, whereas the Red player above needed a
    // third.
    EXPECT_EQ(Taken(R"("IfTeam": {})", 2), "0") << "no avatar counts as no team";
}

TEST_F(ModeNodes, TheWaitingFlowReadiesOnceAndStartsTheRound) {
    const Ref<ActionFlow> waiting = ActionFlow::Find(level, "waiting");
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(mode->IsAvatarReady(local));
    // The first run finds the player not ready and takes the second link, which toggles readiness.
    // The second run takes the empty first link; without that question the toggle would undo the
    // first run.
    for (int run = 0; run < 2; ++run) {
        waiting->RestartActions();
        stage.Step(2);
        EXPECT_TRUE(mode->IsAvatarReady(local)) << "run " << run << ": a second run leaves the player ready";
    }
    // The round does not have to start in the frame that asks for it, so the state is polled for
    // up to a second.
    EXPECT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 1.0f));

    // The two nodes treat an absent gameMode differently: TogglePlayerReady logs and lets the flow
    // go on, while AdvanceGameMode logs and holds it back.
    EXPECT_TRUE(GotPast(R"({"TogglePlayerReady": {}})")) << "a script without its mode still goes on";
    EXPECT_TRUE(stage.log.Contains("[TogglePlayerReady] ERROR - game mode not specified on Script|"));
    EXPECT_FALSE(GotPast(R"({"AdvanceGameMode": {}})"));
    EXPECT_TRUE(stage.log.Contains("[AdvanceGameMode] Error - GameMode not specified!"));
}

TEST_F(ModeNodes, MissingObjectsAreNamedAndFail) {
    struct Case {
        const char* node;
        const char* error;
    };
    // The logged tag is not always the node's name: StartDeathmatchEvents logs as StartEvents, and
    // SetSafeComboText as GenerateSafeCombo. The row with "/Events" has its object and so gets as
    // far as the check of the event name. A null error marks a node that fails without a message
    // expected here.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"StartEvents": {}})", "[StartEvents] shootoutEvents object is not specified!"},
             {R"({"StopEvents": {}})", "[StopEvents] shootoutEvents object is not specified!"},
             {R"({"StartNamedEvent": {"eventName": "stage"}})",
              "[StartNamedEvent] shootoutEvents object is not specified!"},
             {R"({"StartDeathmatchEvents": {}})", "[StartEvents] deathmatchEvents object is not specified!"},
             {R"({"StopDeathmatchEvents": {}})", "[StopEvents] deathmatchEvents object is not specified!"},
             {R"({"StartDeathmatchNamedEvent": {"eventName": "stage"}})",
              "[StartNamedEvent] deathmatchEvents object is not specified!"},
             {R"({"GenerateSafeCombo": {}})", "[GenerateSafeCombo] Error - the safe object is not assigned on Script"},
             {R"({"SetSafeCombo": {}})", "[SetSafeCombo] Error - the safe object is not assigned on Script"},
             {R"({"SetSafeComboText": {}})", "[GenerateSafeCombo] Error - the safe object is not assigned on Script"},
             {R"({"StartNamedEvent": {"shootoutEvents": "/Events"}})", "[StartNamedEvent] eventName is not specified!"},
             {R"({"UpdateLivesCounter": {}})", nullptr},
         }) {
        // Two rows expect the same GenerateSafeCombo text, so only entries added by the current
        // row may count.
        const int before = c.error ? stage.log.Count(c.error) : 0;
        EXPECT_FALSE(GotPast(c.node)) << c.node;
        if (c.error) EXPECT_GE(stage.log.Count(c.error) - before, 2) << c.node << " fails, and tries again";
    }
    EXPECT_TRUE(GotPast(R"({"UpdateLivesCounter": {"livesCounter": "/Lives"}})"));
}

TEST_F(ModeNodes, OnlyTheTargetRangeMayPauseItsClock) {
    Play(R"({"PauseGameTimer": {"paused": true}}, {"SetVar<int>": {"variable": "$n", "variableValue": 1}})");
    EXPECT_EQ(Var("n"), -1);
    // Had the node been trying again, the new type would let it through within these three steps
    // and n would become 1.
    mode->currentType = GameModeType::TargetPractice;
    stage.Step(3);
    EXPECT_EQ(Var("n"), -1) << "in a Deathmatch the flow stopped, and does not try again";
    mode->currentType = GameModeType::Deathmatch;
    EXPECT_FALSE(GameMode::TimerPaused());

    mode->currentType = GameModeType::TargetPractice;
    // The pause belongs to the mode and outlives the flow that set it, so a second flow can lift
    // it.
    EXPECT_TRUE(GotPast(R"({"PauseGameTimer": {"paused": true}})"));
    EXPECT_TRUE(GameMode::TimerPaused());
    EXPECT_TRUE(GotPast(R"({"PauseGameTimer": {"paused": false}})"));
    EXPECT_FALSE(GameMode::TimerPaused());
}

TEST_F(ModeNodes, StartRoundWaitsHalfASecondMoreThanAsked) {
    for (const float delay : {0.0f, 1.0f}) {
        // One frame instead of three keeps the time spent before the measured wait small, as the
        // checks leave only a tenth of a second on either side.
        Play(
            fmt::format(
                R"({{"StartRound": {{"delaySecs": {}}}}}, {{"SetVar<int>": {{"variable": "$n", "variableValue": 1}}}})",
                delay),
            1);
        // For a delay of 1 the flow must still wait after about 1.4 seconds and be through after
        // about 1.6, which brackets the extra half second.
        stage.Run(delay + 0.4f);
        EXPECT_EQ(Var("n"), -1) << delay;
        stage.Run(0.2f);
        EXPECT_EQ(Var("n"), 1) << delay;
    }
    // Without waiting, the node completes within three frames although its delay is five seconds.
    EXPECT_TRUE(GotPast(R"({"StartRound": {"waitUntilDone": false, "delaySecs": 5}})"));
}

TEST_F(ModeNodes, TheLocalScoreAddsUpAndResets) {
    int told = -1;
    // The event carries the running total, not the amount added: after 5 and then 7 the last value
    // told is 12.
    AvatarBase::OnLocalPlayerScoreUpdated.Subscribe(&stage, [&](Ref<AvatarBase>, int score) { told = score; });
    Play(R"({"AddPlayerScore": {"scoreVariable": 5}}, {"AddPlayerScore": {"scoreVariable": 7}},
        {"GetPlayerScore": {"scoreVariable": "$score"}})");
    EXPECT_EQ(Var("score"), 12);
    EXPECT_EQ(told, 12);
    Play(R"({"ResetPlayerScore": {}}, {"GetPlayerScore": {"scoreVariable": "$score"}})");
    EXPECT_EQ(Var("score"), 0);

    Destroy(&local->GetObject());
    stage.Step();
    // The variable is set to 3 first, so a read that writes nothing can be told from one that
    // writes 0. Reaching n shows that neither score node holds up the flow.
    Play(R"({"SetVar<int>": {"variable": "$score", "variableValue": 3}}, {"AddPlayerScore": {"scoreVariable": 5}},
        {"GetPlayerScore": {"scoreVariable": "$score"}}, {"SetVar<int>": {"variable": "$n", "variableValue": 1}})");
    EXPECT_EQ(Var("score"), 3) << "without a player there is no score to read";
    EXPECT_EQ(Var("n"), 1);
}

TEST_F(ModeNodes, KillOffTeamKillsOnlyThatTeam) {
    mode->SetAvatarReady(local->ViewID(), true, Team::Blue, true);
    mode->SyncServerState(State::RoundStarted);
    stage.Run(0.5f);
    std::vector<Ref<AvatarBase>> died;
    // Collecting the avatars, rather than counting deaths, lets the last check require exactly one
    // death, that of the local player.
    AvatarBase::OnPlayerDied.Subscribe(&stage, [&](Ref<AvatarBase> avatar, Vec3) { died.push_back(avatar); });
    EXPECT_TRUE(GotPast(R"({"KillOffTeam": {}})"));
    EXPECT_TRUE(died.empty()) << "red is the default, and this player is blue";
    EXPECT_TRUE(GotPast(R"({"KillOffTeam": {"team": "Blue"}})"));
    EXPECT_EQ(died, std::vector<Ref<AvatarBase>>{local});
}

TEST_F(ModeNodes, NodesWithNothingToDoGoOn) {
    // GetCurrentWave writes to n as well, but the final SetVar overwrites it with 1, so GotPast
    // still works. Its value is checked separately below.
    for (const char* node : {
             R"({"StartTeamTriggerTimeout": {}})",
             R"({"StartNextWave": {}})",
             R"({"StopCurrentWave": {}})",
             R"({"GetCurrentWave": {"waveCount": "$n"}})",
             R"({"RobberyZoneUI": {"cmd": "AdvanceIcons"}})",
             R"({"AdvanceGameFlow": {"parm0": 1}})",
             R"({"PlayerReady": {"ready": false}})",
             R"({"EndRevengeMode": {}})",
             R"({"GetRevengeAttacker": {"revengeAttacker": "x"}})",
             R"({"GiveRevengeKillBonus": {"killBonus": 10}})",
             R"({"SetRevengeCard": {"revengeCard": "CardThree"}})",
         }) {
        EXPECT_TRUE(GotPast(node)) << node;
    }
    EXPECT_FALSE(GotPast(R"({"StartWave": {"waveDescription": "first"}})")) << "there is no wave mode to start it";
    Play(R"({"GetCurrentWave": {"waveCount": "$n"}})");
    EXPECT_EQ(Var("n"), 0) << "no wave has begun outside a wave mode";

    // A room of one has a seating order of its own to move on to.
    const int row = ActionFlowData::RoomInfoUpdate::SortIdx();
    EXPECT_TRUE(GotPast(R"({"ShuffleTeams": {}})"));
    // The index is read beforehand because its starting value is not fixed here. The remainder
    // takes the last row, kRows - 1, back to 0.
    EXPECT_EQ(ActionFlowData::RoomInfoUpdate::SortIdx(), (row + 1) % ActionFlowData::RoomInfoUpdate::kRows);
}

}  // namespace
}  // namespace qh
