#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/triggers/avatar_trigger.h"
#include "game/avatar/triggers/avatar_trigger_group.h"
#include "game/avatar/triggers/avatar_volumes.h"
#include "support/hands.h"
#include "support/room.h"

namespace qh {
namespace {

/// A player's avatar that triggers notice, made on every client of the room. It is wide enough to stand on all three
/// pads at once, from x = 2; on two from x = 1.
constexpr std::string_view kWalker = R"({"layer": "Player", "NetView": {}, "AvatarPlayer": {"handModelType": "Outlaw"},
    "SphereCollider": {"radius": 1.6}, "RigidBody": {"isKinematic": true}})";
// The walker's 1.6 m sphere reaches z = -3.4 from here, well short of the pads' near edge at z =
// -0.5, so coming here leaves all three.
constexpr Vec3 kAway{0, 0, -5};

/// Three triggers in a row, 2 m apart, Pad0 at the origin; made in the order that their names do not sort in.
std::string Group(int numAvatarsToActivate, float delay = 0.0f) {
    // The loop makes Pad2 at x = 4, then Pad1 at x = 2, then Pad0 at x = 0. A group that kept the
    // order of its children would therefore number them backwards, which the first test would
    // notice.
    std::string triggers;
    for (int i = 0; i < 3; ++i) {
        triggers += fmt::format(
            R"({}{{"name": "Pad{}", "position": [{}, 0, 0], "BoxCollider": {{"size": [1, 2, 1]}},
                "AvatarTrigger": {{"nextTriggerDelaySecs": {}, "enabledVisualIndicator": "/Pad{}/On"}},
                "children": [{{"name": "On"}}]}})",
            i ? ", " : "", 2 - i, 4 - 2 * i, delay, 2 - i);
    }
    return fmt::format(R"({{"name": "Pads", "NetView": {{}}, "AvatarTriggerGroup": {{"numAvatarsToActivate": {}}},
                            "children": [{}]}})",
                       numAvatarsToActivate, triggers);
}

Ref<AvatarPlayer> Walker(Stage& stage) {
    stage.DefineTemplate("Walker", kWalker);
    // Clients of a Room have joined already and keep their room; a lone stage gets an offline one,
    // because Network::Instantiate needs a room. The template must be defined before that call
    // too.
    if (!Network::InRoom()) {
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("pads");
    }
    const Ref<Object> walker = Network::Instantiate("Walker", kAway, kIdentity);
    stage.Step(2);
    return walker->GetComponent<AvatarPlayer>();
}

// Sets the position outright, so the walker touches nothing between its old place and the new one.
void StepTo(Stage& stage, AvatarPlayer& walker, Vec3 place) {
    walker.GetObject().SetPosition(place);
    stage.Step(2);
}

TEST(AvatarTriggers, AGroupFiresOnceWhenAllItsTriggersAreTakenAtOnce) {
    Stage stage;
    // With a target of 0 the group wants all of its triggers: two taken pads leave it unfired
    // below, and three fire it.
    AvatarTriggerGroup& group = stage.Add<AvatarTriggerGroup>(Group(0));
    const Ref<AvatarPlayer> walker = Walker(stage);
    ASSERT_TRUE(walker->IsLocalPlayer());
    const FastList<Ref<AvatarTrigger>>& pads = group.AllTriggers();
    ASSERT_EQ(pads.Count(), 3);
    EXPECT_EQ(pads[0]->Name(), "Pad0") << "by name, as every client numbers them";

    // The sphere spans x = -2.6 to 0.6, which meets Pad0 (-0.5 to 0.5) but not Pad1, which begins
    // at 1.5.
    StepTo(stage, *walker, {-1, 0, 0});
    EXPECT_EQ(pads[0]->CurrentAvatar(), Ref<AvatarBase>(walker));
    EXPECT_TRUE(pads[0]->GetObject().Find("On")->IsActiveSelf());
    EXPECT_EQ(group.ActivatedTriggers().Count(), 1);
    StepTo(stage, *walker, kAway);
    EXPECT_FALSE(pads[0]->CurrentAvatar());
    EXPECT_FALSE(pads[0]->GetObject().Find("On")->IsActiveSelf());
    EXPECT_EQ(group.ActivatedTriggers().Count(), 0);

    // From -0.6 to 2.6 the sphere covers Pad0 and Pad1 and stops short of Pad2, which begins at
    // 3.5.
    StepTo(stage, *walker, {1, 0, 0});
    EXPECT_EQ(group.ActivatedTriggers().Count(), 2);
    StepTo(stage, *walker, kAway);
    EXPECT_FALSE(group.Used()) << "two of three, then none, fire nothing";

    // The sphere now spans 0.4 to 3.6 and overlaps each outer pad by just 0.1 m. A smaller radius
    // or wider spacing would break this step.
    StepTo(stage, *walker, {2, 0, 0});
    EXPECT_EQ(group.ActivatedTriggers().Count(), 3);
    EXPECT_TRUE(group.Used());
    EXPECT_EQ(Network::CallCounts().at("OnTriggersActivated"), 1);
    StepTo(stage, *walker, kAway);
    StepTo(stage, *walker, {2, 0, 0});
    EXPECT_EQ(Network::CallCounts().at("OnTriggersActivated"), 1) << "once per arming";

    // A level re-arms it by name.
    EXPECT_EQ(group.GetObject().SendMessage("OnEnabled"), 1);
    EXPECT_FALSE(group.Used());
    // Stepping off first makes the return a fresh entry on all three pads, which takes the call
    // count from 1 to 2.
    StepTo(stage, *walker, kAway);
    StepTo(stage, *walker, {2, 0, 0});
    EXPECT_EQ(Network::CallCounts().at("OnTriggersActivated"), 2);
}

TEST(AvatarTriggers, WithATargetOfTwoTwoTakenPadsFireTheGroupForEveryClient) {
    Room room(2);
    // The order matters: the pads exist on both clients before they join, and the walkers come
    // after, since Walker would otherwise open an offline room.
    room.Each([](Stage& stage) { stage.Add(Group(2)); });
    room.Join();
    room.Each([](Stage& stage) { Walker(stage); });
    room.Run(0.5f);
    // Both lookups go by name at each call, because each client has its own copy of the pads.
    const auto pad = [](int index) { return Scenes::FindObject(fmt::format("Pads/Pad{}", index))->Position(); };
    const auto group = [] { return Scenes::FindObject("Pads")->GetComponent<AvatarTriggerGroup>(); };
    room.On(0, [&](Stage& stage) { StepTo(stage, *AvatarPlayer::GetLocalAvatar(), pad(0) - Vec3(1, 0, 0)); });
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_EQ(group()->ActivatedTriggers().Count(), 1);
        EXPECT_FALSE(group()->Used());
        EXPECT_TRUE(group()->AllTriggers()[0]->CurrentAvatar()) << "the other client shows who took it";
    });
    // Client 1 is not the master, so its call reaches everyone and must still leave the group
    // unfired.
    room.On(1, [&] { group()->GetComponent<NetView>()->CallByName("OnTriggersActivated", To::AllViaServer); });
    room.Run(0.5f);
    room.Each([&] { EXPECT_FALSE(group()->Used()) << "only the master's word fires the group"; });
    // At x = 5 this walker's sphere begins at 3.4 and touches only Pad2. With client 0 still on
    // Pad0, that makes the two pads the group wants.
    room.On(1, [&](Stage& stage) { StepTo(stage, *AvatarPlayer::GetLocalAvatar(), pad(2) + Vec3(1, 0, 0)); });
    EXPECT_TRUE(room.Until([&] { return group()->Used(); }));
    room.Each([] { EXPECT_EQ(Network::CallCounts().at("OnTriggersActivated"), 1); });
}

TEST(AvatarTriggers, ADelayedTriggerWaitsAndAOnceOnlyTriggerIgnoresWhatComesAfter) {
    Stage stage;
    const AvatarTriggerGroup& group = stage.Add<AvatarTriggerGroup>(Group(5, 2.0f));
    const Ref<AvatarPlayer> walker = Walker(stage);
    AvatarTrigger& pad = *group.AllTriggers()[0];
    StepTo(stage, *walker, {-1, 0, 0});
    ASSERT_TRUE(pad.CurrentAvatar());
    StepTo(stage, *walker, kAway);
    StepTo(stage, *walker, {-1, 0, 0});
    EXPECT_FALSE(pad.CurrentAvatar()) << "within 2 s of the entry";
    // The delay runs out while the walker stands on the pad. It must still leave and come back,
    // since a trigger takes an avatar on entry.
    stage.Run(2.0f);
    StepTo(stage, *walker, kAway);
    StepTo(stage, *walker, {-1, 0, 0});
    EXPECT_TRUE(pad.CurrentAvatar());

    // A delay of -1 makes the trigger disable itself at its first entry. It still lets go of its
    // avatar on exit, but takes nobody afterwards.
    AvatarTrigger& once = stage.Add<AvatarTrigger>(R"({"position": [0, 0, 10], "BoxCollider": {},
        "AvatarTrigger": {"nextTriggerDelaySecs": -1}})");
    StepTo(stage, *walker, {0, 0, 10});
    EXPECT_TRUE(once.CurrentAvatar());
    EXPECT_FALSE(once.IsEnabled());
    StepTo(stage, *walker, kAway);
    EXPECT_FALSE(once.CurrentAvatar());
    StepTo(stage, *walker, {0, 0, 10});
    EXPECT_FALSE(once.CurrentAvatar()) << "a disabled trigger still hears contacts, and ignores them";
}

/// The real local player on open ground, whose collision shape is its camera rig's, beside its avatar.
class LocalPlayerAtTriggers : public testing::Test {
protected:
    void SetUp() override {
        AddHands(stage);
        // The box's top face lies at y = 0 and reaches 20 m each way, so the player has footing at
        // z = 10, where the triggers go.
        stage.Add(R"({"position": [0, -0.5, 0], "BoxCollider": {"size": [40, 1, 40], "walkable": true}})");
        player = &SpawnLocalPlayer(stage);
        stage.Run(0.5f);
    }
    void WalkTo(Vec3 place) {
        player->Teleport(place);
        stage.Run(0.5f);
    }

    Stage stage;
    Ref<AvatarPlayer> player;
};

TEST_F(LocalPlayerAtTriggers, APadKnowsThePlayerWhoStepsOnAndOff) {
    const AvatarTrigger& pad = stage.Add<AvatarTrigger>(
        R"({"position": [0, 1, 10], "BoxCollider": {"size": [2, 2, 2]}, "AvatarTrigger": {}})");
    WalkTo({0, 0, 10});
    EXPECT_EQ(pad.CurrentAvatar(), player);
    WalkTo(kZero);
    EXPECT_FALSE(pad.CurrentAvatar());
}

TEST_F(LocalPlayerAtTriggers, AKillTriggerKillsTheLocalPlayerOfItsTeamOrOfAny) {
    player->SetPlayerTeam(Team::Blue);
    // The harmless case has to come first, as the player is dead after the other. The Red trigger
    // stays in place during the second pass, but has already been shown to spare a Blue player.
    for (const auto& [team, kills] : {std::pair{"Red", false}, {"Undefined", true}}) {
        stage.Add(fmt::format(R"({{"position": [0, 1, 10], "BoxCollider": {{"size": [2, 2, 2]}},
                                   "AvatarKillTrigger": {{"team": "{}"}}}})",
                              team));
        WalkTo({0, 0, 10});
        EXPECT_EQ(player->IsDead(), kills) << team;
        if (!kills) WalkTo(kZero);
    }
}

}  // namespace
}  // namespace qh
