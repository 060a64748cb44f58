/*
 * Checks what a bare throwable does as it leaves a hand: the share of velocity and spin it takes
 * along, how long its colliders stay off, and how it flies a launched arc. A test adds an item,
 * takes it through the simulated player or gives it straight to a hand, lets go, and reads the
 * rigid body. Tests that loop over several values destroy their item each round, since the next
 * one appears at the same spot.
 */
#include "game/weapons/throwables/throwable.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {
namespace {

using enum Controller;

constexpr Vec3 kShelf{0.3f, 1.3f, 0.7f};

bool CollidersOn(const Throwable& item) {
    const auto colliders = item.GetComponentsInChildren<Collider>();
    return std::ranges::all_of(colliders, [](const Ref<Collider>& c) { return c->IsEnabled(); });
}

// Not the opposite of CollidersOn: with one collider on and one off both are false, so a
// half-switched item passes neither check.
bool CollidersOff(const Throwable& item) {
    const auto colliders = item.GetComponentsInChildren<Collider>();
    return std::ranges::none_of(colliders, [](const Ref<Collider>& c) { return c->IsEnabled(); });
}

/// Counts the physics steps that simulate the item with its colliders off.
class StepWatch : public Component {
public:
    static void Describe(Type<StepWatch>&) {}

    Ref<Throwable> item;
    int stepsOff = 0;

private:
    // The reference is tested first, as a watch outlives its item in the looped test. The bool
    // then adds nothing or one.
    void OnPhysicsStep() override { stepsOff += item && CollidersOff(*item); }
};

class Throwables : public testing::Test {
protected:
    Throwables() {
        Types::Register<StepWatch>();
        AddHands(stage);
        SpawnBareAvatar(stage);
    }

    // Extra fields are pasted inside the Throwable object. Without gravity the velocity after a
    // release stays what the throw gave, and having two colliders lets a partial switch show up.
    Throwable& Add(std::string_view fields = "", Vec3 at = kShelf) {
        return stage.Add<Throwable>(fmt::format(
            R"({{"position": [{}, {}, {}], "NetView": {{"ownership": "TakeOver"}}, "Throwable": {{{}}},
                "RigidBody": {{"useGravity": false}}, "SphereCollider": {{"radius": 0.05}},
                "BoxCollider": {{"size": [0.02, 0.02, 0.2]}}}})",
            at.x, at.y, at.z, fields));
    }
    void Take(const Throwable& item) {
        player.Reach(Right, item.Position());
        player.Grip(Right);
    }

    Stage stage;
    Player player;
};

TEST_F(Throwables, AThrowTakesItsShareOfTheHandAndTheCollidersSitOutTwoPhysicsSteps) {
    for (const float share : {1.0f, 0.5f, 0.0f}) {
        Throwable& item = Add(fmt::format(R"("inheritVelocity": {})", share));
        Take(item);
        player.Throw(Right, {0, 1, 4});
        EXPECT_THAT(item.itemRB()->Velocity(), IsNear(Vec3(0, 1, 4) * share, 0.01f)) << share;
        EXPECT_FALSE(item.itemRB()->IsKinematic());
        EXPECT_TRUE(CollidersOff(item));
        if (share == 0.0f) EXPECT_TRUE(item.QueuedVelocities().empty());

        // Added after the throw, so it counts from the release. Six steps are more than the two
        // expected, so a third one with the colliders off would be seen.
        StepWatch& watch = stage.Add("{}").AddComponent<StepWatch>();
        watch.item = item;
        stage.Step(6);
        EXPECT_EQ(watch.stepsOff, 2) << share;
        EXPECT_TRUE(CollidersOn(item));
        item.DestroyItem();
    }
}

TEST_F(Throwables, TheReleaseGivesTheTrackedSpinTimesItsShare) {
    for (const float share : {1.0f, 0.5f, 0.0f}) {
        Throwable& item = Add(fmt::format(R"("inheritAngularVelocity": {})", share));
        Take(item);
        // A quarter turn a second about the vertical, as the wrist twists.
        for (int frame = 1; frame <= 40; ++frame) {
            // The angle is worked out from the frame number and not added up. Ninety degrees a
            // second is pi / 2, about 1.57 rad/s.
            player.State()[Right].pose.rotation = AngleAxis(90.0f * frame * Time::kFrameStep, kUp);
            stage.Step();
        }
        if (share > 0.0f) EXPECT_THAT(item.TrackedAngularVelocity(), IsNear(kUp * kPi * 0.5f, 0.5f));
        player.Release(Right);
        EXPECT_THAT(item.itemRB()->AngularVelocity(), IsNear(item.TrackedAngularVelocity() * share, 0.05f)) << share;
        // Near zero is not enough here: the check above would let 0.05 of spin through.
        if (share == 0.0f) EXPECT_EQ(item.itemRB()->AngularVelocity(), kZero);
        item.DestroyItem();
    }
}

TEST_F(Throwables, GrabbedAgainAtOnceTheCollidersStayOffUntilTheNextRelease) {
    Throwable& item = Add();
    Take(item);
    player.Throw(Right, {0, 0, 1});
    player.State()[Right].grip = 1.0f;
    // The grip is set and the pickup called directly, so the test steps no frame before the new
    // grab. The 0.3 s then outlast the two-step wait, which must not switch the colliders back on
    // in the hand.
    HandOf(Right).PickupItem(item);
    stage.Run(0.3f);
    EXPECT_EQ(item.CurrentHand(), &HandOf(Right));
    EXPECT_TRUE(CollidersOff(item));

    player.Release(Right);
    stage.Run(0.1f);
    EXPECT_TRUE(CollidersOn(item));
}

TEST_F(Throwables, AnArcLandsOnItsTargetAndStaysThereUnlessItFallsFreely) {
    Throwable& item = Add();
    HandOf(Right).PickupItem(item);
    const Vec3 start = item.Position();
    const Vec3 target = start + Vec3(0, 0, 4);
    item.Launch(HandOf(Right), 45.0f, 9.81f, target, false);
    EXPECT_FALSE(HandOf(Right).CurrentItem());

    float highest = start.y;
    for (int frame = 0; frame < 72; ++frame) {
        stage.Step();
        highest = std::max(highest, item.Position().y);
    }
    // sqrt(4 g) m/s at 45 degrees climbs a metre.
    EXPECT_NEAR(highest - start.y, 1.0f, 0.05f);
    EXPECT_THAT(item.Position(), IsNear(target, 0.07f));
    EXPECT_TRUE(item.itemRB()->IsKinematic());
}

TEST_F(Throwables, AnArcTooShortToFillTheQueueLeavesSlowerThanItFlew) {
    // Ahead by nothing, it ends at once; by 2 cm, it takes five frames and still averages over six.
    for (const float ahead : {0.0f, 0.02f}) {
        Throwable& item = Add();
        HandOf(Right).PickupItem(item);
        const Vec3 start = item.Position();
        item.Launch(HandOf(Right), 45.0f, 9.81f, start + kForward * ahead, true);
        if (ahead == 0.0f) {
            EXPECT_THAT(item.Position(), IsNear(start));
            EXPECT_FALSE(item.itemRB()->IsKinematic());
            // With no distance to cover there is no flight speed to pass on, and just the forward
            // push of 0.1 is left.
            EXPECT_THAT(item.itemRB()->Velocity(), IsNear(kForward * 0.1f));
        } else {
            ASSERT_TRUE(stage.RunUntil([&] { return !item.itemRB()->IsKinematic(); }, 1.0f));
            const std::span<const Vec3> samples = item.QueuedVelocities();
            ASSERT_EQ(samples.size(), 5u);
            Vec3 sum = kZero;
            for (const Vec3 sample : samples) sum += sample;
            // Five equal samples of 6 m/s make 5 when spread over six places, 2.5 when halved and
            // 2.6 with the push; dividing by five would give 3.1.
            EXPECT_THAT(item.itemRB()->Velocity(), IsNear(sum / 6.0f * 0.5f + item.Forward() * 0.1f, 1e-3f));
            EXPECT_LT(Length(item.itemRB()->Velocity()), Length(sum / 5.0f * 0.5f + item.Forward() * 0.1f));
        }
        item.DestroyItem();
    }
}

}  // namespace
}  // namespace qh
