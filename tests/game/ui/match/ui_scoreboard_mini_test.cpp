/*
 * Drives the small scoreboard that a player opens by holding a button during a round. The fixture
 * hangs the board under the panel match's mode and simulates the controller, so the path runs from
 * a button bit through a stage step to the board's visibility. The server state has to reach
 * RoundStarted, with steps after it, before a press has an effect.
 */
#include "game/ui/match/ui_scoreboard_mini.h"

#include "game/ui/panel_fixture.h"
#include "support/player.h"

namespace qh {
namespace {

class AMiniBoard : public APanelMatch {
protected:
    AMiniBoard() {
        AddMatch(R"({"template": "UI/MiniDeathmatch", "name": "Mini",
                     "UIScoreBoardDeathmatchMini": {"gameModeParent": "..", "numGamePlayers": 4}})");
        mini = mode->GetObject().Find("Mini")->GetComponent<UIScoreBoardDeathmatchMini>();
    }
    /// The X button, held or not from the next frame on: locomotion is on the left hand of a right-handed player.
    void HoldX(bool held) {
        // The step is part of the helper because the board reacts to the new button state during a
        // frame, not when the bit is set.
        player.State()[Controller::Left].buttons.Set(Button::One, held);
        stage.Step();
    }

    Player player;
    Ref<UIScoreBoardDeathmatchMini> mini;
};

TEST_F(AMiniBoard, OpensWhileTheButtonIsHeldInARunningRound) {
    const Ref<NamedFighter> me = SpawnMe(true);
    Enter("Ann", 2, 0);
    HoldX(true);
    EXPECT_FALSE(mini->visibleInGame) << "no board before the round";
    HoldX(false);

    mode->SyncServerState(GameMode::ServerState::RoundStarted);
    stage.Step(2);
    HoldX(true);
    EXPECT_TRUE(mini->visibleInGame && mini->IsVisible());
    HoldX(false);
    EXPECT_FALSE(mini->visibleInGame) << "letting go closes it";
    EXPECT_EQ(mini->GetObject().Parent(), &mode->GetObject()) << "back where it hangs while hidden";

    HoldX(true);
    AvatarBase::OnLocalPlayerDied.Raise(me, kZero);
    EXPECT_FALSE(mini->visibleInGame) << "dying closes it";
    stage.Step(3);
    EXPECT_FALSE(mini->visibleInGame) << "and it stays closed while the button stays down";
    // A release has to come before the next press: holding on after the death does not count as a
    // new one.
    HoldX(false);
    HoldX(true);
    EXPECT_TRUE(mini->visibleInGame) << "until the next press";

    mode->SyncServerState(GameMode::ServerState::RoundOver);
    stage.Step();
    EXPECT_FALSE(mini->visibleInGame) << "the round's end closes it";
    // Released and pressed again, so that a fresh press is refused too, not just the old one that
    // was still held.
    HoldX(false);
    HoldX(true);
    EXPECT_FALSE(mini->visibleInGame) << "the round's end holds it shut";
}

TEST_F(AMiniBoard, TheOtherHandsButtonDoesNothing) {
    SpawnMe(true);
    mode->SyncServerState(GameMode::ServerState::RoundStarted);
    stage.Step(2);
    // The same button bit as in HoldX, set on the right hand instead.
    player.State()[Controller::Right].buttons.Set(Button::One, true);
    stage.Step(2);
    EXPECT_FALSE(mini->visibleInGame) << "A belongs to a player whose locomotion is on the right hand";
}

TEST_F(AMiniBoard, AShownBoardListsTheStandings) {
    SpawnMe(true);
    mode->SyncServerState(GameMode::ServerState::RoundStarted);
    stage.Step(2);
    Enter("Ann", 2, 1);
    HoldX(true);
    ASSERT_TRUE(mini->IsVisible());
    mini->Refresh();
    // Ann's 2 kills put her above the local player's 0, and dashes fill up the four rows asked for
    // by numGamePlayers.
    EXPECT_EQ(Shown(mini->GetObject(), "Board/Names"), "Ann\n> Me\n-\n-\n");
    EXPECT_EQ(Shown(mini->GetObject(), "Board/Kills"), "2\n0\n-\n-\n");
}

}  // namespace
}  // namespace qh
