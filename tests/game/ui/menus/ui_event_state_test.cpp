/*
 * Checks the panel of a launch station that reacts to how near the player stands, and the end
 * menu. The fixture puts the player on solid ground and the station 10 m ahead, then teleports him
 * along z and lets time pass. Distance drives the show and hide flows, joining and leaving the
 * EventLauncher, the visible controllers, the status text and the pause block. The panel is found
 * through its children's names and paths, so the JSON layout and the paths in the tests have to
 * change together.
 */
#include "game/ui/menus/ui_event_state.h"

#include "engine/physics/collider.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/app/profile/player_profile.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/match/triggers/event_launcher.h"
#include "game/ui/menus/ui_end_menu.h"
#include "support/hands.h"

namespace qh {
namespace {

/// A launch station 10 m ahead of the player, with its panel's parts laid out as a scene has them.
std::string StationJson(bool requiresLocomotion) {
    // The braces are doubled because fmt reads the text as a format string; the one single pair
    // takes requiresLocomotion. The WaitForBool nodes keep a started flow running, so a test can
    // tell from IsRunning whether the panel was last shown or hidden.
    return fmt::format(R"({{"name": "Station", "position": [0, 0, 10], "NetView": {{}},
        "EventLauncher": {{"maxPlayers": 6, "requiresLocomotion": {}}}, "UIEventState": {{"walkupUI": "1mini"}},
        "children": [
          {{"name": "1mini", "children": [
            {{"name": "ShowFlow", "ActionFlow": {{"actionName": "show", "nodes": ["WaitForBool"]}}}},
            {{"name": "HideFlow", "ActionFlow": {{"actionName": "hide", "nodes": ["WaitForBool"]}}}}]}},
          {{"name": "panel", "children": [{{"name": "button_text", "TextMesh": {{}}}},
                                         {{"name": "join_header", "scale": [2, 1, 1]}}]}},
          {{"name": "parent", "children": [{{"name": "ui_parent", "children": [
            {{"name": "icons", "children": [{{"name": "icon_arrow"}}, {{"name": "icon_exclamation"}}]}},
            {{"name": "parent", "children": [{{"name": "private_room", "children": [
              {{"name": "parent", "children": [{{"name": "tooltip_text"}}]}},
              {{"name": "box", "BoxCollider": {{"size": [0.2, 0.2, 0.05]}}}},
              {{"name": "checkmark"}}]}}]}}]}}]}}]}})",
                       requiresLocomotion);
}

class AWalkUpStation : public testing::Test {
protected:
    AWalkUpStation() {
        AddHands(stage);
        // Ground, or the player falls and is put back at its spawn point.
        stage.Add(R"({"position": [0, -0.5, 0], "BoxCollider": {"size": [60, 1, 60], "walkable": true}})");
        avatar = &SpawnLocalPlayer(stage);
    }

    Ref<UIEventState> AddStation(bool requiresLocomotion) {
        panel = &stage.Add<UIEventState>(StationJson(requiresLocomotion));
        launcher = panel->GetComponent<EventLauncher>();
        // Gives the new station two frames before a test reads its texts or moves the player.
        stage.Step(2);
        return panel;
    }
    Ref<Object> Part(std::string_view path) const { return panel->GetObject().Find(path); }
    std::string Status() const { return Part("panel/button_text")->GetComponent<TextMesh>()->Text(); }
    bool Running(std::string_view flow) const { return ActionFlow::Find(&panel->GetObject(), flow)->IsRunning(); }

    void StandAt(float z) {
        avatar->Teleport({0, 0, z});
        // A second of standing still: joining asks for a player who has come to rest, and the
        // flows need frames to change over.
        stage.Run(1.0f);
    }

    Stage stage;
    Ref<AvatarPlayer> avatar;
    Ref<UIEventState> panel;
    Ref<EventLauncher> launcher;
};

TEST_F(AWalkUpStation, JoinsAPlayerWhoStepsUpAndLetsHimGoAtTheControlsReachBeforeHidingAtTheWalkUpRadius) {
    AddStation(false);
    EXPECT_EQ(Status(), Localization::GetLocalizedText("ui/join_prompt"));
    EXPECT_NE(Status(), "ui/join_prompt") << "the terms are known";
    // The walk-up object is named after the station and is its direct child, although the panel it
    // serves is 1mini.
    EXPECT_TRUE(Part("1mini/Station_walkup") == nullptr && Part("Station_walkup")) << "below the station";

    struct Step {
        float z;
        bool shown;
        int joined;
        bool controllers;
        const char* status;
    };
    // The station stands at z = 10, so the distance is 10 - z. The order matters, as each row
    // starts from the state the last one left: at 6.5 the player has to leave a launch that he
    // joined at 8.5.
    const Step steps[] = {
        {5.0f, true, 0, false, "ui/join_prompt"},   // 5 m off: in the walk-up sphere
        {8.5f, true, 1, true, "ui/options/ready"},  // 1.5 m off, standing still
        {6.5f, true, 0, false, "ui/join_prompt"},   // 3.5 m off: the launch is left, the panel stays
        {2.0f, false, 0, false, "ui/join_prompt"},  // 8 m off: hidden
    };
    for (const Step& step : steps) {
        StandAt(step.z);
        // Exactly one of the two flows may run, so showing has to stop the hide flow and the other
        // way round.
        EXPECT_EQ(Running("show"), step.shown) << step.z;
        EXPECT_EQ(Running("hide"), !step.shown) << step.z;
        EXPECT_EQ(launcher->GetNumJoined(), step.joined) << step.z;
        EXPECT_EQ(HandController::ControllersVisible(), step.controllers) << step.z;
        EXPECT_EQ(Status(), Localization::GetLocalizedText(step.status)) << step.z;
        EXPECT_TRUE(Part("parent/ui_parent/icons/icon_arrow")->IsActiveSelf()) << step.z;
    }
    EXPECT_FALSE(GameManager::InhibitPausing);
}

TEST_F(AWalkUpStation, ThatNeedsFreeMovementTellsATeleportingPlayerSoAndLeavesHimOut) {
    // Set before the station is added, so the panel knows the player as a teleporting one from the
    // start.
    GameManager::UserProfile()->enableTeleport = true;
    AddStation(true);
    const Ref<Object> header = Part("panel/join_header");

    // The same spot at which the player of the test above joins, 1.5 m off; only the way of moving
    // keeps him out.
    StandAt(8.5f);
    EXPECT_EQ(launcher->GetNumJoined(), 0);
    EXPECT_FALSE(HandController::ControllersVisible()) << "keeps his hands";
    EXPECT_EQ(Status(), Localization::GetLocalizedText("ui/options/locomotion"));
    EXPECT_FALSE(Part("parent/ui_parent/icons/icon_arrow")->IsActiveSelf());
    EXPECT_TRUE(Part("parent/ui_parent/icons/icon_exclamation")->IsActiveSelf());
    // Only the width changes, from the 2 of the JSON to 3.5. Going back needs the width remembered
    // from creation, as the scene may give it any value.
    EXPECT_EQ(header->LocalScale(), Vec3(3.5f, 1.0f, 1.0f));
    EXPECT_TRUE(GameManager::InhibitPausing);

    // 3.5 m off, still inside the walk-up sphere: the warning ends with the reach of the controls,
    // not with the panel.
    StandAt(6.5f);
    EXPECT_EQ(Status(), Localization::GetLocalizedText("ui/join_prompt"));
    EXPECT_TRUE(Part("parent/ui_parent/icons/icon_arrow")->IsActiveSelf());
    EXPECT_FALSE(Part("parent/ui_parent/icons/icon_exclamation")->IsActiveSelf());
    EXPECT_EQ(header->LocalScale(), Vec3(2.0f, 1.0f, 1.0f)) << "back at its width from creation";
    EXPECT_FALSE(GameManager::InhibitPausing);
}

TEST_F(AWalkUpStation, ReachesJustBeyondItsWalkUpRadius) {
    AddStation(false);
    // The limit lies between 6.29 and 6.31 m from the panel's position. The last case is the
    // centre itself, where the distance is zero.
    const std::pair<float, bool> cases[] = {{6.29f, true}, {6.31f, false}, {0.0f, true}};
    for (const auto& [distance, inRange] : cases) {
        EXPECT_EQ(panel->InRange(panel->Position() + Vec3(distance, 0.0f, 0.0f)), inRange) << distance;
    }
}

TEST_F(AWalkUpStation, ClearsItsPrivateRoomCheckOnEveryShowAndEnable) {
    AddStation(false);
    const Ref<Object> check = Part("parent/ui_parent/parent/private_room/checkmark");
    EXPECT_FALSE(panel->LaunchPrivateRoom());
    EXPECT_FALSE(check->IsActiveSelf());

    // The answer and the checkmark are checked in pairs throughout, since one could be cleared
    // without the other.
    panel->TogglePrivateRoom();
    EXPECT_TRUE(panel->LaunchPrivateRoom());
    EXPECT_TRUE(check->IsActiveSelf());
    // Show is called directly, without the player near, so the clearing cannot depend on his
    // walking up.
    panel->Show();
    EXPECT_FALSE(panel->LaunchPrivateRoom());
    EXPECT_FALSE(check->IsActiveSelf());

    panel->TogglePrivateRoom();
    // Switching the component off and on again must clear the choice as well, without any Show.
    panel->SetEnabled(false);
    panel->SetEnabled(true);
    EXPECT_FALSE(panel->LaunchPrivateRoom());
    EXPECT_FALSE(check->IsActiveSelf());

    // The result does not repeat the argument: it is true although the options are being hidden.
    // The station without a launcher below returns false even when asked to show them.
    EXPECT_TRUE(panel->ShowPrivateRoomOptions(false));
    EXPECT_FALSE(Part("parent/ui_parent/parent/private_room")->IsActiveSelf());
}

TEST(AStationWithoutLauncher, SaysSoAndStaysInert) {
    Stage stage;
    AddHands(stage);
    const Ref<UIEventState> panel =
        &stage.Add<UIEventState>(R"({"name": "Lonely", "UIEventState": {}, "children": [{"name": "1mini"}]})");
    EXPECT_TRUE(stage.log.Contains("[UIEventState] ERROR: Missing EventLauncher component: [Lonely]"));
    // The child 1mini is there, so it is the missing launcher that keeps the walk-up object from
    // being made.
    EXPECT_FALSE(panel->GetObject().Find("Lonely_walkup"));
    // Neither call may rely on the launcher; coming through both without a crash is the check.
    panel->Show();
    panel->Hide();
    EXPECT_FALSE(panel->ShowPrivateRoomOptions(true));
}

TEST(AnEndMenu, StartsItsShowFlowOrSaysItHasNone) {
    Stage stage;
    UIEndMenu::Show();  // none yet: nothing happens
    // IsValid comes first so that theEndMenu is not followed when there is no menu. A menu without
    // actions passes too.
    EXPECT_FALSE(UIEndMenu::IsValid() && UIEndMenu::theEndMenu->showActions);
    // Old has no actions, so if it had stayed the current menu, the show flow below could not run.
    stage.Add(R"({"name": "Old", "UIEndMenu": {}})");
    stage.Add(R"({"name": "Menu", "UIEndMenu": {"showActions": "#show"},
                  "ActionFlow#show": {"nodes": ["WaitForBool"]}})");
    ASSERT_TRUE(UIEndMenu::IsValid());
    EXPECT_EQ(UIEndMenu::theEndMenu->Name(), "Menu") << "the last created wins";
    UIEndMenu::Show();
    EXPECT_TRUE(UIEndMenu::theEndMenu->showActions->IsRunning());

    // The menu itself stays valid; only its flow is taken away, so Show gets as far as looking for
    // it and logs the lack.
    UIEndMenu::theEndMenu->showActions = nullptr;
    UIEndMenu::Show();
    EXPECT_TRUE(stage.log.Contains("[UIEndMenu]  show actions not defined!"));
}

}  // namespace
}  // namespace qh
