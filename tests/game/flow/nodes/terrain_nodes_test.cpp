/*
 * Drives ScrollTerrain, ScrollDynamicTerrain and ScaleHeightCube through a flow and checks where
 * the terrain pieces lie afterwards. Play builds the flow object with its start point, pool and
 * ring; SetSpeed changes the blackboard speed that the nodes read while they run; Ring and Laid
 * read positions back. The stage runs at 72 frames a second, so a speed of 72 moves the land one
 * metre a frame towards negative x.
 */
#include <algorithm>

#include "engine/base/system/memory_stats.h"
#include "engine/graph/blackboard.h"
#include "engine/render/components/lighting.h"
#include "engine/scene/time.h"
#include "game/core/pools/scene_pool.h"
#include "game/flow/action_flow.h"
#include "support/stage.h"

namespace qh {
namespace {

/// Every piece carries a light probe, so that the laid ones can be found; a piece has no other part.
class Terrain : public testing::Test {
protected:
    Terrain() {
        stage.DefineTemplate("Dunes", R"({"LightProbe": {}})");
        stage.DefineTemplate("Mesa", R"({"LightProbe": {}})");
    }
    /// Runs the node in a flow whose blackboard holds the float "speed".
    Ref<ActionFlow> Play(std::string_view node, float speed = 60.0f) {
        // The node text is an argument to fmt and keeps its single braces, while the frame around
        // it needs doubled ones. The pool holds 8 pieces of each kind, 16 in all.
        flow = stage.Add<ActionFlow>(fmt::format(R"({{"name": "Train", "ActionFlow": {{"nodes": [{}]}},
            "Blackboard": {{"variables": {{"float": {{"speed": {}}}}}}},
            "children": [{{"name": "Start"}},
                         {{"name": "Pool", "ScenePool": {{"isNetworkScenePool": false, "objectCaches": [
                            {{"template": "@Dunes", "cacheSize": 8}}, {{"template": "@Mesa", "cacheSize": 8}}]}}}},
                         {{"name": "Ring", "children": [{{"name": "A"}}, {{"name": "B", "position": [20, 0, 0]}},
                                                       {{"name": "C", "position": [40, 0, 0]}}]}}]}})",
                                                 node, speed));
        flow->StartActions();
        return flow;
    }
    /// The x of every laid piece, front first; one just laid is shown on the next frame.
    std::vector<float> Laid() {
        std::vector<float> xs;
        const Ref<Object> pool = Scenes::FindObject("Pool");
        // Idle pieces are children of the pool and are left out. Inactive ones must be included,
        // or a piece laid in this frame would show up as a gap.
        for (const Ref<LightProbe>& piece : Scenes::FindAll<LightProbe>(Inactive::Include)) {
            if (piece->GetObject().Parent() != pool) xs.push_back(piece->Position().x);
        }
        std::ranges::sort(xs);
        return xs;
    }
    // Unsorted, in the order A, B, C, so that an index tells which piece has jumped.
    std::vector<float> Ring() {
        std::vector<float> xs;
        for (const char* name : {"A", "B", "C"}) xs.push_back(Scenes::FindObject(name)->Position().x);
        return xs;
    }
    void SetSpeed(float speed) { flow->GetBlackboard()->SetValue<float>("speed", speed); }

    Stage stage;
    Ref<ActionFlow> flow;
};

constexpr std::string_view kRing = R"({"ScrollTerrain": {"scrollSpeed": "$speed", "terrainChunks": [
    {"terrainObject": "/Ring/A", "tail": [-20, 0, 0]}, {"terrainObject": "/Ring/B", "tail": [-20, 0, 0]},
    {"terrainObject": "/Ring/C", "tail": [-20, 0, 0]}]}})";

TEST_F(Terrain, ARingOfPiecesSlidesTowardsTheirTailsAndTheFrontOneJumpsBehindTheLast) {
    Play(kRing, 0.0f);
    stage.Step(2);
    EXPECT_EQ(Ring(), (std::vector<float>{0, 20, 40})) << "speed 0 holds the landscape";
    SetSpeed(72.0f);  // a metre a frame
    // After 19 frames A is at -19. The next one brings it to -20, its full tail, with B at 0 and C
    // at 20, so A goes to 20 + 20 = 40.
    stage.Step(19);
    EXPECT_THAT(Ring()[0], testing::FloatNear(-19.0f, 1e-3f));
    stage.Step();
    EXPECT_THAT(Ring(), testing::ElementsAre(testing::FloatNear(40.0f, 1e-3f), testing::FloatNear(0.0f, 1e-3f),
                                             testing::FloatNear(20.0f, 1e-3f)))
        << "at -20 the front one has slid past, and goes 20 m behind the last";
    EXPECT_TRUE(flow->IsRunning());
}

TEST_F(Terrain, ARingWithAMissingPieceIsASetUpErrorAndNothingMoves) {
    // The second entry names no object. The error comes once in five frames, unlike a complaint
    // repeated each frame.
    Play(R"({"ScrollTerrain": {"terrainChunks": [{"terrainObject": "/Ring/A", "tail": [-20, 0, 0]}, {}]}})");
    stage.Step(5);
    EXPECT_EQ(stage.log.Count("[ScrollTerrain] ERROR - invalid terrain setup in terrainChunks!"), 1);
    EXPECT_EQ(Ring()[0], 0.0f);
}

TEST_F(Terrain, WithoutLoopingTheRingStopsWhenTheFrontPieceHasSlidPast) {
    Play(R"({"ScrollTerrain": {"scrollSpeed": "$speed", "looping": false, "terrainChunks": [
        {"terrainObject": "/Ring/A", "tail": [-20, 0, 0]}, {"terrainObject": "/Ring/B", "tail": [-20, 0, 0]}]}})",
         72.0f);
    // Thirty frames would carry A to -30. It stays at -20 because the node ended after the
    // twentieth.
    stage.Step(30);
    EXPECT_FALSE(flow->IsRunning());
    EXPECT_THAT(Ring()[0], testing::FloatNear(-20.0f, 1e-3f));
}

std::string Dynamic(std::string_view chunks, float totalDistance = 100.0f) {
    return fmt::format(R"({{"ScrollDynamicTerrain": {{"startingPoint": "/Start", "objectPool": "/Pool",
        "scrollSpeed": "$speed", "totalDistance": {}, "terrainChunks": [{}]}}}})",
                       totalDistance, chunks);
}

// Both prefabs are 30 m long, so the spacing is the same whichever is drawn.
constexpr std::string_view kDesert = R"({"chunkType": "Desert", "minRepetitions": 1, "maxRepetitions": 4,
    "terrainPrefabs": [{"prefab": "@Dunes", "tail": [-30, 0, 0]}, {"prefab": "@Mesa", "tail": [-30, 0, 0]}]})";

/// The pieces lie end to end from the front, which has not yet slid past the start, to beyond the distance.
void ExpectNoGap(const std::vector<float>& xs, float totalDistance) {
    // ASSERT leaves this helper and not the test that called it, so a long loop has to check for
    // failure itself.
    ASSERT_FALSE(xs.empty());
    EXPECT_GT(xs.front(), -30.0f);
    EXPECT_LE(xs.front(), 0.0f + 1e-3f);
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_THAT(xs[i] - xs[i - 1], testing::FloatNear(30.0f, 0.05f));
    // The row may be one piece short of the distance: for 100 m it must measure at least 70.
    EXPECT_GE(xs.back() + 30.0f - xs.front(), totalDistance - 30.0f);
}

TEST_F(Terrain, TheLandscapeScrollsForTenMinutesWithNoGapAndNoGrowth) {
    Play(Dynamic(kDesert), 0.0f);
    // Laid within Play, before any frame. Three pieces reach 90 m, so a fourth is needed.
    EXPECT_EQ(Laid(), (std::vector<float>{0, 30, 60, 90})) << "120 m laid for 100 asked";
    SetSpeed(60.0f);

    constexpr int kFramesAMinute = 72 * 60;
    const double started = Time::PreciseNow();
    std::uint64_t settled = 0;
    for (int frame = 1; frame <= 10 * kFramesAMinute; ++frame) {
        stage.Step();
        // At 60 m/s a piece passes in 36 frames. 97 shares no factor with 36, so the samples fall
        // on all phases of that cycle in turn.
        if (frame % 97 == 0) {
            const std::vector<float> xs = Laid();
            ExpectNoGap(xs, 100.0f);
            ASSERT_LE(xs.size(), 5u) << "at frame " << frame;
            if (testing::Test::HasFailure()) return;
        }
        // Read after a minute, so that what is allocated while things settle does not count as
        // growth. Nine minutes are 38880 frames, so even two bytes kept per frame would break the
        // 64 KiB limit.
        if (frame == kFramesAMinute) settled = MemoryStats::AllocatedBytes();
    }
    const std::uint64_t after = MemoryStats::AllocatedBytes();
    EXPECT_NEAR(Time::PreciseNow() - started, 600.0, 0.1);
    EXPECT_LT(after, settled + 64 * 1024) << "bytes held after the first minute " << settled << ", after ten " << after;
    EXPECT_TRUE(flow->IsRunning());
    // At most five pieces lie out at once and the pool has eight of each kind, so even a run of
    // one kind cannot empty it.
    EXPECT_EQ(stage.log.Count("[ScenePool] Cache miss"), 0) << "every piece comes from the pool";
}

TEST_F(Terrain, ASpeedOfZeroHoldsTheLandscapeAndThePoolTakesTheRecycledPiecesBack) {
    Play(Dynamic(kDesert), 0.0f);
    stage.Step(10);
    EXPECT_EQ(Laid(), (std::vector<float>{0, 30, 60, 90}));
    SetSpeed(72.0f);
    // Thirty frames move the row by 30 m. The front piece goes back to the pool, the other three
    // cover 90 m, and one more is laid to reach 100.
    stage.Step(30);
    const std::vector<float> xs = Laid();
    EXPECT_EQ(xs.size(), 4u) << "the recycled 30 m are covered by one new piece";
    ExpectNoGap(xs, 100.0f);
    EXPECT_EQ(Scenes::FindObject("Pool")->ChildCount(), 16 - 4);
}

TEST_F(Terrain, ASinglePieceIsRecycledBehindItself) {
    Play(Dynamic(R"({"terrainPrefabs": [{"prefab": "@Dunes", "tail": [-30, 0, 0]}]})", 10.0f), 72.0f);
    // The piece reaches -30 in frame 30 and is replaced by one at 0, which frame 31 moves to about
    // -1.
    stage.Step(31);
    const std::vector<float> xs = Laid();
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_GT(xs[0], -30.0f) << "laid where the old one ended, at 0, and moving on";
    EXPECT_LE(xs[0], 0.0f);
    EXPECT_TRUE(flow->IsRunning());
}

TEST_F(Terrain, KindsThatCanLayNoLengthAreSetUpErrorsNotEndlessLoops) {
    for (
        const std::string_view kind :
        {R"({"terrainPrefabs": [{"prefab": "@Dunes"}, {"prefab": "@Mesa"}]})",
         R"({"minRepetitions": 0, "maxRepetitions": 1, "terrainPrefabs": [{"prefab": "@Dunes", "tail": [-30, 0, 0]}]})",
         R"({"terrainPrefabs": [{"tail": [-30, 0, 0]}]})", R"({"terrainPrefabs": []})"}) {
        SCOPED_TRACE(kind);
        // The count below is meant for one kind, so the complaints of the previous one must go.
        stage.log.Clear();
        Play(Dynamic(kind));
        stage.Step(3);
        // The kinds above set no chunkType, so Desert is the default here.
        EXPECT_EQ(stage.log.Count("[ScrollDynamicTerrain] Invalid terrain prefab for chunk type: Desert"), 1);
        EXPECT_TRUE(Laid().empty());
        // The next Play brings its own pool, and a scene allows one, so the old flow's object has
        // to go first.
        Destroy(&flow->GetObject());
        stage.Step();
    }
}

TEST_F(Terrain, AHeightCubeStandsOnTheGround) {
    Play(R"({"ScaleHeightCube": {"targetTransform": "/Ring/B", "heightInMeters": 3}})");
    stage.Step();
    const Ref<Object> cube = Scenes::FindObject("B");
    EXPECT_EQ(cube->LocalScale(), Vec3(0.4f, 3.0f, 0.4f));
    // The centre is at half the height, 3 / 2 = 1.5, which puts the underside at 0. The x of 20 is
    // B's own and stays.
    EXPECT_EQ(cube->Position(), Vec3(20.0f, 1.5f, 0.0f));
}

}  // namespace
}  // namespace qh
