/*
 * Works the pause menu through keyboard and mouse while a round is running. The fixture's
 * constructor brings the match to a started round; the tests then open the menu with Escape, pick
 * buttons with Hold, and read the outcome from GameManager, GameMode, the active scene and the
 * stage's log. Hold finds its target through Button, which throws unless the menu shows that
 * button, so the menu has to be open first.
 */
#include "engine/graph/blackboard.h"
#include "engine/scene/loading/scenes.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/net/net_manager.h"
#include "game/ui/menus/ui_radial_button.h"
#include "support/desk.h"

namespace qh {
namespace {

/// Someone at a desk alone in a round in the saloon, who presses Esc. The lobby's board and a death hold the pause
/// menu back, so nobody else plays.
class ThePauseMenu : public testing::Test {
protected:
    ThePauseMenu() {
        stage.Load("saloon");
        Blackboard::FindGlobal("levelGlobals")->SetValue("fastPath", true);
        NetManager::TakeOffline();
        GameMode::Get()->allowBots = false;
        // Throwing from the constructor keeps a test body from running without a round.
        if (!stage.RunUntil([] { return GameMode::RoundStarted(); }, 6.0f)) ThrowFault("no round started");
        desk.Run(5.0f);
    }

    static bool IsOpen() { return GameManager::Instance()->IsMenuVisible(); }
    static Vec3 Button(std::string_view name) {
        const Ref<Object> menu = GameManager::Instance()->pauseMenuObject;
        // The name is the last step of a path below the menu object: "button_yes" becomes
        // "Menu/Panel/button_yes".
        const Ref<Object> button = menu ? menu->Find("Menu/Panel/" + std::string(name)) : nullptr;
        if (!button || !button->IsActive()) ThrowFault("the menu shows no {}", name);
        return button->Position();
    }
    /// Aims at the button and holds the trigger until its ring has filled.
    void Hold(std::string_view name) {
        // The position is read once, before the press; the aim does not follow a menu that moves
        // during the hold.
        desk.LookAt(Button(name));
        desk.input.Press(KeyCode::MouseLeft);
        desk.Run(1.5f);
        desk.input.Release(KeyCode::MouseLeft);
        desk.Run(0.3f);
    }

    Stage stage;
    Player player;
    // Built from the two members above, so it has to stay declared after them.
    Desk desk{stage, player};
};

TEST_F(ThePauseMenu, ResumesTheGameOrLeavesForTown) {
    EXPECT_FALSE(stage.log.Contains("Could not find pause menu"));
    // Asserted because the test dereferences this button later on.
    ASSERT_TRUE(GameManager::Instance()->pauseMenuYesButton);
    ASSERT_TRUE(GameManager::Instance()->pauseMenuYesHomeButton);

    desk.Tap(KeyCode::Escape, 0.5f);
    ASSERT_TRUE(IsOpen());
    Hold("button_yes");
    EXPECT_FALSE(IsOpen()) << "resume left the menu up";
    EXPECT_TRUE(GameMode::IsValid()) << "resume left the match";

    desk.Tap(KeyCode::Escape, 0.5f);
    ASSERT_TRUE(IsOpen()) << "the menu opens again";
    EXPECT_FALSE(GameManager::Instance()->pauseMenuYesButton->IsActive()) << "the button kept its last press";
    Hold("button_yes_home");
    EXPECT_TRUE(stage.RunUntil([] { return Scenes::ActiveName() == "townhub"; }, 6.0f));
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(stage.log.Contains("[LoadScene] Invalid scene name"));
}

TEST_F(ThePauseMenu, ComesAlongWithTheControllersWhenThePlayerRespawnsUnderIt) {
    desk.Tap(KeyCode::Escape, 0.5f);
    ASSERT_TRUE(IsOpen());
    const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar();
    const Vec3 before = me->Position();
    me->ForceRespawnPlayer(0.0f, true, false, SpawnGroup::Team);
    // The move itself is the sign of the respawn: landing within 0.5 m of the old place would time
    // out here.
    ASSERT_TRUE(stage.RunUntil([&] { return Distance(me->Position(), before) > 0.5f; }, 3.0f)) << "no respawn";
    desk.Run(0.5f);

    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(HandController::ControllersVisible()) << "the menu is up with no laser to work it";
    // Button looks the position up again, so this compares where menu and player are after the
    // respawn.
    EXPECT_LT(Distance(Button("button_yes"), me->Position()), 3.0f) << "the menu stayed where the player was";
    Hold("button_yes");
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(HandController::ControllersVisible()) << "closing the menu did not give back the round's hands";
}

}  // namespace
}  // namespace qh
