/*
 * Plays a torch, a hammer, a catapult and a bottle on one local stage, mostly through a simulated
 * player's hand. SetUp has to build the range before an item can be looked up on its bench, and it
 * fetches the torch for every test. A test sets up a hold, a release, a throw or a launch, lets
 * the stage run, and then reads the item's own state.
 */
#include "bench.h"
#include "engine/graph/blackboard.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/action_flow.h"
#include "game/weapons/guns/utility/torch.h"
#include "game/weapons/throwables/bottle.h"
#include "game/weapons/throwables/catapult.h"
#include "game/weapons/throwables/hammer.h"

namespace qh {
namespace {

using enum Controller;
using Importance = DynamicLighting::Importance;

class HandyItems : public testing::Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        torch = OnBench<Torch>("Torch");
    }
    /// Asks the torch for its light once a frame, as the lighting does.
    std::pair<float, float> Watch(float secs) {
        // The change is taken across GetLightRadius and not across Step, so it shows how far one
        // query moves the modifier. The radius returned is that of the last frame asked.
        float mostChange = 0.0f;
        float radius = 0.0f;
        for (int frame = RoundToInt(secs / Time::kFrameStep); frame > 0; --frame) {
            const float before = torch->RadiusModifier();
            radius = torch->GetLightRadius();
            mostChange = std::max(mostChange, std::abs(torch->RadiusModifier() - before));
            stage.Step();
        }
        return {radius, mostChange};
    }

    Stage stage;
    Player player;
    Ref<Torch> torch;
};

TEST_F(HandyItems, ATorchHeldUpHighLightsFartherAndOneLyingDownLess) {
    TakeFromBench(player, *torch);
    EXPECT_EQ(torch->GetImportance(), Importance::Player);
    EXPECT_TRUE(IsHeard("throwables/torch"));
    player.Reach(Right, torch->Position() + kUp * 1.4f);
    ASSERT_GE(torch->Position().y - AvatarPlayer::GetLocalAvatar()->Position().y, 2.0f);
    const auto [high, risingStep] = Watch(1.2f);
    EXPECT_FLOAT_EQ(torch->RadiusModifier(), 1.5f);
    // The base radius may lie anywhere from 1.8 to 2.2, so with the modifier at 1.5 the light
    // reaches 2.7 to 3.3.
    EXPECT_GE(high, 1.8f * 1.5f);
    EXPECT_LE(high, 2.2f * 1.5f);
    EXPECT_LE(risingStep, 0.5f * Time::kFrameStep + 1e-5f);

    player.Throw(Right, {0, 0, -2});
    EXPECT_EQ(torch->GetImportance(), Importance::Important);
    // Going from 1.5 down to 0.75 at no more than 0.5 a second takes at least 1.5 s, so two
    // seconds leave room to settle.
    const auto [low, fallingStep] = Watch(2.0f);
    EXPECT_FLOAT_EQ(torch->RadiusModifier(), 0.75f);
    EXPECT_LE(low, 2.2f * 0.75f);
    EXPECT_LE(fallingStep, 0.5f * Time::kFrameStep + 1e-5f);
}

TEST_F(HandyItems, ATorchLetGoAgainstSomethingStaysThereAndOneThrownClearFalls) {
    TakeFromBench(player, *torch);
    player.Release(Right);
    stage.Run(0.5f);
    EXPECT_TRUE(torch->itemRB()->IsKinematic()) << "let go on the bench, it stays on the bench";
    EXPECT_FALSE(torch->CurrentHand());

    player.Grip(Right);
    ASSERT_EQ(torch->CurrentHand(), &HandOf(Right));
    player.Reach(Right, torch->Position() + kUp * 0.5f);
    player.Throw(Right, {-3, 1, 0});
    stage.Run(1.0f);
    EXPECT_FALSE(torch->itemRB()->IsKinematic()) << "contacts after the first tenth of a second hold nothing";
    EXPECT_LT(torch->Position().y, 0.5f);
}

TEST_F(HandyItems, ATorchThatBurnsOutGoesThatLongAfterItsDropUnlessTakenAgain) {
    torch->autoDestroyAfterSecs = 2.0f;
    TakeFromBench(player, *torch);
    player.Release(Right);
    stage.Run(1.5f);
    // The first drop would have ended it after 2 s. Taking it at 1.5 s zeroes the time, and
    // another second in the hand passes that old limit before the second drop starts a new count.
    player.Grip(Right);
    EXPECT_EQ(torch->AutoDestroyTime(), 0.0f);
    stage.Run(1.0f);
    player.Release(Right);
    const float dropped = Time::Now();
    EXPECT_TRUE(stage.RunUntil([&] { return !torch || !torch->GetObject().IsActive(); }, 3.0f));
    EXPECT_NEAR(Time::Now() - dropped, 2.0f, 0.1f);
}

TEST_F(HandyItems, TheHammersFlowsRunOncePerPickUpAndPerDrop) {
    Hammer& hammer = OnBench<Hammer>("Hammer");
    Object& flows = stage.Add(R"({"Blackboard": {"variables": {"int": {"ups": 0, "downs": 0}}},
        "ActionFlow#up": {"nodes": [{"IncrementInt": {"variable": "$ups"}}]},
        "ActionFlow#down": {"nodes": [{"IncrementInt": {"variable": "$downs"}}]}})");
    // Both flows sit on one object and share its blackboard. They are told apart by their order in
    // the JSON, so up must stay first.
    hammer.pickedUpActions = flows.GetComponents<ActionFlow>()[0];
    hammer.droppedActions = flows.GetComponents<ActionFlow>()[1];
    const auto count = [&](std::string_view name) {
        return ToText(hammer.pickedUpActions->GetBlackboard()->GetVariable(name)->GetValue());
    };

    TakeFromBench(player, hammer);
    EXPECT_TRUE(hammer.IsPickedUp());
    player.Release(Right);
    EXPECT_FALSE(hammer.IsPickedUp());
    EXPECT_EQ(count("ups"), "1");
    EXPECT_EQ(count("downs"), "1");

    // Taken from one hand by the other, it is let go inside the new grab.
    player.Grip(Right);
    // The right hand's new grip makes two pick-ups and the left hand's makes three; the forced
    // let-go between them is the second drop.
    HandOf(Left).PickupItem(hammer);
    EXPECT_EQ(hammer.CurrentHand(), &HandOf(Left));
    EXPECT_EQ(count("ups"), "3");
    EXPECT_EQ(count("downs"), "2");
}

TEST_F(HandyItems, TheCatapultFlingsWhatLiesInItsBasketAlongItsDirection) {
    const Ref<Catapult> catapult = Scenes::FindAll<Catapult>().front();
    ThrowableBottle& bottle = OnBench<ThrowableBottle>("Bottle");
    bottle.GetObject().SetPosition(catapult->GetObject().TransformPoint({0, 0.7f, 0.37f}));
    // The bottle has to be registered in the basket before the launch, or there is nothing to
    // fling.
    ASSERT_TRUE(stage.RunUntil([&] { return catapult->ObjectsToThrow().Count() == 1; }, 0.2f));

    catapult->Activate();
    EXPECT_EQ(bottle.GetObject().Parent(), &catapult->GetObject());
    EXPECT_TRUE(bottle.itemRB()->IsKinematic());
    EXPECT_FALSE(bottle.GetComponent<Collider>()->IsEnabled());
    ASSERT_TRUE(stage.RunUntil([&] { return !bottle.GetObject().Parent(); }, 1.0f)) << "the arm lets go";
    const Vec3 velocity = bottle.itemRB()->Velocity();
    // An impulse divided by a mass is a speed: 10 on half a kilogram would give 20 m/s.
    const float expectedSpeed = catapult->force / bottle.itemRB()->Mass();
    EXPECT_NEAR(Length(velocity), expectedSpeed, expectedSpeed * 0.06f);
    // A cosine above 0.99 keeps the flight within about 8 degrees of the direction.
    EXPECT_GT(Dot(Normalized(velocity), Normalized(catapult->direction)), 0.99f);
    stage.Run(0.2f);
    EXPECT_TRUE(bottle.GetComponent<Collider>()->IsEnabled());
}

}  // namespace
}  // namespace qh
