#include "game/match/triggers/event_trigger.h"

#include "engine/physics/collider.h"
#include "game/ui/menus/ui_event_state.h"
#include "support/hands.h"

namespace qh {
namespace {

/// A station's panel that says what it was asked to show.
struct Panel : Component, IEventState {
    std::string GetName() const override { return Name(); }
    Ref<Object> GetTransform() const override { return &GetObject(); }
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    void ShowController(Ref<AvatarPlayer>) override { controls = true; }
    void HideController(Ref<AvatarPlayer>) override { controls = false; }

    bool shown = false;
    bool controls = false;
};

TEST(AWalkUpVolume, ShowsTheStationNearAndOffersItsControlsToAPlayerStandingClose) {
    Stage stage;
    Types::Register<Panel>();
    AddHands(stage);
    // Ground, or the player falls and is put back at its spawn point.
    stage.Add(R"({"position": [0, -0.5, 0], "BoxCollider": {"size": [40, 1, 40], "walkable": true}})");
    const Ref<AvatarPlayer> avatar = &SpawnLocalPlayer(stage);
    Panel& panel = stage.Add<Panel>(R"({"name": "Station", "position": [0, 0, 6], "Panel": {}})");
    const Ref<SphereCollider> volume = EventTrigger::InitTrigger(&panel, 3.0f, 1.5f);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetObject().Name(), "Station_walkup");
    EXPECT_EQ(volume->GetObject().GetLayer(), Layer::AvatarTrigger);
    EXPECT_TRUE(volume->IsTrigger());
    stage.Step(2);

    struct Step {
        float z;
        bool shown;
        bool controls;
    };
    const Step steps[] = {
        {4.0f, true, false},   // inside, but farther than the controls' reach
        {5.0f, true, true},    // standing still within it
        {3.8f, true, false},   // stepped back
        {0.0f, false, false},  // out of the volume
    };
    for (const Step& step : steps) {
        // The local player stands where the rig puts its head, so it moves with the rig.
        avatar->Teleport({0, 0, step.z});
        stage.Run(1.0f);
        EXPECT_EQ(panel.shown, step.shown) << step.z;
        EXPECT_EQ(panel.controls, step.controls) << step.z;
    }

    // A player whose avatar goes while he stands at the station, as when a launch fails and he is dropped in anew,
    // sends no exit; the next avatar that walks up is counted in afresh.
    avatar->Teleport({0, 0, 5});
    stage.Run(1.0f);
    ASSERT_TRUE(panel.controls);
    panel.Hide();
    Destroy(&avatar->GetObject());
    stage.Step(2);
    const Ref<AvatarPlayer> next = &SpawnLocalPlayer(stage);
    next->Teleport({0, 0, 5});
    stage.Run(1.0f);
    EXPECT_TRUE(panel.shown);
    EXPECT_TRUE(panel.controls);
}

}  // namespace
}  // namespace qh
