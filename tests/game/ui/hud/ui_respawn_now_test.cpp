/*
 * Checks the panel that a dead player sees: its countdown, its hint, and the gestures that bring
 * the respawn forward. The panel opens on the game manager's respawn event or, in Horde, on the
 * local player's death. It closes when the time is up, when the event is raised again with false,
 * or when the player makes the right gesture after the manager's wait. While a respawn event holds
 * it open, pausing is inhibited.
 */
#include "game/ui/hud/ui_respawn_now.h"

#include "engine/xr/desk_simulator.h"
#include "game/app/game_manager.h"
#include "game/ui/panel_fixture.h"
#include "support/player.h"

namespace qh {
namespace {

/// A match with the game's manager, which waits 4 s before it lets a player respawn early, and the player's rig, for
/// a panel that respawns on both index triggers.
class ARespawnPanel : public APanelMatch {
protected:
    ARespawnPanel() {
        stage.Add(R"({"name": "GameManager", "NetView": {}, "GameManager": {"inactivitySeconds": -1,
            "delayBeforeRespawnAllowedSecs": 4}})");
        // The manager, the rig, the match and the local avatar are in place before the panel is
        // added.
        stage.Add(R"({"template": "Player/DefaultPlayerCamera"})");
        AddMatch("");
        SpawnMe(true);
        panel = &stage.Add<UIRespawnNow>(R"({"name": "Respawn", "UIRespawnNow": {
            "respawnTrigger": "BothTriggersPressed", "countDownText": "parent/Count",
            "showActions": "#show", "hideActions": "#hide"},
            "ActionFlow#show": {"actionName": "show", "nodes": [{"EnableObject": {"actionTarget": "parent"}}]},
            "ActionFlow#hide": {"actionName": "hide", "nodes": [{"DisableObject": {"actionTarget": "parent"}}]},
            "children": [{"name": "parent", "active": false, "children": [{"name": "Count", "TextMesh": {}}]}]})");
    }
    /// Both index triggers go down in one frame, and come up in the next.
    void PullBoth() {
        for (Controller hand : {Controller::Left, Controller::Right}) player.State()[hand].trigger = 1.0f;
        // The step between press and release lets the panel see both triggers down in the same
        // frame. The second step leaves them up, so that a later pull is a new press.
        stage.Step();
        for (Controller hand : {Controller::Left, Controller::Right}) player.State()[hand].trigger = 0.0f;
        stage.Step();
    }

    Player player;
    Ref<UIRespawnNow> panel;
};

TEST_F(ARespawnPanel, BothTriggersRespawnEarlyOnlyOnceTheWaitIsOver) {
    // The respawn itself is 10 s away, so when the panel closes after about 4.1 s it can only be
    // the triggers that did it. The first pull, at 3 s, falls inside the 4 s wait.
    GameManager::OnRespawnNow.Raise(true, Time::Now() + 10.0f);
    stage.Run(3.0f);
    PullBoth();
    EXPECT_TRUE(panel->IsVisible()) << "3 s after the start is too soon";
    stage.Run(1.1f);
    PullBoth();
    EXPECT_FALSE(panel->IsVisible()) << "after 4 s it respawns at once";
    EXPECT_FALSE(GameManager::InhibitPausing);
}

// The dead cannot draw, so the game's panel asks for what they can do, and at a desk it names the keys.
TEST_F(ARespawnPanel, TheGamesPanelAsksForBothHandsClosedAndAtADeskSaysWhichKeysCloseThem) {
    UIRespawnNow& shipped = stage.Add<UIRespawnNow>(R"({"template": "UI/RespawnPanel"})");
    const auto showHint = [&] {
        GameManager::OnRespawnNow.Raise(true, Time::Now() + 10.0f);
        stage.Step();
        return Shown(shipped.GetObject(), "parent/Hint");
    };
    EXPECT_EQ(showHint(), "Close both hands to come back sooner");
    // Closes the panel, so that the next call of showHint opens it afresh and the hint is written
    // again for the desk.
    GameManager::OnRespawnNow.Raise(false, 0.0f);
    {
        // The keys are named while the simulator exists. It is gone at the end of this block,
        // before the grips below are set through the player's state.
        const DeskSimulator desk;
        EXPECT_EQ(showHint(), "Close both hands (E and Q) to come back sooner");
    }
    // The wait of 4 s counts from the second opening, so it has to pass before closed hands have
    // an effect. This panel answers to the grips, where the fixture's own answers to the index
    // triggers.
    stage.Run(4.1f);
    for (Controller hand : {Controller::Left, Controller::Right}) player.State()[hand].grip = 1.0f;
    stage.Step(2);
    EXPECT_FALSE(shipped.IsVisible());
}

TEST_F(ARespawnPanel, InHordeDeathShowsTheWaitAndNoHandCutsItShort) {
    mode->currentType = GameModeType::Horde;
    // No respawn event is raised: in Horde the death alone opens the panel, with a count from 4.
    AvatarBase::OnLocalPlayerDied.Raise(AvatarPlayer::GetLocalAvatar(), kZero);
    stage.Step();
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(Shown(panel->GetObject(), "parent/Count"), "Respawning in ... 4");
    stage.Run(2.0f);
    // Both triggers are pulled at 2 s and change nothing. The next run goes to about 4.1 s, past
    // the end of the count.
    PullBoth();
    EXPECT_TRUE(panel->IsVisible());
    stage.Run(2.1f);
    EXPECT_FALSE(panel->IsVisible()) << "closed when the wait ends";

    mode->currentType = GameModeType::Deathmatch;
    AvatarBase::OnLocalPlayerDied.Raise(AvatarPlayer::GetLocalAvatar(), kZero);
    stage.Step();
    EXPECT_FALSE(panel->IsVisible()) << "elsewhere a death alone opens nothing";
}

// Uses the plain panel fixture, with no game manager set up and no trigger, so that the clock and
// the event alone can close the panel.
TEST_F(APanelMatch, TheRespawnPanelCountsDownAndClosesAtTheRespawn) {
    AddMatch("");
    SpawnMe(true);
    UIRespawnNow& panel = stage.Add<UIRespawnNow>(R"({"name": "Respawn", "UIRespawnNow": {
        "respawnTrigger": "None", "countDownText": "parent/Count", "killedByText": "parent/By",
        "showActions": "#show", "hideActions": "#hide"},
        "ActionFlow#show": {"actionName": "show", "nodes": [{"EnableObject": {"actionTarget": "parent"}}]},
        "ActionFlow#hide": {"actionName": "hide", "nodes": [{"DisableObject": {"actionTarget": "parent"}}]},
        "children": [{"name": "parent", "active": false, "children": [{"name": "Count", "TextMesh": {}}, {"name": "By", "TextMesh": {}}]}]})");
    Object& shown = *panel.GetObject().Find("parent");

    GameManager::OnRespawnNow.Raise(true, Time::Now() + 3.0f);
    stage.Step();
    EXPECT_TRUE(panel.IsVisible() && shown.IsActiveSelf());
    EXPECT_TRUE(GameManager::InhibitPausing);
    // One step after the start slightly less than 3 s are left, which rounds up to 3. After a
    // further 1.2 s about 1.8 s are left, shown as 2. The last run passes the 3 s mark.
    EXPECT_EQ(Shown(shown, "Count"), "Respawning in ... 3");
    stage.Run(1.2f);
    EXPECT_EQ(Shown(shown, "Count"), "Respawning in ... 2") << "whole seconds, rounded up";
    stage.Run(2.0f);
    EXPECT_FALSE(panel.IsVisible() || shown.IsActiveSelf()) << "closed at the respawn time";
    EXPECT_FALSE(GameManager::InhibitPausing);

    GameManager::OnRespawnNow.Raise(true, Time::Now() + 10.0f);
    // Raised with false, the event closes the panel at once: no step is needed, and the 10 s just
    // announced no longer count.
    GameManager::OnRespawnNow.Raise(false, 0.0f);
    EXPECT_FALSE(panel.IsVisible()) << "closed by the respawn's end";
}

}  // namespace
}  // namespace qh
