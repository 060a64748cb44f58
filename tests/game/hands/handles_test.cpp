/*
 * Moves a scripted right hand against drawers, a pump, dials, a crank, a lever and a gate, then
 * checks where they end up, whether the hand still holds them and how often their action flows
 * ran. The free helpers share that hand: Grab closes it on a prop, and Pull and Swing start from
 * wherever it is, so the order of calls matters. The grip stays closed when a prop lets go by
 * itself, so Release comes before a new Grab. One fixture runs a single stage, the other runs the
 * same props on two networked clients and compares what each sees.
 */
#include "engine/graph/blackboard.h"
#include "engine/physics/collider.h"
#include "game/hands/handles/crank.h"
#include "game/hands/handles/gate_handle.h"
#include "game/hands/handles/power_switch.h"
#include "game/hands/handles/rotating_handle.h"
#include "items.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using namespace testing;

/// Puts a prop within reach, with its origin at that height.
template <class T>
T& AddProp(Stage& stage, std::string_view name, float height) {
    // The format string needs doubled braces for the JSON object itself; the single pairs take the
    // name and the height.
    return stage.Add<T>(fmt::format(R"({{"template": "Props/{}", "position": [0.2, {}, 0.6]}})", name, height));
}

// Reaches for the item's separate handle if it has one, otherwise for its origin, and closes the
// grip there. Nothing here checks that the grab took, so tests can also use it on props that must
// refuse.
void Grab(Player& player, const Grabbable& item) {
    player.Reach(Right, item.Handle() ? item.Handle()->Position() : item.Position());
    player.Grip(Right);
}

// Moves the hand from where it is now in five equal parts, so 0.1 goes 0.02 at a time. A negative
// distance pushes forward. The closing wait lets the prop catch up before the caller measures it.
void Pull(Player& player, float metres) {
    const Vec3 from = HandOf(Right).Position();
    for (int step = 1; step <= 5; ++step) player.Reach(Right, from + kBack * metres * (float(step) / 5.0f));
    player.Wait(0.2f);
}

/// Takes the hand round `centre`.
void Swing(Player& player, Vec3 centre, Vec3 axis, float degrees) {
    // The arm is taken once and each step turns this first arm, so rounding does not add up. Steps
    // are at most 20 degrees: -50 gives CeilToInt(2.5) = 3 steps of about 16.7. Zero degrees gives
    // no steps, so the division is never reached.
    const Vec3 arm = HandOf(Right).Position() - centre;
    const int steps = CeilToInt(std::abs(degrees) / 20.0f);
    for (int step = 1; step <= steps; ++step)
        player.Reach(Right, centre + AngleAxis(degrees * float(step) / float(steps), axis) * arm);
    player.Wait(0.3f);
}

// Holds one stage with hands and an avatar, plus the latest counting flow, which Runs reads.
class Handles : public Test {
protected:
    Handles() {
        AddHands(stage);
        SpawnBareAvatar(stage);
    }

    /// A flow that counts its runs.
    Ref<ActionFlow> Counter() {
        // Each call replaces the flow that Runs looks at and starts again from zero. Runs
        // dereferences this reference, so Counter has to be called first.
        return counter = stage.Add<ActionFlow>(R"({"Blackboard": {"variables": {"int": {"runs": 0}}},
            "ActionFlow": {"nodes": [{"IncrementInt": {"variable": "$runs"}}]}})");
    }
    int Runs() const { return *FromValue<int>(counter->GetBlackboard()->GetVariable("runs")->GetValue()); }

    // Declared first so that it is destroyed last, after the reference to a flow that lives in it.
    Stage stage;
    Player player;
    Ref<ActionFlow> counter;
};

TEST_F(Handles, ADrawerSlidesBackUnlessItWasPulledFarEnoughToOpenByItself) {
    auto& drawer = AddProp<SlidingHandle>(stage, "Drawer", 0.0f);
    // Keeps an opened drawer open, so its end position can be measured below.
    drawer.autoReset = false;
    drawer.distanceToOpen = 0.2f;
    drawer.completedActions = Counter();
    const Vec3 closed = drawer.Position();

    Grab(player, drawer);
    // 0.1 is short of the 0.2 needed to open, so letting go sends the drawer back.
    Pull(player, 0.1f);
    EXPECT_THAT(drawer.Position(), IsNear(closed + kBack * 0.1f, 0.01f));
    player.Release(Right);
    player.Wait(1.0f);
    EXPECT_THAT(drawer.Position(), IsNear(closed));

    Grab(player, drawer);
    // 0.22 passes the 0.2 threshold. The drawer then drops the hand, which is still gripping, and
    // travels on to 0.35 by itself, farther than it was pulled.
    Pull(player, 0.22f);
    player.Wait(1.5f);
    EXPECT_FALSE(HandOf(Right).CurrentItem() || drawer.IsGrabbable());
    EXPECT_THAT(drawer.Position(), IsNear(closed + kBack * 0.35f, 0.01f));
    EXPECT_EQ(Runs(), 1);
}

TEST_F(Handles, ADrawerPulledOpenGlidesShutAndCanBePulledAgain) {
    auto& drawer = AddProp<SlidingHandle>(stage, "Drawer", 0.0f);
    drawer.onResetActions = Counter();
    drawer.autoResetFinishedSound = SoundRef::Find("props/latch");
    const Vec3 closed = drawer.Position();

    Grab(player, drawer);
    Pull(player, 0.4f);
    EXPECT_FALSE(HandOf(Right).CurrentItem() || drawer.IsGrabbable());
    player.Release(Right);
    // Measured after the release, as the start of the glide. One second later the drawer must have
    // come back by autoResetSpeed, which is therefore metres per second.
    const float open = Distance(drawer.Position(), closed);
    player.Wait(1.0f);
    EXPECT_NEAR(open - Distance(drawer.Position(), closed), drawer.autoResetSpeed, 0.01f);
    // The reset flow waits for the drawer to arrive; it does not run when the glide begins.
    EXPECT_EQ(Runs(), 0);

    ASSERT_TRUE(player.WaitUntil([&] { return Runs() == 1; }, 4.0f));
    EXPECT_THAT(drawer.Position(), IsNear(closed, 0.001f));
    // An emitter index of zero or more shows that the finishing sound was given a source.
    EXPECT_TRUE(drawer.IsGrabbable() && drawer.autoResetFinishedSound.Emitter() >= 0);
    Grab(player, drawer);
    Pull(player, 0.1f);
    EXPECT_THAT(drawer.Position(), IsNear(closed + kBack * 0.1f, 0.01f));
}

TEST_F(Handles, APlungerSwitchedOffIsLockedDarkAndParkedThreeQuartersOut) {
    auto& drawer = AddProp<SlidingHandle>(stage, "Drawer", 0.0f);
    drawer.glow = stage.Add(R"({"name": "Glow"})");
    const Vec3 closed = drawer.Position();
    drawer.EnablePlunger(false);
    // Three quarters of the 0.35 slide: 0.75 * 0.35 = 0.2625.
    EXPECT_THAT(drawer.Position(), IsNear(closed + kBack * 0.2625f, 0.001f));
    EXPECT_FALSE(drawer.IsGrabbable() || drawer.glow->IsActive());
    Grab(player, drawer);
    EXPECT_FALSE(drawer.IsGrabbed());

    player.Release(Right);
    drawer.EnablePlunger(true);
    EXPECT_TRUE(drawer.IsGrabbable() && drawer.glow->IsActive());
}

TEST_F(Handles, ALevelPutsHandlesOpenOrShut) {
    using enum GrabbableHandle::State;
    // The three props share the same x and z, so their heights are what keeps them apart.
    auto& drawer = AddProp<SlidingHandle>(stage, "Drawer", 0.0f);
    auto& pump = AddProp<ReloadHandle>(stage, "Pump", 1.2f);
    auto& gate = AddProp<GateHandle>(stage, "Gate", 2.5f);
    const Vec3 drawerShut = drawer.Position();
    const Vec3 pumpShut = pump.Position();
    const Object& hinge = *gate.GetObject().Find("gate_pivot");
    const Vec3 gateShut = hinge.Forward();

    const std::array<GrabbableHandle*, 3> handles{&drawer, &pump, &gate};
    for (GrabbableHandle* handle : handles) handle->ResetState(Opened);
    // A single step is enough, because ResetState puts a handle in place without a glide.
    stage.Step();
    EXPECT_THAT(drawer.Position(), IsNear(drawerShut + kBack * drawer.distanceToSlide, 0.001f));
    EXPECT_GT(Distance(pump.Position(), pumpShut), pump.distanceToSlide - 0.001f);
    EXPECT_NEAR(Angle(hinge.Forward(), gateShut), gate.fullyOpenedAngles.y, 0.5f);
    EXPECT_FALSE(drawer.IsGrabbable() || pump.IsGrabbable());
    EXPECT_TRUE(gate.IsGrabbable());  // a gate is never switched off

    for (GrabbableHandle* handle : handles) handle->ResetState(Closed);
    stage.Step();
    EXPECT_THAT(drawer.Position(), IsNear(drawerShut, 0.001f));
    EXPECT_THAT(pump.Position(), IsNear(pumpShut, 0.001f));
    EXPECT_LT(Angle(hinge.Forward(), gateShut), 0.5f);
    EXPECT_TRUE(drawer.IsGrabbable() && pump.IsGrabbable() && gate.IsGrabbable());
}

TEST_F(Handles, ALockedOrTwoHandedHandleStaysAndAStrayingHandLosesIt) {
    auto& drawer = AddProp<SlidingHandle>(stage, "Drawer", 0.0f);
    const Vec3 closed = drawer.Position();
    drawer.LockHandles(true);
    Grab(player, drawer);
    EXPECT_FALSE(drawer.IsGrabbed());

    player.Release(Right);
    drawer.LockHandles(false);
    // A drawer with a second handle needs both held. Nobody holds this one, so the drawer can be
    // grabbed but does not follow the pull.
    drawer.secondaryHandle = stage.Add<GrabbableHandle>(R"({"GrabbableHandle": {}, "NetView": {}})");
    Grab(player, drawer);
    Pull(player, 0.1f);
    EXPECT_TRUE(drawer.IsGrabbed());
    EXPECT_THAT(drawer.Position(), IsNear(closed));
    // The grip stays closed here; the distance of 0.6 alone must end the grab.
    player.Reach(Right, closed + kUp * 0.6f);
    EXPECT_FALSE(drawer.IsGrabbed() || HandOf(Right).CurrentItem());
}

TEST_F(Handles, ASlideSoundsWhileItMovesAndThroughAFrameOfNoTime) {
    // No hand takes part: the object is moved directly, and the speaker starts inactive and
    // silent, so any volume comes from the movement.
    auto& slide = stage.Add<SlidingHandle>(R"({"NetView": {},
        "SlidingHandle": {"soundSpeaker": "Speaker", "slideSound": "props/whoosh"},
        "children": [{"name": "Speaker", "active": false, "AudioSource": {"volume": 0}}]})");
    const AudioSource& source = *slide.soundSpeaker->GetComponent<AudioSource>();
    stage.Step();
    slide.GetObject().SetPosition(kForward * 0.1f);
    stage.Step();
    const float volume = source.volume;
    EXPECT_TRUE(volume > 0.0f && source.IsPlaying());

    // A frame with no duration shows no movement, but that must not be read as the end of the
    // slide. The volume has to stay exactly equal, not just close.
    Time::SetScale(0.0f);
    stage.Step();
    EXPECT_TRUE(source.volume == volume && source.IsPlaying());
    Time::SetScale(1.0f);
    // Once time runs again and the object stands still, the sound stops.
    stage.Step(2);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(Handles, AHandleThatGoesAwayGivesTheHandsModelBack) {
    // The first pass switches the drawer off, the second destroys a new one.
    for (const bool destroy : {false, true}) {
        auto& drawer = AddProp<SlidingHandle>(stage, "Drawer", 0.0f);
        // With a locked pose the hand model is parented into the drawer, so it would vanish along
        // with it unless handed back in time.
        drawer.poseLocks.linear = PoseLock::Locked;
        Grab(player, drawer);
        const Ref<Object> model = HandOf(Right).GetHandModel();
        ASSERT_TRUE(model->IsWithin(drawer.GetObject()));
        destroy ? Destroy(drawer.GetObject()) : drawer.GetObject().SetActive(false);
        stage.Step(2);
        // The reference is tested first, since a model destroyed with the drawer could not be
        // asked whether it is active.
        EXPECT_TRUE(model && model->IsActive() && !HandOf(Right).CurrentItem()) << destroy;
        player.Release(Right);
    }
}

TEST_F(Handles, APumpCompletesOnlyAfterAWholeStroke) {
    auto& pump = AddProp<ReloadHandle>(stage, "Pump", 1.2f);
    pump.completedActions = Counter();
    // The second number is the running total, not the runs of that stroke: 0.1 is too short, 0.25
    // adds one, and another 0.1 leaves it at one.
    for (const auto [stroke, runs] : {std::pair(0.1f, 0), {0.25f, 1}, {0.1f, 1}}) {
        Grab(player, pump);
        Pull(player, stroke);
        // Pushes 0.03 beyond the starting point, so the pump is sure to be fully home before the
        // next stroke.
        Pull(player, -stroke - 0.03f);
        player.Release(Right);
        EXPECT_EQ(Runs(), runs);
    }
}

TEST_F(Handles, ADialReportsEachStepAndCompletesOnlyWhenUnlocked) {
    auto& dial = AddProp<RotatingHandle>(stage, "Valve", 1.2f);
    std::vector<float> steps;
    // The event belongs to the class, not to this dial, so it would report any rotating handle in
    // the stage.
    RotatingHandle::OnHandleSnapTurned.Subscribe(&stage, [&](RotatingHandle&, float angle) { steps.push_back(angle); });
    Grab(player, dial);
    Swing(player, dial.Position(), kForward, -50.0f);
    // Angles are reported within a full circle, so -15 arrives as 345. The hand stops at -50, and
    // the last 15 degree step it has reached is -45, or 315.
    EXPECT_THAT(steps, ElementsAre(0.0f, 345.0f, 330.0f, 315.0f));
    EXPECT_LT(Angle(dial.Rotation(), Euler(0.0f, 0.0f, -45.0f)), 1.0f);

    dial.completedActions = Counter();
    // Zero turns snapping off, so the dial follows the hand smoothly.
    dial.rotationSnapDegrees = 0.0f;
    dial.rotationLimitMax = 30.0f;
    dial.completeOnMaxLimit = dial.locked = true;
    Swing(player, dial.Position(), kForward, 70.0f);
    // A locked dial drops the hand and leaves the completion flow alone. The same counter then
    // sees one run after unlocking.
    EXPECT_TRUE(!dial.IsGrabbed() && Runs() == 0);

    dial.locked = false;
    player.Release(Right);
    Grab(player, dial);
    Swing(player, dial.Position(), kForward, 40.0f);
    EXPECT_EQ(Runs(), 1);
}

TEST_F(Handles, ADialThatFollowsTheWristTurnsWithATwistOfIt) {
    auto& dial = AddProp<RotatingHandle>(stage, "Valve", 1.2f);
    dial.inputMode = RotatingHandle::InputMode::HandRotation;
    dial.rotationSnapDegrees = 0.0f;
    Grab(player, dial);
    // A reference into the player's own state, so writing to it twists the wrist without moving
    // the hand. Ten turns of -4 degrees, each taken from the starting rotation, end at -40.
    TrackedPose& hand = player.State()[Right].pose;
    const Quat wrist = hand.rotation;
    for (int step = 1; step <= 10; ++step) {
        hand.rotation = AngleAxis(-4.0f * float(step), kForward) * wrist;
        stage.Step(2);
    }
    player.Wait(0.3f);
    EXPECT_TRUE(dial.IsGrabbed());
    EXPECT_LT(Angle(dial.Rotation(), Euler(0.0f, 0.0f, -40.0f)), 1.0f);
}

TEST_F(Handles, ACrankWindsOneWayAndPutsItsLoadBackExactly) {
    auto& crank = AddProp<Crank>(stage, "Winch", 1.2f);
    crank.onRotateActions = Counter();
    // The crank itself travels round the hub, so the swing is centred on its parent.
    const Vec3 hub = crank.GetObject().Parent()->Position();
    const Object& weight = *crank.movers[0].mover;
    const Vec3 lowest = weight.Position();

    Grab(player, crank);
    // The wrong way round: the hand moves 40 degrees but the crank counts nothing.
    Swing(player, hub, kForward, 40.0f);
    EXPECT_NEAR(crank.distanceMoved, 0.0f, 1.0f);
    Swing(player, hub, kForward, -800.0f);
    EXPECT_FALSE(crank.IsGrabbed());
    EXPECT_GT(weight.Position().y, lowest.y + 0.7f);
    // Released by itself, the crank needs this time to let the weight all the way down. The tight
    // tolerance checks that no drift is left from winding.
    player.Wait(9.0f);
    EXPECT_THAT(weight.Position(), IsNear(lowest, 0.003f));
    EXPECT_EQ(Runs(), 2);
}

TEST_F(Handles, ALeverSnapsToItsEndAndThenRunsItsFlow) {
    auto& lever = AddProp<PowerSwitch>(stage, "Lever", 1.2f);
    const Object& flame = *lever.turnOnActions->GetObject().Find("Flame");
    const Vec3 upright = lever.pivot->Forward();
    Grab(player, lever);
    Swing(player, lever.pivot->Position(), lever.pivot->Right(), 100.0f);
    // Up to here the lever follows the hand, and its flow has not run.
    EXPECT_NEAR(Angle(upright, lever.pivot->Forward()), 100.0f, 2.0f);
    EXPECT_FALSE(flame.IsActive());
    // The hand is now at 135 degrees in all, and the lever covers the rest to 160 by itself, runs
    // its flow and lets go.
    Swing(player, lever.pivot->Position(), lever.pivot->Right(), 35.0f);
    EXPECT_NEAR(Angle(upright, lever.pivot->Forward()), 160.0f, 0.5f);
    EXPECT_TRUE(flame.IsActive() && !lever.IsGrabbed());

    // Down, it stays down until something that may reset it touches it.
    player.Release(Right);
    Collider& touch = stage.Add<Collider>(R"({"SphereCollider": {"radius": 0.05}})");
    // Called directly, so no real contact is needed. The wait matches the one after the second
    // touch, long enough for a reset to show if it had wrongly begun.
    lever.OnTriggerEnter(touch);
    player.Wait(0.6f);
    EXPECT_NEAR(Angle(upright, lever.pivot->Forward()), 160.0f, 0.5f);
    Grab(player, lever);
    EXPECT_FALSE(lever.IsGrabbed());
    player.Release(Right);
    lever.resetWhenTriggered = true;
    lever.OnTriggerEnter(touch);
    player.Wait(0.6f);
    EXPECT_LT(Angle(upright, lever.pivot->Forward()), 0.5f);
    Grab(player, lever);
    EXPECT_TRUE(lever.IsGrabbed());
}

// Runs the same prop on two clients with delayed messages. The tests use item inside Each and On,
// where it stands for the running client's own copy.
class HandlesInARoom : public Test {
protected:
    /// By default client 1 takes the prop, who is not the master.
    void Take(std::string_view prop, float height, int client = 1) {
        // The prop is added on both clients before they join, and the avatars only afterwards.
        room.Each([&](Stage& stage) {
            AddHands(stage);
            item = AddProp<ImmobileGrabbable>(stage, prop, height);
            start = item->Position();
        });
        room.Join();
        room.Each([](Stage& stage) { SpawnBareAvatar(stage); });
        // Well over the 50 ms delay, so both sides have settled before the grab.
        room.Run(0.3f);
        room.On(client, [&] { Grab(player, *item); });
    }

    Room room{2, {.delayMs = 50}};
    Player player;
    Ref<ImmobileGrabbable> item;
    Vec3 start;
};

TEST_F(HandlesInARoom, ADrawerMovesForBoth) {
    Take("Drawer", 0.0f);
    room.On(1, [&] { Pull(player, 0.2f); });
    // Gives the other client time to receive the movement and catch up.
    room.Run(0.5f);
    room.Each([&] { EXPECT_THAT(item->Position(), IsNear(start + kBack * 0.2f, 0.02f)); });
}

TEST_F(HandlesInARoom, AHandleTakenByAnotherPlayerLeavesTheFirstHand) {
    Take("Drawer", 0.0f, 0);  // the owner tells nobody that it has grabbed
    room.Run(0.5f);
    room.On(1, [&] { Grab(player, *item); });
    room.Run(0.5f);
    room.Each([&] {
        // IsGrabbed tells of a local hold, so it is true only for the client whose hand took the
        // drawer last.
        EXPECT_EQ(item->IsGrabbed(), room.Me() == 1);
        EXPECT_EQ(HandOf(Right).CurrentItem() != nullptr, room.Me() == 1);
    });
}

TEST_F(HandlesInARoom, AMalformedStopSoundIsNotPlayed) {
    Take("Drawer", 0.0f);
    // Sends the call from client 1 and listens on client 0, returning false if the clunk has not
    // started within 0.3 seconds.
    const auto isHeard = [&](int sound, Vec3 position, float volume) {
        room.On(1, [&] {
            item->GetComponent<NetView>()->CallByName("OnHandlePlaySound", To::All, {sound, position, volume});
        });
        return room.Until(0, [] { return SoundRef::Find("props/clunk").Emitter() >= 0; }, 0.3f);
    };
    // An index out of range, a position that is not a number and a volume that is not a number:
    // each must stay silent.
    EXPECT_FALSE(isHeard(2, kZero, 1.0f) || isHeard(0, Vec3(NAN), 1.0f) || isHeard(0, kZero, NAN));
    // The valid call shows that the silence above was not a broken connection. It goes last, as
    // its sound could make a later check succeed.
    EXPECT_TRUE(isHeard(0, kZero, 1.0f));
}

TEST_F(HandlesInARoom, AGateSwingsOpenForBoth) {
    Take("Gate", 1.1f);
    room.On(1, [&] { Pull(player, 0.3f); });
    room.Run(5.0f);
    // Measured against the world's forward axis, so both clients are held to the same angle rather
    // than to each other.
    room.Each([&] { EXPECT_NEAR(Angle(item->GetObject().Find("gate_pivot")->Forward(), kForward), 64.0f, 1.0f); });
}

TEST_F(HandlesInARoom, ACrankTurnsOnlyForWhoWindsIt) {
    Take("Winch", 1.2f);
    room.On(1, [&] { Swing(player, item->GetObject().Parent()->Position(), kForward, -90.0f); });
    room.Run(0.5f);
    // Winding is counted in degrees and as a positive number, although the swing is -90. The other
    // client's count stays near zero.
    room.Each([&] { EXPECT_NEAR(item.As<Crank>()->distanceMoved, room.Me() == 1 ? 90.0f : 0.0f, 5.0f); });
}

}  // namespace
}  // namespace qh
