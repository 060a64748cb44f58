/*
 * Takes a card up from a table and follows what becomes of it: thrown, dropped close by, or
 * touched by a collider. The first three tests add one card to the fixture's stage, grip it with
 * the right hand, let time run, then read its moved flag and position. The last calls the trigger
 * handler directly and counts the runs of the card's flow in a blackboard variable. Stage and
 * player are members, so each test starts with a fresh table.
 */
#include "game/match/score/card.h"

#include "engine/graph/blackboard.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/action_flow.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {
namespace {

using enum Controller;

/// On the table, within reach.
constexpr Vec3 kPlace{0.3f, 1.0f, 0.5f};

class Cards : public testing::Test {
protected:
    // The table's box is 0.1 high around y 0.95, so its top lies at 1.0, the height of kPlace.
    Cards() {
        AddHands(stage);
        SpawnBareAvatar(stage);
        stage.Add(R"({"name": "Table", "position": [0.3, 0.95, 0.5], "BoxCollider": {"size": [1, 0.1, 1]}})");
    }
    // The card starts 0.05 above the table top. Doubled braces are fmt's way to write a single
    // one, so that the JSON survives the formatting.
    Card& Add(bool returns) {
        return stage.Add<Card>(fmt::format(
            R"({{"position": [{}, {}, {}], "NetView": {{"ownership": "TakeOver"}},
                "Card": {{"respawnWhenMoved": {}}},
                "RigidBody": {{"mass": 0.01}}, "BoxCollider": {{"size": [0.06, 0.01, 0.09]}}}})",
            kPlace.x, kPlace.y + 0.05f, kPlace.z, returns));
    }
    void Take(const Card& card) {
        player.Reach(Right, card.Position());
        player.Grip(Right);
    }

    Stage stage;
    Player player;
};

TEST_F(Cards, AThrownCardComesBackFaceDownAboveItsPlace) {
    Card& card = Add(true);
    const Vec3 start = card.Position();
    EXPECT_FLOAT_EQ(card.pickupRadius, 0.1f);
    EXPECT_TRUE(card.itemRB()->IsKinematic()) << "it rests until it is taken";
    Take(card);
    ASSERT_TRUE(card.CurrentAttachPoint());
    EXPECT_FALSE(card.IsGrabbable()) << "not from a hand";
    player.Throw(Right, {0, 2, 6});
    EXPECT_TRUE(card.IsMoved());
    EXPECT_TRUE(player.WaitUntil([&] { return !card.IsMoved(); }, 3.0f)) << "back within its time-out";
    // The card returns to 0.01 above where it started, not to the exact spot.
    EXPECT_NEAR(Distance(card.Position(), start + Vec3(0, 0.01f, 0)), 0.0f, 1e-4f);
    EXPECT_LT(Dot(card.GetObject().Up(), kUp), -0.99f) << "face down";
    EXPECT_TRUE(card.itemRB()->IsKinematic());
    EXPECT_EQ(SqrLength(card.itemRB()->Velocity()), 0.0f);
}

TEST_F(Cards, ACardDroppedNearItsPlaceIsLeftWhereItFalls) {
    Card& card = Add(true);
    Take(card);
    // The hand goes 0.2 aside and 0.1 above the table top: far enough that a return to the start
    // would show, yet still over the table, whose half width is 0.5.
    player.Reach(Right, kPlace + Vec3(0.2f, 0.1f, 0.0f));
    player.Wait(0.5f);  // a hand at rest lets the card drop straight down
    player.Release(Right);
    const Vec3 dropped = card.Position();
    EXPECT_TRUE(player.WaitUntil([&] { return !card.IsMoved(); }, 10.0f)) << "frozen once it sleeps";
    EXPECT_LT(Distance(card.Position(), dropped), 0.2f);
    EXPECT_GT(Distance(card.Position(), card.StartingPosition()), 0.1f);
    EXPECT_TRUE(card.itemRB()->IsKinematic());
}

TEST_F(Cards, ACardThatIsNotToReturnNeverDoes) {
    Card& card = Add(false);
    Take(card);
    player.Throw(Right, {0, 2, 6});
    // Longer than the 3 s in which a returning card must be back, so a late return would be
    // caught.
    player.Wait(4.0f);
    EXPECT_TRUE(card.IsMoved());
    EXPECT_GT(Distance(card.Position(), kPlace), 1.0f);
}

TEST_F(Cards, OnlyItsOwnColliderStartsItsFlowAndOnlyOnceBeforeItIsFirstTaken) {
    const auto card = [&](std::string_view name, float x) -> Card& {
        return stage.Add<Card>(fmt::format(
            R"({{"name": "{}", "position": [{}, {}, {}], "NetView": {{"ownership": "TakeOver"}},
                "Card": {{"triggerActions": "Hit"}}, "RigidBody": {{"mass": 0.01}},
                "BoxCollider": {{"size": [0.06, 0.01, 0.09]}}, "children": [{{"name": "Hit",
                "Blackboard": {{"variables": {{"int": {{"n": 0}}}}}},
                "ActionFlow": {{"nodes": [{{"IncrementInt": {{"variable": "$n"}}}}]}}}}]}})",
            name, kPlace.x + x, kPlace.y + 0.05f, kPlace.z));
    };
    const auto runs = [](Card& of) {
        return of.GetObject().Find("Hit")->GetComponent<ActionFlow>()->GetBlackboard()->GetValue<int>("n");
    };
    Card& lying = card("Lying", 0.0f);
    Collider& own = *lying.GetComponent<Collider>();
    Collider& table = *stage.Add(R"({"position": [5, 0, 0], "BoxCollider": {}})").GetComponent<Collider>();
    lying.OnTriggerEnter(table);
    stage.Step(2);
    EXPECT_EQ(runs(lying), 0) << "a contact with something else";
    // The steps between the two calls let the first run finish and count, so a second run would
    // show as 2.
    lying.OnTriggerEnter(own);
    stage.Step(2);
    lying.OnTriggerEnter(own);
    stage.Step(2);
    EXPECT_EQ(runs(lying), 1) << "once";

    Card& taken = card("Taken", 0.3f);
    Take(taken);
    ASSERT_TRUE(taken.CurrentAttachPoint());
    taken.OnTriggerEnter(*taken.GetComponent<Collider>());
    stage.Step(2);
    EXPECT_EQ(runs(taken), 0) << "taken before it was triggered";
}

}  // namespace
}  // namespace qh
