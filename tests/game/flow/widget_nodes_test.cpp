/*
 * Points a simulated player's hands, head and bullets at the widgets of a menu and reads back
 * lights, texts, variables and counters. Start builds the menu as one object: the flow under test,
 * a blackboard, plates to point at and three named flows, which the nodes call as #select, #hover
 * and #leave. Each run of such a flow adds one to its counter, so a test sees how often a callback
 * ran and not merely that it did. Both hands begin aimed at the sky, so nothing is hovered until a
 * test aims.
 */
#include "engine/graph/blackboard.h"
#include "engine/render/text/text_mesh.h"
#include "game/core/pools/object_pool.h"
#include "game/flow/action_flow.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/weapons/bullets/bullet.h"
#include "game/weapons/props/shootable_ui.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {
namespace {

using enum Controller;

// The centres of the plates A and B; they repeat the positions in Start's JSON and must change
// with them.
constexpr Vec3 kA{-1.0f, 1.5f, 3.0f};
constexpr Vec3 kB{1.0f, 1.5f, 3.0f};
// At the depth of the plates but 18.5 m above them, so a hand aimed here meets neither a plate nor
// the board.
constexpr Vec3 kSky{0.0f, 20.0f, 3.0f};

/// A board with two plates, A and B, each with a light; and three flows that count how often they have run.
class Widgets : public testing::Test {
protected:
    Widgets() {
        AddHands(stage);
        SpawnBareAvatar(stage);
        // The tracker is looked up after the hands and the avatar have been added. The gaze and
        // menu tests depend on the camera's pose that it follows.
        Scenes::FindAll<CameraTracker>().at(0)->SetEnabled(true);
        player.Aim(Left, kSky);
        player.Aim(Right, kSky);
    }

    // The nodes are pasted in as they stand, so several may be passed with commas between them. A
    // second call points menu at a new object with counters at zero and does not destroy the
    // earlier one. The board's front face, at z 3.01, touches the backs of the plates, which reach
    // from 2.99 to 3.01, so a ray from the player meets a plate first.
    void Start(const std::string& nodes, bool shootable = false) {
        menu = stage.Add(R"({"ActionFlow": {"nodes": [)" + nodes + R"(]},
            "Blackboard": {"variables": {"int": {"selects": 0, "hovers": 0, "leaves": 0, "choice": 10},
                                         "bool": {"on": false}, "float": {"level": 0}}},
            "ActionFlow#select": {"nodes": [{"IncrementInt": {"variable": "$selects"}}]},
            "ActionFlow#hover": {"nodes": [{"IncrementInt": {"variable": "$hovers"}}]},
            "ActionFlow#leave": {"nodes": [{"IncrementInt": {"variable": "$leaves"}}]},
            "children": [
              {"name": "A", "position": [-1, 1.5, 3], "BoxCollider": {"size": [0.8, 0.5, 0.02]}},
              {"name": "B", "position": [1, 1.5, 3], "BoxCollider": {"size": [0.8, 0.5, 0.02]}},
              {"name": "Board", "position": [0, 1.5, 3.02], "BoxCollider": {"size": [3, 1, 0.02]}},
              {"name": "LightA"}, {"name": "LightB"}, {"name": "Hint", "TextMesh": {}}]})");
        // Added before the flow starts, so that the widget finds its collider already shootable on
        // its first run.
        if (shootable) Part("A").AddComponent<ShootableUI>();
        menu->GetComponent<ActionFlow>()->StartActions();
    }
    // The result of Find is dereferenced at once, so the name must be one of the children made in
    // Start.
    Object& Part(std::string_view name) { return *menu->Find(name); }
    Blackboard& Board() { return *menu->GetComponent<Blackboard>(); }
    int Count(std::string_view name) { return Board().GetValue<int>(name); }
    std::string Hint() { return Part("Hint").GetComponent<TextMesh>()->Text(); }
    /// The names of the plates whose lights are on.
    std::string Lit() {
        // A always comes before B, so a single comparison with "", "A", "B" or "AB" covers both
        // lights.
        return std::string(Part("LightA").IsActive() ? "A" : "") + (Part("LightB").IsActive() ? "B" : "");
    }
    // The hand stays aimed at the point afterwards, so the hover outlasts the click.
    void Click(Vec3 point) {
        player.Aim(Right, point);
        player.Pull(Right);
    }
    void LookAt(Vec3 point) {
        player.LookAt(point);
        stage.Step(2);
    }

    Stage stage;
    Player player;
    Ref<Object> menu;
};

// Being hovered is a state of the button, not of a hand: it begins with the first hand that points
// and ends with the last.
TEST_F(Widgets, PointingLightsAButtonAndTheTriggerRunsItsFlowOnce) {
    Start(R"({"SimpleButton": {"collider": "A", "highlight": "LightA", "helperTextMesh": "Hint", "helperText": "Play",
                               "onHoverActions": "#hover", "onUnhoverActions": "#leave", "onSelectActions": "#select"}})");
    player.Pull(Right);
    EXPECT_FALSE(Part("LightA").IsActive());
    EXPECT_EQ(Count("selects"), 0);

    player.Aim(Right, kA);
    EXPECT_TRUE(Part("LightA").IsActive());
    EXPECT_EQ(Hint(), "Play");
    player.Pull(Right, 1.0f);
    EXPECT_EQ(Count("selects"), 1);

    // The left hand arrives before the right one leaves, so the button is pointed at throughout.
    // In the other order there would be a gap, and with it a leave and a second hover.
    player.Aim(Left, kA);
    player.Aim(Right, kSky);
    player.Pull(Left);
    EXPECT_EQ(Count("selects"), 2);
    EXPECT_EQ(Count("hovers"), 1) << "changing hands is no new hover";

    player.Aim(Left, kSky);
    EXPECT_FALSE(Part("LightA").IsActive());
    EXPECT_EQ(Hint(), "");
    EXPECT_EQ(Count("leaves"), 1);
}

// A ShootableUI on the collider changes what counts as a selection: the click below does nothing,
// and bullets do the toggling.
TEST_F(Widgets, AShootableCheckboxHeedsEachBulletOnceAndNotTheTrigger) {
    Start(R"({"SimpleCheckbox": {"collider": "A", "checkmark": "LightB", "backingVariable": "$on",
                                 "onSelectActions": "#select"}})",
          true);
    Click(kA);
    EXPECT_EQ(Count("selects"), 0);

    // The bullets are taken from the pool, so an object that carries it has to be in the stage
    // first.
    stage.Add(R"({"template": "Game/Effects", "ObjectPool": {}})");
    // The first bullet switches the box on and the second switches it off. A bullet that was
    // heeded twice would toggle it back and fail the check of its round.
    for (const bool on : {true, false}) {
        const Ref<Bullet> bullet = ObjectPool::Instantiate<Bullet>(Templates::Find("Bullets/Bullet"));
        bullet->GetObject().SetPosition(kA + kBack);
        // From (-1, 1.5, 2), one metre in front of plate A, towards its centre.
        bullet->Launch({nullptr, WeaponType::Punisher, 10.0f, kA + kBack, kA});
        stage.Run(0.3f);
        EXPECT_EQ(Board().GetValue<bool>("on"), on);
        EXPECT_EQ(Part("LightB").IsActive(), on);
    }
    EXPECT_EQ(Count("selects"), 2);
}

TEST_F(Widgets, ASliderEndsABurstOfChangesWithOneMoreRun) {
    Start(R"({"SimpleSlider": {"backingCollider": "Board", "slider": "LightA", "sliderStart": "A", "sliderEnd": "B",
                               "valueTextMesh": "Hint", "backingVariable": "$level", "onValueChangedActions": "#select"}})");
    stage.Run(1.0f);
    // x -1.3 lies before the start of the line, so the value is clamped to 0. That is what the
    // variable held already, so the callback does not run.
    Click({-1.3f, 1.5f, 3.01f});
    EXPECT_EQ(Hint(), "0.00");
    Click({0.0f, 1.5f, 3.01f});
    Click({0.5f, 1.5f, 3.01f});
    // There have been two changes, to 0.5 and to 0.75, but one run. The second change came too
    // soon after the first and is made up for by a single run when the burst is over.
    EXPECT_EQ(Count("selects"), 1);
    stage.Run(3.0f);
    EXPECT_EQ(Count("selects"), 2);
    EXPECT_EQ(Hint(), "0.75");
    // The handle moves on the line between the plates, so it keeps their z of 3.0 although the
    // click was at 3.01.
    EXPECT_THAT(Part("LightA").Position(), IsNear({0.5f, 1.5f, 3.0f}, 0.01f));
}

TEST_F(Widgets, ARadioControlFollowsItsVariableSilently) {
    Start(R"({"SimpleRadioControl": {"backingVariable": "$choice", "onValueChangedActions": "#select", "radioItems": [
               {"value": 10, "collider": "A", "highlight": "LightA"}, {"value": 20, "collider": "B", "highlight": "LightB"},
               {"value": 30}]}})");
    EXPECT_EQ(Lit(), "A");
    player.Aim(Right, kB);
    // A is lit as the current choice and B because it is pointed at.
    EXPECT_EQ(Lit(), "AB");
    player.Pull(Right);
    player.Aim(Right, kSky);
    EXPECT_EQ(Lit(), "B");
    EXPECT_EQ(Count("choice"), 20);

    // 30 is a valid item without a highlight and 99 is no item at all. Both leave the lights off,
    // but 99 is also logged. The callback's count stays at the one click, since writing the
    // variable does not run it.
    for (const auto& [choice, lit] : {std::pair(10, "A"), {30, ""}, {99, ""}}) {
        Board().SetValue("choice", choice);
        stage.Step();
        EXPECT_EQ(Lit(), lit);
    }
    EXPECT_EQ(Count("selects"), 1);
    EXPECT_EQ(stage.log.Count("an invalid value 99"), 1);
}

TEST_F(Widgets, AnOptionsMenuSelectsByTheAButtonOrByItsLights) {
    // Item A borrows the leave flow for its selection, so leaves counts how often A was chosen and
    // selects how often B was.
    Start(R"({"OptionsMenu": {"menuItems": [{"collider": "A", "highlight": "LightA", "onSelectActions": "#leave"},
               {"collider": "B", "highlight": "LightB", "onSelectActions": "#select", "onHoverActions": "#hover"}]}})");
    EXPECT_EQ(Lit(), "A");
    Click(kB);
    EXPECT_EQ(Count("hovers"), 1);
    EXPECT_EQ(Count("selects"), 0);
    // The trigger in Click got no further than hovering; it takes button One to select.
    player.Press(Right, Button::One, 0.2f);
    player.Aim(Right, kSky);
    EXPECT_EQ(Lit(), "B");
    EXPECT_EQ(Count("selects"), 1);
    EXPECT_EQ(Count("leaves"), 0);

    // A light switched on from outside counts as a choice: the menu puts out B and runs A's flow.
    Part("LightA").SetActive(true);
    stage.Step(3);
    EXPECT_EQ(Lit(), "A");
    EXPECT_EQ(Count("leaves"), 1);
}

TEST_F(Widgets, ANestedButtonsContainerGrowsWhileItIsPointedAtFromNearby) {
    Start(R"({"SimpleNestedButton": {"shrunkenContainerCollider": "A", "expandedContainerCollider": "Board",
               "buttonCollider": "B", "buttonOnSelectActions": "#select", "maxTraceDistance": 5,
               "containerOnHoverActions": "#hover", "containerOnUnhoverActions": "#leave"}})");
    player.Aim(Right, kA);
    // The board reaches from x -1.5 to 1.5 and so contains B. Once A has made the container grow,
    // moving on to B stays inside it, and no leave is counted.
    Click(kB);
    EXPECT_EQ(Count("hovers"), 1);
    EXPECT_EQ(Count("leaves"), 0);
    EXPECT_EQ(Count("selects"), 1);

    // At z 6 the board is beyond the trace distance of 5. It is scaled up by 3 so that the ray
    // would still cross it, which makes the distance the reason for the leave and not a miss.
    Part("Board").SetLocalScale(Vec3(3.0f));
    Part("Board").SetPosition({0.0f, 1.5f, 6.0f});
    player.Pull(Right);
    EXPECT_EQ(Count("leaves"), 1);
}

TEST_F(Widgets, GazeAndPointingFireOnTheirEdges) {
    // OnGaze and OnPoint are followed by Repeat, which starts the flow over so that later edges
    // are seen too; the gaze panel goes on by itself.
    for (const char* nodes :
         {R"({"SimpleGazePanel": {"collider": "A", "onHoverActions": "#hover", "onUnhoverActions": "#leave"}})",
          R"({"OnGaze": {"collider": "A", "gazeOn": "#hover", "gazeOff": "#leave"}}, "Repeat")",
          R"({"OnPoint": {"hand": "Left", "collider": "A", "pointOn": "#hover", "pointOff": "#leave"}}, "Repeat")"}) {
        Start(nodes);
        // None of the three nodes may heed the right hand: two watch the head and the third the
        // left hand.
        player.Aim(Right, kA);
        EXPECT_EQ(Count("hovers"), 0) << nodes;
        // Head and left hand visit the same points, so one loop serves all three nodes. On, off,
        // on, off makes two edges each way.
        for (const Vec3 point : {kA, kSky, kA, kSky}) {
            LookAt(point);
            player.Aim(Left, point);
        }
        EXPECT_EQ(Count("hovers"), 2) << nodes;
        EXPECT_EQ(Count("leaves"), 2) << nodes;
    }
}

TEST_F(Widgets, AMenuComesToThePlayerAndGoesWhenTheyLeave) {
    // With the head turned away from the world's z axis, an offset of [0, 0, 2] shows whether it
    // is laid along the view or along the world.
    LookAt({5.0f, 0.0f, 0.0f});
    Start(R"({"MoveToPlayerPosition": {"actionTarget": "B", "offset": [0, 0, 2]}}, {"WaitForLookAt": {"collider": "B"}},
             {"StartActions": {"actions": "#hover"}}, {"HideIfPlayerMoves": {"hideActions": "#leave"}})");
    EXPECT_THAT(Part("B").Position(), IsNear(CameraTracker::position() + CameraTracker::forward() * 2.0f));
    EXPECT_THAT(Part("B").Forward(), IsNear(kRight, 0.05f));
    // B now stands before the eyes, so the wait for a look is met and the flow goes on to
    // HideIfPlayerMoves; the single hover is the proof of that.
    stage.Step(3);
    EXPECT_EQ(Count("hovers"), 1);
    EXPECT_EQ(Count("leaves"), 0);

    // This moves the rig, two levels above the tracker, and not the head alone. 1.1 m in one step
    // is enough to run the hide action and end the flow.
    Object& rig = *CameraTracker::_transform()->Parent()->Parent();
    rig.SetPosition(rig.Position() + kBack * 1.1f);
    stage.Step();
    EXPECT_EQ(Count("leaves"), 1);
    EXPECT_FALSE(menu->GetComponent<ActionFlow>()->IsRunning());
}

}  // namespace
}  // namespace qh
