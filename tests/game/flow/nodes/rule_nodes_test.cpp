/*
 * Runs nodes that switch game rules, pointers, hands and weapons, and checks them by the state
 * they leave behind. Start() adds a fresh flow, whose first pass runs inside StartActions(), and
 * then steps the stage as often as the test asks. A flow that no longer runs has completed; one
 * that still runs is waiting or trying again. The rules live in the GameManager or in statics and
 * not in the flow, so they carry over from one Start() to the next within a test. LocalPlayer adds
 * hands and ground for nodes that act on a spawned avatar.
 */
#include "engine/graph/blackboard.h"
#include "engine/xr/simulated_devices.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/ui/hud/ui_name_tag.h"
#include "game/weapons/props/shootable_trigger.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"
#include "support/stage.h"

namespace qh {
namespace {

constexpr char kManager[] = R"({"name": "GameManager", "NetView": {}, "GameManager": {"inactivitySeconds": -1}})";

/// A flow that runs the nodes, and then the node of each branch that says which way it went.
class RuleNodes : public testing::Test {
protected:
    /// Runs the nodes; with `passes`, the flow's passes that follow too.
    Ref<ActionFlow> Start(const std::string& nodes, int passes = 0) {
        // The child Bow is a flow that does not start by itself and gives OnGesture something to
        // start. The variable "none" is a null object for a node that is to lack its target.
        flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + nodes + R"(]},
            "Blackboard": {"variables": {"text": {"way": ""}, "bool": {"on": true}, "Object": {"none": null}}},
            "children": [{"name": "Bow", "ActionFlow": {"autoStart": false, "nodes": ["WaitOneFrame"]}}]})");
        flow->StartActions();
        stage.Step(passes);
        return flow;
    }
    static std::string Branches(const std::string& node) {
        // The node comes with its outer brace still open, and the brace after the links closes it.
        // The first link is the way of success, the second that of failure.
        return node + R"(, "links": [[{"SetVar<text>": {"variable": "$way", "variableValue": "success"}}],
                                     [{"SetVar<text>": {"variable": "$way", "variableValue": "failure"}}]]})";
    }
    std::string Way() const { return flow->GetBlackboard()->GetValue<std::string>("way"); }

    Stage stage;
    Ref<ActionFlow> flow;
};

TEST_F(RuleNodes, SwitchesWriteTheGameManagersRules) {
    stage.Add(kManager);
    GameManager& manager = *GameManager::Instance();
    struct Case {
        const char* nodes;
        std::function<bool()> holds;
    };
    // The order matters in places: EnableLocomotion turns locomotion on, so the colocation case
    // that follows has to turn it off itself. EnableWeaponPowerup stores speed and ammo although
    // its enable is false. The second SetStartingWeaponLimit names no limit and leaves the 0 of
    // the first standing.
    const Case cases[] = {
        {R"({"EnableWeapons": {"enable": false}})", [&] { return !manager.EnableWeapons; }},
        {R"({"EnableReload": {"enable": false}})", [&] { return !manager.EnableReload; }},
        {R"({"EnableReloadQueueing": {"enable": false}})", [&] { return !manager.EnableReloadQueueing; }},
        {R"({"EnableHolstering": {"enable": false}})", [&] { return !manager.EnableHolstering; }},
        {R"("EnableAutoUnholstering")", [&] { return manager.EnableAutoUnholster; }},
        {R"({"EnableWeaponDropping": {"enable": false}})", [&] { return !manager.EnableWeaponDropping; }},
        {R"({"EnableScoring": {"enable": false}})", [&] { return !manager.enableScoring; }},
        {R"({"EnableStageAdvance": {"enable": false}})", [&] { return !manager.EnableStageAdvance; }},
        {R"({"EnablePausing": {"enable": false}})", [&] { return !manager.EnablePausing; }},
        {R"({"EnableLocomotion": {"enable": "$on", "enableEditor": false, "resetCameraVelocity": true}})",
         [&] { return manager.EnableLocomotion; }},
        {R"({"EnableColocation": {"enable": true, "locomotionFallback": false}})",
         [&] { return manager.EnableColocation && !manager.EnableLocomotion; }},
        {R"({"EnableWeaponPowerup": {"enable": false, "speedMultiplier": 2.5, "unlimitedAmmo": true}})",
         [&] { return manager.BulletSpeedMultiplier == 2.5f && manager.UnlimitedAmmo; }},
        {R"({"SetStartingWeaponLimit": {"weaponCountLimit": 0}}, "SetStartingWeaponLimit")",
         [&] { return manager.nextStartingWeaponLimit == 0; }},
        {R"({"DisableNameTags": {}})", [] { return UINameTag::disableNameTags; }},
        {R"({"EnableIKDebug": {"enableDebug": "$on"}})", [] { return AvatarPlayer::enableIKDebug; }},
        {R"({"EnableShootableTriggers": {"enable": false}})", [] { return !ShootableTrigger::EnableTriggers; }},
    };
    // The locomotion case expects it to be switched on, so it has to start off.
    manager.EnableLocomotion = false;
    for (const Case& test : cases) {
        // Checked before the node runs, or a rule that already had the wanted value would pass
        // without any work by the node.
        EXPECT_FALSE(test.holds()) << "before " << test.nodes;
        Start(test.nodes, 1);
        EXPECT_FALSE(flow->IsRunning()) << test.nodes;
        EXPECT_TRUE(test.holds()) << test.nodes;
    }

    // These need something that is not there: a mode, other players, a handle.
    Start(R"("EnableGodMode", {"EnableGhostAvatars": {"enable": false}}, "HideHolsteredWeapons", "DissolveAvatars",
             "SetAvatarDissolve", "EnableGrabbable", "EnablePlunger", "EnableEndMenu", "EnableRadialMenu",
             "EnableShooting", "EnableSpinning", "DisableSystemHomeKey")",
          1);
    EXPECT_FALSE(flow->IsRunning());
    EXPECT_FALSE(GameMode::GodModeEnabled());
}

TEST_F(RuleNodes, FingerPointersSwitchForTheChosenHands) {
    Object* lasers[2];
    for (const char* side : {"Left", "Right"}) {
        Object& tip = stage.Add(fmt::format(R"({{"name": "{}Tip", "FingerTip": {{"fingerTip": "{}"}},
                                                "children": [{{"name": "laser_pointer"}}]}})",
                                            side, side));
        lasers[side[0] == 'R'] = tip.Find("laser_pointer").Get();
    }
    const auto shown = [&] { return std::pair{lasers[0]->IsActive(), lasers[1]->IsActive()}; };
    ASSERT_EQ(shown(), std::pair(false, false));
    // The pointers keep their state between flows. A missing "hand" means both and a missing
    // "enable" means on, so the last node, which switches off the left alone, leaves the right one
    // shown.
    Start(R"({"EnableFingerPointer": {"hand": "Right"}})");
    EXPECT_EQ(shown(), std::pair(false, true));
    Start(R"({"EnableFingerPointer": {}})");
    EXPECT_EQ(shown(), std::pair(true, true));
    Start(R"({"EnableFingerPointer": {"hand": "Left", "enable": false}})");
    EXPECT_EQ(shown(), std::pair(false, true));
}

TEST_F(RuleNodes, WithoutAManagerOrAnAvatarTheyCompleteAndChangeNothing) {
    // No GameManager was added to this stage. The flow must still come to its end, so none of
    // these nodes may wait for what is absent.
    Start(R"({"EnableWeapons": {"enable": false}}, {"EnableColocation": {"enable": true}}, "PauseGame",
             "HidePauseMenu", "EnableWeaponPowerup", "SetStartingWeaponLimit", "SetLocalPlayerInvulnerable",
             "ResetPlayerHealth", "PlayTauntGesture", "CheckForWeapons")",
          1);
    EXPECT_FALSE(flow->IsRunning());
    EXPECT_EQ(stage.log.Count("[PlayTauntGesture] could not find local avatar"), 1);
    EXPECT_EQ(stage.log.Count("[CheckForWeapons] weaponPrefab not defined!"), 1) << "and carries on";
}

TEST_F(RuleNodes, NodesThatLackWhatTheyActOnFailAndTryAgain) {
    const char* cases[] = {R"({"EnableGazeHighlight": {}})", R"({"ForceGazeHighlight": {}})",
                           R"({"ResetGrabbableHandle": {}})", R"({"OnGesture": {"direction": "Left"}})",
                           R"({"OnGesture": {"direction": "Invalid", "actions": "$none"}})"};
    for (const char* nodes : cases) {
        Start(nodes);
        // One pass inside Start() and two from the steps make the three that the log count below
        // expects.
        stage.Step(2);
        EXPECT_TRUE(flow->IsRunning()) << nodes;
        // A flow left running would go on failing through the later cases and add to the count.
        flow->StopActions();
    }
    EXPECT_EQ(stage.log.Count("[ResetGrabbableHandle] grabble handle invalid on "), 3) << "once a pass";
}

TEST_F(RuleNodes, HandControllersAreThereOnlyWhenBothAre) {
    Start(Branches(R"({"CheckForHandControllers": {})"));
    EXPECT_EQ(Way(), "success");
    SimulatedDevices::Get().state[Controller::Right].connected = false;
    // The step lets the disconnected controller be noticed before the next flow looks.
    stage.Step();
    Start(Branches(R"({"CheckForHandControllers": {})"));
    EXPECT_EQ(Way(), "failure");
}

TEST_F(RuleNodes, PausingStoresTheStateAndRaisesTheEventOnRequest) {
    stage.Add(kManager);
    std::vector<bool> raised;
    GameManager::OnGamePaused.Subscribe(&stage, [&](bool paused) { raised.push_back(paused); });
    Start(R"({"PauseGame": {"paused": true}})");
    EXPECT_TRUE(GameManager::IsPaused());
    // The state has changed but the subscriber was not told, since fireOffPauseEvent was not
    // given.
    EXPECT_TRUE(raised.empty());
    Start(R"({"PauseGame": {"paused": false, "fireOffPauseEvent": "$on"}})");
    EXPECT_FALSE(GameManager::IsPaused());
    EXPECT_EQ(raised, std::vector<bool>{false});
}

/// The local player with its body and guns.
class LocalPlayer : public RuleNodes {
protected:
    void SetUp() override {
        AddHands(stage);
        // The box is 1 high and centred at -0.5, so its top lies at height 0.
        stage.Add(R"({"name": "Ground", "position": [0, -0.5, 0],
                      "BoxCollider": {"size": [40, 1, 40], "walkable": true}})");
    }
    /// Stands the player on the ground, past the spawn's own change of the hands.
    AvatarPlayer& Spawn() {
        AvatarPlayer& avatar = SpawnLocalPlayer(stage);
        stage.Run(1.0f);
        return avatar;
    }
};

TEST_F(LocalPlayer, TheHandsComeBackASecondAfterTheGestureUnlessSomeoneElseChangedThem) {
    Spawn();
    Start(R"({"PlayTauntGesture": {"tauntGesture": "SocialWave"}})");
    ASSERT_TRUE(flow->IsRunning());
    EXPECT_EQ(HandController::GetLastChangeReason(), "starting taunt sequence: show nothing");
    stage.Run(1.0f);
    EXPECT_TRUE(flow->IsRunning()) << "the gesture, and a second more";
    EXPECT_TRUE(stage.RunUntil([&] { return !flow->IsRunning(); }, 30.0f));
    EXPECT_EQ(stage.log.Count("[PlayTauntGesture] endTauntSequence"), 0);
    EXPECT_EQ(HandController::GetLastChangeReason(), "ending taunt sequence: restore");

    Start(R"({"PlayTauntGesture": {"tauntGesture": "SocialWave"}})");
    stage.Step();
    // This change comes between the start of the taunt and its end. The node must notice that the
    // hands are no longer as it left them and keep off, or it would overwrite the newer setup.
    HandController::ChangeHandConfiguration(true, false, true, HandController::HandConfigurationChange::Nothing,
                                            HandModelChange::Nothing, "another flow");
    EXPECT_TRUE(stage.RunUntil([&] { return !flow->IsRunning(); }, 30.0f));
    EXPECT_EQ(stage.log.Count("[PlayTauntGesture] endTauntSequence: the hand configuration changed mid-taunt - not "
                              "attempting to restore previous hand configuration"),
              1);
    EXPECT_EQ(HandController::GetLastChangeReason(), "another flow");
}

// Each frame the hand swings to its right and turns about the vertical at the given rate, and the node looks once.
TEST_F(LocalPlayer, OnGestureStartsItsFlowWhenTheChosenHandMakesTheGesture) {
    Spawn();
    struct Case {
        const char* node;
        float yawDegreesASecond;
        bool starts;
    };
    // Moving right is a plain Right gesture without any turn, while SwipeRight needs the turn as
    // well: the same motion fails at 0 degrees a second and succeeds at 900. The second case
    // watches the left hand, which stays still.
    const Case cases[] = {
        {R"({"OnGesture": {"hand": "Right", "direction": "Right", "actions": "/Bow"}})", 0.0f, true},
        {R"({"OnGesture": {"hand": "Left", "direction": "Right", "actions": "/Bow"}})", 0.0f, false},
        {R"({"OnGesture": {"hand": "Right", "direction": "SwipeRight", "actions": "/Bow"}})", 0.0f, false},
        {R"({"OnGesture": {"hand": "Right", "direction": "SwipeRight", "actions": "/Bow"}})", 900.0f, true},
        {R"({"OnGesture": {"hand": "Right", "direction": "YawRight", "actions": "/Bow"}})", 900.0f, true},
    };
    ControllerState& hand = SimulatedDevices::Get().state[Controller::Right];
    const TrackedPose rest = hand.pose;
    for (const Case& test : cases) {
        Start(test.node, 1);
        EXPECT_FALSE(flow->IsRunning()) << "a still hand makes no gesture, and the node goes on";
        // Each Start() adds a Bow of its own, so it is looked up under this flow.
        const Ref<ActionFlow> bow = flow->GetObject().Find("Bow")->GetComponent<ActionFlow>();
        bool started = false;
        // 18 frames at 72 a second are a quarter of a second. In that time the hand covers 1.5 / 4
        // = 0.375 along its path and, at 900 degrees a second or 12.5 a frame, turns by 225
        // degrees.
        for (int frame = 0; frame < 18 && !started; ++frame) {
            hand.pose.position += hand.pose.rotation * kRight * (1.5f / 72.0f);
            hand.pose.rotation = Euler(0.0f, test.yawDegreesASecond / 72.0f, 0.0f) * hand.pose.rotation;
            // The step comes first, so that the node sees the new pose. Bow waits just one frame,
            // so whether it runs has to be read right after the restart.
            stage.Step();
            flow->RestartActions();
            started = bow->IsRunning();
        }
        EXPECT_EQ(started, test.starts) << test.node << " " << test.yawDegreesASecond;
        // Back to the rest pose, with half a second for the jump to pass, so that it is not taken
        // for a gesture in the next case.
        hand.pose = rest;
        stage.Run(0.5f);
    }
}

TEST_F(LocalPlayer, OneWithoutWeaponsGetsItsOwnGunInBothHolstersAndInHand) {
    // This must run before the spawn, since the limit applies to the next spawn and is used up by
    // it.
    Start(R"({"SetStartingWeaponLimit": {"weaponCountLimit": 0}})");
    AvatarPlayer& avatar = Spawn();
    ASSERT_FALSE(avatar.HasWeapons()) << "the limit held for the spawn";
    ASSERT_TRUE(avatar.weaponPrefab);
    EXPECT_EQ(GameManager::Instance()->nextStartingWeaponLimit, -1) << "and for it alone";

    // Looked at in the same frame: open hands let go of what they hold.
    Start(R"({"CheckForWeapons": {"placeInHands": true}})");
    EXPECT_EQ(stage.log.Count("[CheckForWeapons] weaponPrefab not defined!"), 1) << "it takes the avatar's";
    const auto [left, right] = HandController::GetWeapons(false);
    for (const Ref<Weapon>& held : {left, right}) {
        ASSERT_TRUE(held);
        // The ending shows a copy made from the avatar's own prefab and not the prefab itself.
        EXPECT_EQ(held->GetObject().Name(), avatar.weaponPrefab->Name() + "(Clone)");
    }
    // This second run finds the guns already there, so both lookups must return the same two
    // objects.
    Start(R"({"CheckForWeapons": {}})");
    const auto [leftHolster, rightHolster] = HandController::GetWeapons(true);
    EXPECT_EQ(leftHolster, left) << "one with guns in hand gets no more";
    EXPECT_EQ(rightHolster, right);
}

}  // namespace
}  // namespace qh
