/*
 * Checks the lobby panels that stand in front of the player until a round begins, and again for
 * someone who comes late. The fixture hangs a Deathmatch lobby below the panel match's mode, where
 * it shows itself because the mode is waiting. The tests then change the server state, the start
 * delay or the entrants and step the stage, or raise the mode's events directly, and read the
 * rows, labels and buttons. Showing sets the global GameManager::InhibitPausing, as with the
 * scoreboards, so hiding twice must not clear it for somebody else.
 */
#include "game/ui/match/ui_waiting_for_players.h"

#include "game/app/game_manager.h"
#include "game/ui/menus/ui_radial_button.h"
#include "game/ui/panel_fixture.h"
#include "support/player.h"

namespace qh {
namespace {

class ALobby : public APanelMatch {
protected:
    ALobby() {
        // The join button's activated flow is replaced by a plain wait of 5 s, so that a press
        // stays in progress long enough to be observed.
        AddMatch(R"({"template": "UI/LobbyDeathmatch", "name": "Lobby",
                     "UIWaitingForPlayersDeathmatch": {"gameModeParent": "..", "numGamePlayers": 4},
                     "overrides": {"Board/join_button": {"ActionFlow#activated": {"actionName": "activated",
                       "nodes": [{"WaitForSeconds": {"seconds": 5}}]}}}})");
        lobby = mode->GetObject().Find("Lobby")->GetComponent<UIWaitingForPlayersDeathmatch>();
    }
    std::string Column(std::string_view name) const { return Shown(lobby->GetObject(), fmt::format("Board/{}", name)); }
    Object& Part(std::string_view path) const { return *lobby->GetObject().Find(fmt::format("Board/{}", path)); }

    Ref<UIWaitingForPlayersDeathmatch> lobby;
};

TEST_F(ALobby, ListsTheLocalPlayerFirstBeforeTheRoundAndTheStandingsAfter) {
    EXPECT_TRUE(lobby->IsVisible()) << "the mode waits for players";
    EXPECT_TRUE(GameManager::InhibitPausing);
    // Ann enters before the local player, so finding him on top proves that the order of arrival
    // does not decide.
    Entrant& ann = Enter("Ann");
    SpawnMe(true);
    EXPECT_EQ(Column("Names"), "> Me\nAnn\n-\n-\n");
    EXPECT_EQ(Column("Kills"), "-\n-\n-\n-\n") << "no counts before the round";
    EXPECT_EQ(Column("TimerLabel"), "MATCH BEGINS IN");

    mode->SyncServerState(GameMode::ServerState::RoundStarted);
    stage.Step(2);
    EXPECT_FALSE(lobby->IsVisible()) << "a ready player's lobby closes at the round's start";
    // The round's start has closed the lobby, so it is opened again to see how it lists a running
    // round.
    lobby->Show();
    GameMode::OnRoundStarted.Raise(mode);
    ann.Count(3, 1);
    // This event makes the shown panel fill its rows again, which brings in Ann's 3 kills.
    GameMode::OnReadyPlayersChanged.Raise(mode);
    EXPECT_EQ(Column("Names"), "Ann\n> Me\n-\n-\n") << "by kills once the round runs";
    EXPECT_EQ(Column("Kills"), "3\n0\n-\n-\n");
    EXPECT_EQ(Column("TimerLabel"), "TIME LEFT");
}

TEST_F(ALobby, StaysUpWithAJoinButtonForSomeoneWhoArrivesDuringTheRound) {
    const Ref<NamedFighter> me = SpawnMe(false);
    mode->SyncServerState(GameMode::ServerState::RoundStarted);
    stage.Step(2);
    EXPECT_TRUE(lobby->IsVisible()) << "the local player has not joined the running round";
    EXPECT_TRUE(Part("join_button").IsActiveSelf());
    // Becoming ready is what closes the panel here, as the round itself was already running.
    mode->SetAvatarReady(me->ViewID(), true, Team::Undefined, false);
    stage.Step(2);
    EXPECT_FALSE(lobby->IsVisible()) << "joining the round hides every panel";
}

TEST_F(ALobby, TheButtonsGoInTheLastSecondsUnlessAPressIsCompleting) {
    Object& exit = Part("exit_button");
    Object& join = Part("join_button");
    struct Step {
        float delay;
        bool exitShown, joinShown;
    };
    // The exit button goes between 7 and 6 s, the join button between 3 and 2 s. The rows run
    // downwards in time because a button that has gone comes back only with a new showing.
    for (const Step& step : {Step{7, true, true}, Step{6, false, true}, Step{3, false, true}, Step{2, false, false}}) {
        // The extra tenth keeps the whole second at step.delay while the two frames pass: 6.1 s is
        // still 6 s afterwards.
        mode->delayBeforeStartSecs = step.delay + 0.1f;
        stage.Step(2);
        EXPECT_EQ(exit.IsActiveSelf(), step.exitShown) << step.delay << " s left";
        EXPECT_EQ(join.IsActiveSelf(), step.joinShown) << step.delay << " s left";
    }
    lobby->Hide();
    lobby->Show();
    EXPECT_TRUE(exit.IsActiveSelf() && join.IsActiveSelf()) << "a new showing brings them back";
    // About 2 s are left, so the join button would go in the next frames; its running flow, which
    // waits 5 s, is what keeps it.
    join.GetComponent<UIRadialButton>()->activatedAction->StartActions();
    stage.Step(2);
    EXPECT_TRUE(join.IsActiveSelf()) << "a press that is completing keeps its button";
}

TEST_F(ALobby, ShowingTwiceSubscribesOnceAndAHiddenPanelLiftsNoOtherBlock) {
    // The lobby is up from the fixture on, so this is a second showing and the one Hide has to end
    // both.
    lobby->Show();
    lobby->Hide();
    Object& exit = Part("exit_button");
    // Switched off by hand as a probe: a subscription left behind would switch the button on again
    // at the round's start.
    exit.SetActive(false);
    GameMode::OnRoundStarted.Raise(mode);
    EXPECT_FALSE(exit.IsActiveSelf()) << "a hidden panel heard the round start";
    GameManager::InhibitPausing = true;
    lobby->Hide();
    EXPECT_TRUE(GameManager::InhibitPausing);
}

TEST_F(ALobby, ThePrivateRoomsHostSwitchesTheBotsWithALaserAndATrigger) {
    stage.Add(R"({"template": "Player/DefaultPlayerCamera"})");
    Player player;
    Object& bots = Part("master");
    // Well above the 3 s limit, so that time is not what hides the switch in a public room.
    mode->delayBeforeStartSecs = 9.1f;
    stage.Step(2);
    EXPECT_FALSE(bots.IsActiveSelf()) << "a public room has no switch";

    Network::Client().SetRoomVisible(false);
    // The room's visibility is not followed by itself here; the refresh makes the panel look at it
    // again.
    lobby->Refresh();
    ASSERT_TRUE(bots.IsActiveSelf());
    const bool before = mode->allowBots;
    EXPECT_EQ(bots.Find("checkmark")->IsActiveSelf(), before);
    player.PullAt(Controller::Right, bots.Find("trigger")->Position());
    EXPECT_NE(mode->allowBots, before);
    EXPECT_EQ(bots.Find("checkmark")->IsActiveSelf(), !before) << "the panel re-fills with the new setting";

    mode->delayBeforeStartSecs = 2.1f;
    stage.Step(2);
    // The first pull flipped the setting. If this one counted, it would flip it back to its old
    // value and the check would fail.
    player.PullAt(Controller::Right, bots.Find("trigger")->Position());
    EXPECT_NE(mode->allowBots, before) << "too late to change it under 3 s";
}

TEST_F(APanelMatch, TheHordeLobbyFitsAMarkOrTwoBlanksBeforeEveryFullLengthName) {
    AddMatch(R"({"name": "Horde", "UIWaitingForPlayersHorde": {"gameModeParent": "..", "numGamePlayers": 4,
                   "modeName": "Mode", "mapName": "Map", "timerLabel": "Label", "timeRemaining": "Time",
                   "namesText": "Names", "scoreText": "Scores"},
                 "ActionFlow#show": {"actionName": "show"}, "ActionFlow#hide": {"actionName": "hide"},
                 "children": [{"name": "Mode", "TextMesh": {}}, {"name": "Map", "TextMesh": {}}, {"name": "Label", "TextMesh": {}},
                   {"name": "Time", "TextMesh": {}}, {"name": "Names", "TextMesh": {}}, {"name": "Scores", "TextMesh": {}}]})");
    SpawnMe(true)->name = "Desdemona Fairweathr";  // four rows of 20 characters and their two before
    // The first two names have exactly 20 characters and stay whole. The third has 21, so it keeps
    // 17 and gets three dots. With the two characters in front, each row is 22 long.
    for (const char* name : {"Abigail Montgomery-X", "Bartholomew Quincy-Y", "Cornelius Whitfield-Z"}) Enter(name);
    UIClientState& panel = *mode->GetObject().Find("Horde")->GetComponent<UIClientState>();
    panel.Refresh();
    EXPECT_EQ(Shown(mode->GetObject(), "Horde/Names"),
              "  Abigail Montgomery-X\n  Bartholomew Quincy-Y\n  Cornelius Whitfie...\n> Desdemona Fairweathr\n");
}

TEST_F(ALobby, APanelWithoutItsTextsIsSwitchedOff) {
    // None of the text fields is set, and creation alone has to log the message: no step or Show
    // follows.
    stage.Add(R"({"name": "Bare", "children": [{"name": "Lobby", "UIWaitingForPlayersDeathmatch": {}}]})");
    EXPECT_TRUE(stage.log.Contains("[UIWaitingForPlayersBase] properties not properly defined!  Disabling..."));
}

}  // namespace
}  // namespace qh
