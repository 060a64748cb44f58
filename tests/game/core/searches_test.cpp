/*
 * Checks lookups in space: searches over the enabled crows, and the ground probe against box
 * colliders. Crows join a shared list when enabled and leave it when disabled, so the indexes and
 * ties used here follow from their order in the JSON.
 */
#include "game/core/entity_manager.h"
#include "support/stage.h"

namespace qh {
namespace {

struct Crow : Component {
    void OnEnable() override { EntityManager<Crow>::Add(*this); }
    void OnDisable() override { EntityManager<Crow>::Remove(*this); }
};
using Crows = EntityManager<Crow>;

TEST(EntityManager, SearchesByRangeArcAndScore) {
    Stage stage;
    Types::Register<Crow>();
    stage.Add(R"({"children": [
        {"name": "Far", "position": [0, 0, 3], "Crow": {}}, {"name": "Near", "position": [0, 0, 2], "Crow": {}},
        {"name": "Behind", "position": [0, 0, -1], "Crow": {}}, {"name": "Right", "position": [2, 0, 0], "Crow": {}},
        {"name": "Big", "position": [-9, 0, 0], "Crow": {}, "BoxCollider": {"size": [16, 1, 1]}}]})");
    const auto found = [](Crows::SearchOptions options) { return Crows::Search(kZero, 3.0f, options)->Name(); };

    EXPECT_EQ(found({}), "Near") << "straight behind is outside even the full arc";
    EXPECT_EQ(found({.resultType = EEntityResultType::First}), "Far");
    EXPECT_EQ(found({.arc = 90.0f, .ref_angle = 90.0f}), "Right");
    // Big's centre is 9 away, but its box is 16 wide and reaches to x = -1, which beats Near at 2.
    EXPECT_EQ(found({.closestPointOnBounds = true}), "Big");
    // A start beyond the five crows wraps round. Right sits at index 3, and the shared index is
    // left on the one after it.
    EXPECT_EQ(found({.startIdx = 7, .maxIterations = 1}), "Right");
    EXPECT_EQ(Crows::SearchIdx, 4);
    EXPECT_EQ(Crows::GetNearest({1, 0, 1}, 2.0f)->Name(), "Near") << "the earlier of two equally near";

    Crows::List inRange;
    Crows::GetInRange({-5, 0, 0}, 0.0f, inRange, nullptr, nullptr, true);
    EXPECT_TRUE(inRange.size == 1 && inRange[0]->Name() == "Big");
    // Removal moves the last crow into the freed slot, so the list's order does not survive it.
    Crows::Find("far")->SetEnabled(false);
    EXPECT_EQ(Crows::GetAt(0)->Name(), "Big");
}

TEST(GameUtils, GroundIsTheHighestSolidSurfaceBelow) {
    Stage stage;
    stage.Add(R"({"children": [
        {"position": [0, -0.5, 0], "BoxCollider": {"size": [4, 1, 4]}},
        {"position": [1, 0, 1], "BoxCollider": {}},
        {"position": [-1, 1, -1], "layer": "Water", "BoxCollider": {}},
        {"position": [-1, 1, 1], "BoxCollider": {"isTrigger": true}}]})");
    const Object& boss = stage.Add(R"({"position": [0, 1, 0], "BoxCollider": {"size": [3, 1, 3]}})");
    // The small box's top at 0.5 wins, plus a lift of 0.025. Water, the trigger and the boss's own
    // collider do not count as ground.
    EXPECT_THAT(GameUtils::FindGroundedPosition(boss, Bounds{kZero, kOne}), IsNear({0, 0.525f, 0}));
    EXPECT_THAT(GameUtils::FindGroundedPosition(boss, Bounds{{50, 0, 0}, kOne}), IsNear(kUp));
}

}  // namespace
}  // namespace qh
