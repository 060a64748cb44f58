/*
 * Works a drawer, a gate and a crank in the range through simulated keys, mouse and wheel. Each
 * test finds its handle by type, steps up to it, grabs it, moves it and looks at how far it went.
 * The grab is asserted before anything is moved, since without it the rest would say nothing about
 * the handle.
 */
#include "../weapons/range.h"
#include "engine/audio/audio_source.h"
#include "game/hands/handles/crank.h"
#include "game/hands/handles/gate_handle.h"
#include "game/hands/handles/power_switch.h"
#include "support/desk.h"

namespace qh {
namespace {

using namespace testing;

/// The range's handles, worked with keys and a mouse.
class HandlesAtADesk : public Test {
protected:
    void SetUp() override { EnterRange(stage); }

    template <class T>
    T& Only() {
        // typeid compares the exact type, so an item of a derived class is not taken for its base.
        // The first match is returned, and a range without one throws, so callers need no null
        // check.
        for (const Ref<Grabbable>& item : Grabbable::AllItems) {
            Grabbable& each = *item;
            if (typeid(each) == typeid(T)) return static_cast<T&>(each);
        }
        ThrowFault("the range has no {}", typeid(T).name());
    }
    static Vec3 HandleOf(const Grabbable& item) { return item.Handle() ? item.Handle()->Position() : item.Position(); }

    Stage stage;
    Player player;
    Desk desk{stage, player};
};

TEST_F(HandlesAtADesk, TheWheelPullsTheDrawerOutAndPushesItBack) {
    auto& drawer = Only<SlidingHandle>();
    // With the reset off, the drawer cannot slide home by itself, and only the wheel can account
    // for its return.
    drawer.autoReset = false;
    desk.StepTo(HandleOf(drawer) + kLeft * 0.6f);
    desk.Grab(HandleOf(drawer));
    ASSERT_TRUE(drawer.IsGrabbed());
    desk.input.wheel = -3.0f;
    desk.Run(0.1f);
    EXPECT_TRUE(drawer.soundSpeaker->GetComponent<AudioSource>()->IsPlaying());
    desk.Run(0.4f);
    EXPECT_GT(drawer.DistanceMoved(), 0.1f);
    desk.input.wheel = 3.0f;
    desk.Run(0.5f);
    EXPECT_LT(drawer.DistanceMoved(), 0.05f);
    desk.LetGo();
    EXPECT_FALSE(drawer.IsGrabbed());
}

TEST_F(HandlesAtADesk, TheMouseAndTheWheelSwingTheGateUntilItOpensByItself) {
    auto& gate = Only<GateHandle>();
    const Object& swing = *gate.GetObject().Find("gate_pivot");
    const Vec3 hinge = swing.Position();
    desk.StepTo(HandleOf(gate) + kLeft * 0.6f);
    desk.Grab(HandleOf(gate));
    ASSERT_TRUE(gate.IsGrabbed());
    // The arm from hinge to handle is turned about the upright axis, which keeps the mouse on the
    // arc that the handle can follow. The drag covers only 30 degrees; the rest of the way to 64
    // has to come after the hand lets go.
    const Vec3 arm = HandleOf(gate) - hinge;
    desk.DragAlong([&](float part) { return hinge + AngleAxis(30.0f * part, kUp) * arm; }, 2);
    desk.LetGo();
    desk.Run(4.0f);
    EXPECT_NEAR(Angle(swing.LocalRotation(), kIdentity), 64.0f, 1.0f);
}

TEST_F(HandlesAtADesk, TheMouseWindsTheCrank) {
    auto& crank = Only<Crank>();
    const Vec3 hub = crank.GetObject().Parent()->Position();
    desk.StepTo(hub + kLeft * 0.6f);
    desk.Grab(HandleOf(crank));
    ASSERT_TRUE(crank.IsGrabbed());
    const Vec3 arm = HandleOf(crank) - hub;
    // The drag goes round by 400 degrees, more than a full turn, and 300 are asked for, which
    // leaves room for the crank to lag behind. The sign is dropped because only the amount
    // matters.
    desk.DragAlong([&](float part) { return hub + AngleAxis(-400.0f * part, kRight) * arm; }, 20);
    EXPECT_GT(std::abs(crank.distanceMoved), 300.0f);
    desk.LetGo();
}

}  // namespace
}  // namespace qh
