/*
 * Runs small flows written as JSON in which a wait comes first and a SetVar after it, so reading
 * the variable done tells whether the wait has ended. A test starts a flow, causes what the wait
 * is for, steps the stage and then reads done from the flow's blackboard. The weapon and headset
 * events are static and can be raised without any real shot or movement. Since listeners are
 * shared through those events, several tests also ask HasSubscribers, to see that an ended or
 * stopped wait has let go.
 */
#include "engine/graph/blackboard.h"
#include "engine/render/text/text_mesh.h"
#include "engine/window/keys.h"
#include "engine/xr/headset.h"
#include "game/flow/action_flow.h"
#include "game/ui/menus/ui_keyboard.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

/// The tutorial's waits, each in a flow of its own that sets $done at its end; a gun raises the events by hand.
class TutorialNodes : public testing::Test {
protected:
    // The gun belongs to no flow, so it can later stand for a weapon that a wait was not told to
    // watch.
    TutorialNodes() { gun = &stage.Add<Weapon>(R"({"template": "Weapons/SixShooter", "name": "Gun"})"); }

    // The node is pasted into the list, so it must be one complete JSON value: an object with
    // settings, or a quoted name for the defaults. On return the flow has been started and stepped
    // once, and a wait for an event is already listening.
    Ref<ActionFlow> Start(const std::string& node) {
        const Ref<ActionFlow> flow =
            stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + node +
                                  R"(, {"SetVar<bool>": {"variable": "$done", "variableValue": true}}]},
            "Blackboard": {"variables": {"bool": {"done": false}}}})");
        flow->StartActions();
        stage.Step();
        return flow;
    }
    static bool Done(const Ref<ActionFlow>& flow) { return flow->GetBlackboard()->GetValue<bool>("done"); }
    // Raises the event without moving the gun. Two steps pass before the caller reads done, which
    // leaves room for the wait to end and for the SetVar behind it to run.
    void Holster(bool holstered) {
        Weapon::OnWeaponHolstered.Raise(*gun, nullptr, holstered);
        stage.Step(2);
    }

    // Members are destroyed in reverse order, so the reference to the gun goes before the stage
    // that holds the object.
    Stage stage;
    Ref<Weapon> gun;
};

TEST_F(TutorialNodes, AFistWaitWatchesItsOwnHandFromItsSecondRunAndAPresenceWaitTestsAtOnce) {
    AddHands(stage);
    SpawnBareAvatar(stage);
    Player player;
    // Squeezing the grip alone would leave the index finger pointing, so the touch on the trigger
    // goes along with it; opening the fist clears both.
    const auto fist = [&](Controller hand, bool closed) {
        player.State()[hand].grip = closed ? 1.0f : 0.0f;
        player.State()[hand].touches.Set(Touch::Trigger, closed);  // the index finger is down, not pointing
        stage.Step(2);
    };
    const Ref<ActionFlow> either = Start(R"({"WaitForFist": {"hand": "Either"}})");
    // A bare name takes the default hand, which is the right one: closing that fist ends this wait
    // and leaves the other running.
    const Ref<ActionFlow> right = Start(R"("WaitForFist")");
    fist(Controller::Right, true);
    EXPECT_TRUE(Done(right));
    EXPECT_FALSE(Done(either)) << "Either is the left hand";
    fist(Controller::Left, true);
    EXPECT_TRUE(Done(either));

    // Both states already hold when the waits start: a fist wait goes running on its first run without looking.
    const auto started = [&](const std::string& node) {
        // Unlike Start this takes no step, so the caller can see what StartActions has done by
        // itself.
        const Ref<ActionFlow> flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + node + R"(,
            {"SetVar<bool>": {"variable": "$done", "variableValue": true}}]},
            "Blackboard": {"variables": {"bool": {"done": false}}}})");
        flow->StartActions();
        return flow;
    };
    // Both fists are still closed from the calls above, so the condition is true from the outset.
    const Ref<ActionFlow> closed = started(R"("WaitForFist")");
    const Ref<ActionFlow> present = started(R"("WaitForUserPresent")");
    const Ref<ActionFlow> absent = started(R"({"WaitForUserPresent": {"isUserPresent": false}})");
    std::vector<std::pair<bool, bool>> seen;
    // The step sits in the loop's increment, so the first pair is read before any frame has
    // passed. It is (true, false): the presence wait has let the flow through within StartActions,
    // while the fist wait has gone running. One step later both are done.
    for (int run = 0; run < 3; ++run, stage.Step()) seen.emplace_back(Done(present), Done(closed));
    EXPECT_THAT(seen, testing::ElementsAre(std::pair(true, false), std::pair(true, true), std::pair(true, true)));
    // The user is there all along, so a wait for absence is still running after three steps.
    EXPECT_FALSE(Done(absent));
}

// None of these nodes names a weapon, so an event from any gun will do. The setting they filter by
// is the step, and the two kinds treat it differently: a holster wait insists on its own step, a
// reload wait does not.
TEST_F(TutorialNodes, WaitForTheAwaitedEventOfAnyWeaponOnly) {
    const Ref<ActionFlow> draw = Start(R"({"WaitForHolster": {"holsterStep": "Unholster"}})");
    Holster(true);
    EXPECT_FALSE(Done(draw)) << "holstering is no draw";
    Holster(false);
    EXPECT_TRUE(Done(draw));

    const Ref<ActionFlow> reload = Start(R"({"WaitForReload": {"reloadStep": "ChamberOut"}})");
    const Ref<ActionFlow> never = Start(R"({"WaitForReload": {}})");
    const Ref<ActionFlow> shot = Start(R"("WaitForShootWeapon")");
    // The event carries ReloadFinshed while the node asked for ChamberOut, and the wait ends all
    // the same. Leaving out reloadStep gives None, which no reload event satisfies.
    Weapon::OnWeaponReload.Raise(*gun, ReloadStep::ReloadFinshed);
    stage.Step(2);
    EXPECT_TRUE(Done(reload)) << "any stage of a reload";
    EXPECT_FALSE(Done(never)) << "a step of None never comes";
    EXPECT_FALSE(Done(shot));
    Weapon::OnWeaponFired.Raise(*gun, kZero, kForward);
    stage.Step(2);
    EXPECT_TRUE(Done(shot));
    EXPECT_FALSE(Weapon::OnWeaponFired.HasSubscribers()) << "a wait that has its event stops listening";
}

// Leaves a wait in three ways: by StopActions, by RestartActions while it is listening, and by the
// event itself.
TEST_F(TutorialNodes, AStoppedOrRestartedWaitLeavesNoSubscriptionBehind) {
    const Ref<ActionFlow> flow = Start(R"({"WaitForHolster": {"holsterStep": "Holster"}})");
    ASSERT_TRUE(Weapon::OnWeaponHolstered.HasSubscribers());
    flow->StopActions();
    EXPECT_FALSE(Weapon::OnWeaponHolstered.HasSubscribers());
    flow->StartActions();
    stage.Step();
    // The restart must drop the old subscription as the new one is taken. One left over would keep
    // HasSubscribers true after the last event.
    flow->RestartActions();
    stage.Step();
    Holster(true);
    EXPECT_TRUE(Done(flow));
    EXPECT_FALSE(Weapon::OnWeaponHolstered.HasSubscribers()) << "one subscription, ended by its own event";
}

// After 1.9 s the wait is still short of its 2 s; another 0.2 s makes 2.1 s and takes it past the
// limit.
TEST_F(TutorialNodes, ARecentreOrTheTimeOutEndsTheWaitForIt) {
    const Ref<ActionFlow> timed = Start(R"({"WaitForRecenter": {"defaultTimeoutSecs": 2}})");
    stage.Run(1.9f);
    EXPECT_FALSE(Done(timed));
    stage.Run(0.2f);
    EXPECT_TRUE(Done(timed));

    const Ref<ActionFlow> recentred = Start(R"("WaitForRecenter")");
    // Two frames are far too short for a time-out, so it is the event that ends this wait.
    Headset::OnRecentered.Raise();
    stage.Step(2);
    EXPECT_TRUE(Done(recentred));
    EXPECT_FALSE(Headset::OnRecentered.HasSubscribers());
}

TEST_F(TutorialNodes, APickupWaitWithNothingToWatchFailsAndAnItemCountsTakenOrDropped) {
    const Ref<ActionFlow> none = Start(R"("WaitForPickup")");
    stage.Step(2);
    EXPECT_FALSE(Done(none));

    // The flow has a child with the same name as the fixture's gun. The wait looks up sceneItem
    // among the flow's own children, so it must heed this gun and ignore the other.
    const Ref<ActionFlow> item =
        stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [{"WaitForPickup": {"sceneItem": "Gun"}},
        {"SetVar<bool>": {"variable": "$done", "variableValue": true}}]},
        "Blackboard": {"variables": {"bool": {"done": false}}},
        "children": [{"template": "Weapons/SixShooter", "name": "Gun"}]})");
    item->StartActions();
    stage.Step(2);
    Grabbable::OnItemPickedUp.Raise(*gun, true);
    stage.Step(2);
    EXPECT_FALSE(Done(item)) << "another gun";
    // The flag is false here, a drop and not a pick-up, and it ends the wait just as well.
    Grabbable::OnItemPickedUp.Raise(*item->GetObject().Find("Gun")->GetComponent<Weapon>(), false);
    stage.Step(2);
    EXPECT_TRUE(Done(item));

    // The first list of links runs when a tutorial is loaded and the second when none is. The
    // stage has loaded none, so the flow takes the second.
    const Ref<ActionFlow> branch =
        stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [{"IsTutorialLoaded": {}, "links": [
        [{"SetVar<text>": {"variable": "$pick", "variableValue": "tutorial"}}],
        [{"SetVar<text>": {"variable": "$pick", "variableValue": "elsewhere"}}]]}]},
        "Blackboard": {"variables": {"text": {"pick": ""}}}})");
    branch->StartActions();
    stage.Step(2);
    EXPECT_EQ(branch->GetBlackboard()->GetValue<std::string>("pick"), "elsewhere");
}

TEST_F(TutorialNodes, AKeyboardWaitEditsItsVariableInPlaceShowsEachKeyAndEndsWhenTheKeyboardCloses) {
    const Ref<ActionFlow> broken = Start(R"({"WaitForKeyboard": {}})");
    stage.Step(2);
    EXPECT_FALSE(Done(broken)) << "no keyboard and no place to pop up at";
    // Stopped before the next flow starts, which leaves a single keyboard wait in play.
    broken->StopActions();

    // The variable starts as Tex, so that editing in place can be told from starting afresh: one
    // key must give Texa and not just a.
    const Ref<ActionFlow> flow = stage.Add<ActionFlow>(
        R"({"ActionFlow": {"nodes": [{"WaitForKeyboard": {"keyboard": "Keyboard", "targetTransform": "Spot",
        "textVar": "$name", "textMesh": "Label"}}, {"SetVar<bool>": {"variable": "$done", "variableValue": true}}]},
        "Blackboard": {"variables": {"bool": {"done": false}, "text": {"name": "Tex"}}},
        "children": [{"template": "UI/Keyboard", "name": "Keyboard"}, {"name": "Label", "TextMesh": {}},
                     {"name": "Spot", "position": [1, 1.2, 2], "rotation": [0, 90, 0]}]})");
    const Ref<UIKeyboard> keyboard = flow->GetObject().Find("Keyboard")->GetComponent<UIKeyboard>();
    const Ref<TextMesh> label = flow->GetObject().Find("Label")->GetComponent<TextMesh>();
    flow->StartActions();
    stage.Run(0.3f);
    ASSERT_TRUE(keyboard->IsVisible());
    EXPECT_LT(Distance(keyboard->Position(), flow->GetObject().Find("Spot")->Position()), 1e-4f)
        << "it pops up at the target";
    EXPECT_EQ(label->Text(), "Tex");

    // A press and its release make one letter. The variable is read before any step, so OnKey
    // itself must have written it, whereas the label is given two steps to follow.
    keyboard->OnKey(true, "a");
    keyboard->OnKey(false, "a");
    EXPECT_EQ(flow->GetBlackboard()->GetValue<std::string>("name"), "Texa") << "the key writes through to the variable";
    stage.Step(2);
    EXPECT_EQ(label->Text(), "Texa");
    EXPECT_FALSE(Done(flow));

    // Return closes the keyboard and adds no character, so the text stays Texa.
    keyboard->OnSpecialKey(true, KeyCode::Return, "");
    stage.Step(2);
    EXPECT_TRUE(Done(flow)) << "closing the keyboard ends the wait";
    EXPECT_EQ(flow->GetBlackboard()->GetValue<std::string>("name"), "Texa");
}

}  // namespace
}  // namespace qh
