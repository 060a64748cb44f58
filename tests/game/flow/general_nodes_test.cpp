/*
 * Runs flow nodes written as JSON and reads their effect back from the object that carries them.
 * Start builds a new object for a node list and makes its first pass at once; the stage then moves
 * time on by steps or seconds. Results come from the blackboard, the label's text, the prop's
 * transform and material, or the stage's log. The variable $runs often serves as the witness that
 * a flow got past a node or that a node fired its actions.
 */
#include "engine/base/system/files.h"
#include "engine/base/text/format.h"
#include "engine/console/console.h"
#include "engine/graph/blackboard.h"
#include "engine/physics/collider.h"
#include "engine/render/text/text_mesh.h"
#include "game/flow/action_flow.h"
#include "game/flow/general/on_button.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

class Nodes : public testing::Test {
protected:
    /// Starts the nodes on an object that has variables, a text, a prop, and a second flow that counts its runs.
    void Start(const std::string& nodes) {
        // The argument is pasted between the brackets, so it is a comma-separated list without
        // brackets of its own. A node's actions reach the second flow as "#count". The variable i
        // starts at the lowest 32-bit int, so one step down overflows.
        flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + nodes + R"(]},
            "ActionFlow#count": {"nodes": [{"IncrementInt": {"variable": "$runs"}}]},
            "Blackboard": {"variables": {"int": {"i": -2147483648, "n": 7, "runs": 0}, "float": {"f": 3725.9},
                                         "text": {"s": "b"}, "bool": {"on": false}, "Object": {"label": "Label"}}},
            "children": [{"name": "Label", "TextMesh": {}},
                         {"name": "Prop", "position": [5, 0, 0], "MeshRenderer": {"mesh": {"box": [1, 1, 1]}}}]})");
        flow->StartActions();
    }
    std::string Var(std::string_view name) { return ToText(flow->GetBlackboard()->GetVariable(name)->GetValue()); }
    TextMesh& Label() { return *flow->GetComponentInChildren<TextMesh>(); }
    Object& Prop() { return *flow->GetObject().Find("Prop"); }

    Stage stage;
    Ref<ActionFlow> flow;
};

TEST_F(Nodes, ChangeVariables) {
    // A row holds the node, the variable to read and its text afterwards. Integer results wrap
    // around: the lowest int less 7 comes out at 2147483641, and divided by -1 it stays as it is.
    // An int divided by zero gives 0, a float gives inf. Time formats cut off the fraction: 3725.9
    // is 3600 + 120 + 5.9 seconds, hence 01:02:05.
    const std::array<const char*, 3> cases[] = {
        {R"({"Divide<int>": {"variable": "$i", "otherValue": -1}})", "i", "-2147483648"},
        {R"({"Divide<int>": {"variable": "$n", "otherValue": 0}})", "n", "0"},
        {R"({"Subtract<int>": {"variable": "$i", "otherValue": "$n"}})", "i", "2147483641"},
        {R"({"Add<int>": {"variable": "$i", "otherValue": -1}})", "i", "2147483647"},
        {R"({"Divide<float>": {"variable": "$f", "otherValue": 0}})", "f", "inf"},
        {R"({"CycleValue<text>": {"variable": "$s", "values": ["B", "c", "d"], "cycleDir": "Backwards"}})", "s", "d"},
        {R"({"CycleValue<int>": {"variable": "$n", "values": ["1", "07", "9"]}})", "n", "1"},
        {R"({"FormatText<float>": {"variable": "$f", "destVariable": "$s", "format": "hh:mm:ss"}})", "s", "01:02:05"},
        {R"({"FormatText<float>": {"variable": "$f", "destVariable": "$s", "format": "$"}})", "s", "$3725"},
        {R"({"FormatText<float>": {"variable": 59.9, "destVariable": "$s", "format": "hh:mm:ss"}})", "s", "00:00:59"},
        {R"({"FormatText<int>": {"variable": 754, "destVariable": "$s", "format": "mm:ss"}})", "s", "12:34"},
        {R"({"FormatText<float>": {"variable": "$f", "destVariable": "$s", "format": "{0:D2}"}})", "s", "b"},
        {R"({"GetObjectPosition": {"actionTarget": "Prop", "variable": "$s"}})", "s", "(5, 0, 0)"},
        {R"({"SetVar<text>": {"variable": "$s", "variableValue": "$$5"}})", "s", "$5"},
        {R"({"SetVar<int>": {"variable": "$n", "variableValue": "$"}})", "n", "7"},
    };
    // Some rows turn on what does not match: 7 is not found in "07", so the cycle goes to 1
    // instead of on to 9. The integer format D2 given a float leaves the destination at "b". In a
    // value, $$ stands for a plain dollar sign, while a lone $ leaves n at 7.
    for (const auto& [node, variable, expected] : cases) {
        // A new object puts the variables back to their starting values. No step follows, so these
        // nodes must finish within the first pass.
        Start(node);
        EXPECT_EQ(Var(variable), expected) << node;
    }
}

TEST_F(Nodes, KeepATextInStepUntilTheFlowStops) {
    // The wait keeps the two writers of the label apart, so that the first text can be read before
    // the second node replaces it.
    Start(R"({"SetText<float>": {"textMesh": "Label", "variable": 5.5, "format": "{feet:inches}"}}, "WaitOneFrame",
             {"DelayedTextUpdate<int>": {"textMesh": "$label", "variable": "$n"}})");
    EXPECT_EQ(Label().Text(), "5' 6\"");
    stage.Step();
    flow->GetBlackboard()->SetValue("n", 1234567);
    stage.Step();
    EXPECT_EQ(Label().Text(), "1,234,567");
    flow->StopActions();
    flow->GetBlackboard()->SetValue("n", 1);
    stage.Step(3);
    EXPECT_EQ(Label().Text(), "1,234,567");
}

TEST_F(Nodes, ARewriteOnADelayWaitsForGameTime) {
    Start(R"({"DelayedTextUpdate<float>": {"textMesh": "Label", "variable": "$f", "format": "$",
                                            "updateMode": "OnDelay"}})");
    EXPECT_EQ(Label().Text(), "$3725");
    flow->GetBlackboard()->SetValue("f", 12.7f);
    // The old text is still there after 0.2 s and the new one by 0.3 s, so the delay ends in
    // between. As 12.7 becomes $12, the fraction is cut off, not rounded.
    stage.Run(0.2f);
    EXPECT_EQ(Label().Text(), "$3725");
    stage.Run(0.1f);
    EXPECT_EQ(Label().Text(), "$12");
    // At scale zero game time stands still, so the delay never runs out and 99 does not reach the
    // label.
    Time::SetScale(0.0f);
    flow->GetBlackboard()->SetValue("f", 99.0f);
    stage.Run(1.0f);
    EXPECT_EQ(Label().Text(), "$12");
}

TEST_F(Nodes, CountDownAndCountAScoreToItsEndInSlowedTime) {
    Start(R"({"Countdown": {"textMesh": "Label", "startValue": 2, "endValue": 1, "format": "{0:D2}"}},
             {"CountScore": {"textMesh": "Label", "scoreValue": 250}})");
    stage.Run(1.4f);
    EXPECT_EQ(Label().Text(), "01");
    EXPECT_EQ(Label().GetColor().a, 1.0f);
    stage.Run(0.7f);
    Time::SetScale(0.25f);
    ASSERT_TRUE(stage.RunUntil([&] { return !flow->IsRunning(); }, 4.2f));
    EXPECT_EQ(Label().Text(), "250");
}

TEST_F(Nodes, TweenOneAfterAnother) {
    // Move holds the flow until it is done, while RotateAround lets it go on at once, so the turn
    // and the Lerp run side by side.
    Start(R"({"Move": {"actionTarget": "Prop", "offset": [0, 1, 0]}},
             {"RotateAround": {"actionTarget": "Prop", "axis": [0, 1, 0], "degrees": 450, "waitUntilDone": false}},
             {"Lerp<int>": {"variable": "$n", "endingValue": -10, "tweenType": "linear"}},
             {"AlphaFade": {"actionTarget": "Prop", "fromAlpha": 1, "toAlpha": 0.25}},
             {"FlashEmissive": {"actionTarget": "Prop", "tweenTime": 0.5}}, {"DisableObject": {"actionTarget": "Prop"}})");
    stage.Run(1.05f);
    EXPECT_THAT(Prop().Position(), IsNear({5, 1, 0}));
    // -1 is 8 of the 17 steps down from 7 to -10, so the Lerp is about half done here: 7 - 17 *
    // 0.5 = -1.5, cut to -1.
    EXPECT_EQ(Var("n"), "-1");
    stage.Run(2.5f);
    // Taken after the fade, when the prop has a material of its own: the standard one must keep
    // its alpha of 1.
    const Material& material = *Prop().GetComponent<Renderer>()->SharedMaterial();
    // 450 degrees is one full turn and 90 more, which leaves the prop facing right.
    EXPECT_THAT(Prop().Forward(), IsNear(kRight));
    EXPECT_EQ(material.GetColor().a, 0.25f);
    EXPECT_GT(material.GetColor("_EmissionColor").r, 0.9f);
    EXPECT_EQ(Material::Standard()->GetColor().a, 1.0f);
    stage.Run(0.6f);
    EXPECT_LT(material.GetColor("_EmissionColor").r, 0.02f);
    EXPECT_FALSE(Prop().IsActive());
}

TEST_F(Nodes, AFadeOfATextStartsFromTheAlphaThatItHas) {
    // The frame of waiting lets the test set the alpha to 0.5 before the fade reads it. Half way
    // up to 1 is then 0.5 + 0.5 * 0.5 = 0.75; a start from the node's fromAlpha of 0 would give
    // 0.5.
    Start(R"("WaitOneFrame", {"AlphaFade": {"actionTarget": "Label", "fromAlpha": 0, "tweenType": "linear"}})");
    Label().SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    stage.Run(0.5f);
    EXPECT_NEAR(Label().GetColor().a, 0.75f, 0.05f);
}

TEST_F(Nodes, EaseTheTimeScaleToAStandstill) {
    Start(R"({"LerpTimeScale": {"timeScale": 0, "setTimeScaleDirectly": true}}, {"WaitForSeconds": {"seconds": 0.5}})");
    // The scale is zero by the time the wait of 0.5 s begins, so the wait can end only if it does
    // not count scaled time.
    EXPECT_TRUE(stage.RunUntil([&] { return !flow->IsRunning(); }, 1.7f));
    EXPECT_EQ(Time::Scale(), 0.0f);
}

TEST_F(Nodes, FilesStayInTheDataFolder) {
    // The data folder is moved one level down, which puts keep.txt outside it yet still within the
    // folder that was in use before.
    const Files::Path outer = Files::DataDir();
    Files::SetDataDir(outer / "inner");
    Files::Write(outer / "keep.txt", "mine");
    // Three names lead out of the folder. In a/../../keep.txt the first .. takes back a and the
    // second climbs to the outer folder; the last name is an absolute path.
    Start(R"({"FileCreate": {}}, {"FileCreate": {"fileName": "a/../../keep.txt"}},
             {"FileRemove": {"fileName": "../keep.txt"}}, {"FileRemove": {"fileName": ")" +
          outer.string() + R"(/keep.txt"}},
             {"IncrementInt": {"variable": "$runs"}})");
    EXPECT_EQ(Files::Read(outer / "inner/output.txt"), "");
    EXPECT_EQ(Files::Read(outer / "keep.txt"), "mine");
    EXPECT_EQ(stage.log.Count("Refused the file name"), 3);
    EXPECT_EQ(Var("runs"), "1");
}

TEST_F(Nodes, AFileThatCannotBeWrittenIsLoggedAndPassed) {
    // Writing this file makes "taken" a folder, so no file of that name can be created. FileCreate
    // makes no folders itself, so missing/file.txt fails too, with its own message.
    Files::Write(Files::DataDir() / "taken/file.txt", "");
    Start(R"({"FileCreate": {"fileName": "taken"}}, {"FileCreate": {"fileName": "missing/file.txt"}},
             {"FileRemove": {"fileName": "taken/file.txt"}}, {"IncrementInt": {"variable": "$runs"}})");
    EXPECT_EQ(stage.log.Count("Cannot write"), 1);
    EXPECT_EQ(stage.log.Count("There is no folder"), 1);
    EXPECT_EQ(stage.log.Count("Wrote file"), 0);
    EXPECT_FALSE(Files::Exists(Files::DataDir() / "taken/file.txt"));
    EXPECT_EQ(Var("runs"), "1");
}

TEST_F(Nodes, SkipOrRetryWhatIsMissing) {
    // True means that the flow reaches the node after the given ones, false that a node holds it
    // by trying again or waiting. In a row with several names each of them has to let the flow
    // pass. EnableCollision passes without any collider when it includes the children, but holds
    // the flow when it does not.
    const std::pair<const char*, bool> goesOn[] = {
        {R"({"Dissolve": {"waitUntilDone": false}})", true},
        {R"({"Dissolve": {"actionTarget": "Label", "waitUntilDone": false}})", true},
        {R"({"FlashEmissive": {"waitUntilDone": false}})", true},
        {R"({"FlashEmissive": {"actionTarget": "Label", "waitUntilDone": false}})", true},
        {R"({"AlphaFadeToMultiple": {"targets": [null], "waitUntilDone": false}})", true},
        {R"({"EnableCollision": {"includeChildren": true}})", true},
        {R"("MoveToPlayerPosition", "SetTimeScale", "SetText3D", "SetTooltip", "Command")", true},
        {R"({"SimpleSlider": {}})", false},
        {R"("EnableCollision")", false},
        {R"("EnableComponent")", false},
        {R"("PlayAnimation")", false},
        {R"("MoveTowardsCamera")", false},
        {R"("SetText")", false},
        {R"("Countdown3D")", false},
        {R"("OnButtonUp")", false},
    };
    for (const auto& [nodes, expected] : goesOn) {
        Start(std::string(nodes) + R"(, {"IncrementInt": {"variable": "$runs"}})");
        stage.Step(2);
        EXPECT_EQ(Var("runs"), expected ? "1" : "0") << nodes;
    }
    EXPECT_EQ(stage.log.Count("Missing CameraTracker"), 1);
    EXPECT_EQ(stage.log.Count("[SetText3D] Error - the 3D text object"), 1);
}

TEST_F(Nodes, PlaceObjects) {
    // A row gives the nodes, then the prop's final position and forward direction. A local Move
    // sets the position, so (5, 0, 0) becomes (0, 1, 0), whereas the default adds its offset. A
    // yaw of 90 takes +x to -z, so the prop below a turned root swings to (0, 0, -5). Offsets from
    // a turned label follow its turn: (0, 0, 2) becomes (2, 0, 0).
    const std::tuple<const char*, Vec3, Vec3> cases[] = {
        {R"({"Move": {"actionTarget": "Prop", "translationSpace": "Local", "offset": [0, 1, 0]}})", kUp, kForward},
        {R"({"Rotate": {"angles": [0, 90, 0]}})", {0, 0, -5}, kRight},
        {R"({"LookAt": {"actionTarget": "Prop", "lookAtTarget": "Label"}})", {5, 0, 0}, kLeft},
        {R"({"Rotate": {"actionTarget": "Label", "angles": [0, 90, 0]}},
            {"MatchTransform": {"actionTarget": "Prop", "targetTransform": "Label", "offset": [0, 0, 2],
                                "angleOffset": [-90, 0, 0]}})",
         {2, 0, 0},
         kUp},
        {R"({"Attach": {"actionTarget": "Prop", "parent": "Label", "offset": [0, 1, 0]}},
            {"Scale": {"actionTarget": "Label", "scale": [3, 3, 3], "tweenTime": 0}})",
         {0, 3, 0},
         kForward},
        {R"({"Rotate": {"angles": [0, 90, 0]}}, {"Detach": {"actionTarget": "Prop"}})", kZero, kForward},
        {R"({"Rotate": {"actionTarget": "Label", "angles": [0, 90, 0]}},
            {"MoveToPosition": {"actionTarget": "Prop", "anchor": "Label", "offset": [0, 0, 2]}})",
         {2, 0, 0},
         kRight},
        {R"({"OffsetFrom": {"actionTarget": "Prop", "targetTransform": "Label", "offset": [0, 2, 0]}})",
         {0, 2, 0},
         kForward},
    };
    // An attached prop has its offset in the parent's scale, 1 * 3 = 3 up. A detached one ends at
    // the origin, unturned, and not where the turned parent had carried it.
    for (const auto& [nodes, position, forward] : cases) {
        Start(nodes);
        // Held before time runs on, because Detach takes the prop out from under the flow's
        // object, where a later search would miss it.
        const Ref<Object> prop = flow->GetComponentInChildren<MeshRenderer>()->GetObject();
        stage.Run(1.2f);
        EXPECT_THAT(prop->Position(), IsNear(position)) << nodes;
        EXPECT_THAT(prop->Forward(), IsNear(forward)) << nodes;
    }
}

TEST_F(Nodes, SwitchAndDissolveWhatIsBelowTheirTarget) {
    // The root has no collider of its own. Without includeChildren DisableCollision takes the
    // first one below it, A's, and B's stays on until the last node switches off both.
    Object& root = stage.Add(R"({"ActionFlow": {"autoStart": true, "nodes": [
          "DisableCollision", "Hide", {"SetLayer": {"layerIndex": 13, "includeChildren": true}},
          {"Dissolve": {"mode": "DissolveOut"}}, {"Hide": {"includeChildren": true}},
          {"DisableCollision": {"includeChildren": true}}]},
        "children": [{"name": "A", "BoxCollider": {}, "MeshRenderer": {}},
                     {"name": "B", "BoxCollider": {}, "MeshRenderer": {}}]})");
    const auto colliders = root.GetComponentsInChildren<Collider>();
    const auto renderers = root.GetComponentsInChildren<Renderer>();
    // Half a second falls within the dissolve, so the two nodes after it have not run yet.
    stage.Run(0.5f);
    EXPECT_FALSE(colliders[0]->IsEnabled());
    EXPECT_TRUE(colliders[1]->IsEnabled());
    EXPECT_TRUE(renderers[0]->IsEnabled());
    EXPECT_EQ(root.Find("B")->GetLayer(), Layer::Wood);
    stage.Run(0.6f);
    EXPECT_EQ(renderers[1]->SharedMaterial()->GetFloat("_Dissolve"), 1.0f);
    EXPECT_EQ(renderers[0]->SharedMaterial(), renderers[1]->SharedMaterial());
    EXPECT_FALSE(renderers[1]->IsEnabled());
    EXPECT_FALSE(colliders[1]->IsEnabled());
}

TEST_F(Nodes, WaitOutAClip) {
    Content::AddText("animations/Door.json", R"({"clips": {"Open": {"easing": "Linear",
        "keys": [{"time": 0}, {"time": 1, "pose": {"Leaf": [0, 90, 0]}}]}}})");
    Object& door = stage.Add(R"({"ClipPlayer": {"clips": ["Door/Open"]}, "children": [{"name": "Leaf"}],
        "ActionFlow": {"autoStart": true, "nodes": [{"PlayAnimation": {"animName": "Open"}}, "DisableObject"]}})");
    // The clip is one second long: at 0.95 s PlayAnimation still holds the flow, and at 1.05 s the
    // next node has switched the door off.
    stage.Run(0.95f);
    EXPECT_TRUE(door.IsActive());
    stage.Run(0.1f);
    EXPECT_FALSE(door.IsActive());
    EXPECT_THAT(door.Find("Leaf")->Forward(), IsNear(kRight, 0.05f));
}

// Three enumerations name the hands, each with other values.
TEST_F(Nodes, FeelAndShakeTheHandThatTheyName) {
    Player player;
    Start(R"({"OnStickAxis": {"hand": "Right", "direction": "Up", "actions": "#count"}}, "Repeat")");
    // The wrong hand first, then the named hand pushed mostly sideways: neither may count.
    player.PushStick(Controller::Left, {0.0f, 1.0f}, 0.1f);
    player.PushStick(Controller::Right, {1.0f, 0.2f}, 0.1f);
    EXPECT_EQ(Var("runs"), "0");
    player.PushStick(Controller::Right, {0.0f, 1.0f}, 0.1f);
    EXPECT_NE(Var("runs"), "0");

    const auto felt = [](Controller hand) { return SimulatedDevices::Get().Felt(hand).amplitude; };
    // The curve is stretched over the given seconds, so one second into two is its middle, 0.5.
    // Past the end the vibration drops to zero and does not hold the curve's last value.
    Start(R"({"SetControllerVibration": {"hand": "Left", "amplitude": [[0, 0], [1, 1]], "seconds": 2}})");
    stage.Run(1.0f);
    EXPECT_NEAR(felt(Controller::Left), 0.5f, 0.02f);
    EXPECT_EQ(felt(Controller::Right), 0.0f);
    stage.Run(1.1f);
    EXPECT_EQ(felt(Controller::Left), 0.0f);
}

TEST_F(Nodes, MakeConsoleVariablesAndRunCommands) {
    std::vector<std::string> heard;
    Console::Register("say", [&](std::string_view text) { return !heard.emplace_back(text).empty(); });
    // The name is trimmed and its case ignored, and 50 is held down to the maximum of 17. A
    // command written in the node is not split at the semicolon, so "say" gets "a; say b" as one
    // text. F0 rounds 3725.9 to 3726, unlike the $ format, which cuts it.
    Start(R"({"CreateCmdClampedInt": {"cmdName": " Speed ", "cmdValue": 50, "maxValue": 17}},
             {"InvokeConsoleCommand": {"cmd": "SPEED"}}, {"InvokeConsoleCommand": {"cmd": "say a; say b"}},
             {"FormatText<float>": {"variable": "$f", "destVariable": "$s", "format": "say {0:F0} s"}},
             {"InvokeConsoleCommand": {"cmd": "$s"}}, {"CreateCmdFloat": {"cmdName": "SPEED", "cmdValue": 99.5}},
             {"InvokeConsoleCommand": {"cmd": "speed"}})");
    EXPECT_EQ(stage.log.Count("speed = 17"), 1);
    EXPECT_EQ(stage.log.Count("speed = 99.5"), 1) << "a float, unclamped, in the place of the integer";
    EXPECT_THAT(heard, testing::ElementsAre("a; say b", "3726 s")) << "the last line came from a variable";
}

TEST_F(Nodes, ShowOnlyTheTipsForTheirScene) {
    for (const auto& [key, expected] :
         {std::pair("Saloon_Survival", "duck"), {"Mine", "No tooltips defined for scene: 'Mine'"}}) {
        Start(R"({"SetTooltip": {"textMesh": "Label", "keyName": ")" + std::string(key) + R"(", "tooltips": [
                   {"sceneName": "train", "tooltip": "jump"}, {"sceneName": "saloon", "tooltip": "duck"}]}})");
        EXPECT_EQ(Label().Text(), expected);
    }
}

TEST_F(Nodes, ALetGoFiresOnceForAButtonButAllTheWhileForATriggerAtRest) {
    Player player;
    // Repeat brings the flow back to the button node, so a release that fired twice would show in
    // the count.
    Start(R"({"OnButtonUp": {"button": "A", "actions": "#count"}}, "Repeat")");
    player.Press(Controller::Right, Button::One, 0.2f);
    player.Wait(0.2f);
    EXPECT_EQ(Var("runs"), "1");

    Start(R"({"OnButtonUp": {"button": "RightTrigger", "actions": "#count"}}, "Repeat")");
    player.Wait(0.1f);
    EXPECT_GE(std::stoi(Var("runs")), 5);
    // The edge lies just above 0.25, which itself is not pressed. 0.26 has to come last, because
    // the trigger stays there for the check that follows.
    for (const auto& [trigger, pressed] : {std::pair(0.25f, false), {0.26f, true}}) {
        player.State()[Controller::Right].trigger = trigger;
        stage.Step();
        EXPECT_EQ(ActionFlowData::OnButton::IsPressed(ActionFlowData::ActionButton::RightTrigger), pressed) << trigger;
    }
    const std::string pulled = Var("runs");
    player.Wait(0.1f);
    EXPECT_EQ(Var("runs"), pulled) << "a trigger pulled a little is not at rest";
}

TEST_F(Nodes, LogLinesEndWithTheGameTimeAtTheirLevel) {
    Start(R"({"DebugLog": {}}, {"ErrorLog": {"debugStr": "late"}})");
    using testing::Contains, testing::StartsWith, testing::Not;
    EXPECT_THAT(stage.log.Lines(), Contains(StartsWith(" Time: ")));
    EXPECT_THAT(stage.log.Lines(Log::Level::Error), Contains(StartsWith("late Time: ")));
    EXPECT_THAT(stage.log.Lines(Log::Level::Warning), Not(Contains(StartsWith(" Time: "))));
}

TEST_F(Nodes, APressFiresOnceAndLeavesItsLoop) {
    Player player;
    Start(R"("While", {"OnButton": {"button": "RemoteTrigger", "actions": "#count", "breakLoopWhenPressed": true}},
             "Loop", {"WaitForButton": {"button": "X", "actions": "#count"}})");
    player.Wait(0.2f);
    EXPECT_EQ(Var("runs"), "0");
    player.Pull(Controller::Left, 0.2f);
    // The first pull has broken the loop, so the second finds the flow waiting for X and is not
    // counted. Button one on the left controller is X.
    player.Pull(Controller::Left, 0.2f);
    EXPECT_EQ(Var("runs"), "1");
    player.Press(Controller::Left, Button::One, 0.1f);
    EXPECT_EQ(Var("runs"), "2");
}

}  // namespace
}  // namespace qh
