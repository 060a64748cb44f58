/*
 * Bakes walkable meshes from levels given as JSON and checks point queries, connected pieces,
 * agents and links on them. The fixture's tests share one level of yards, a door, a chasm and an
 * island, and step the stage until the agents have arrived or a time limit passes. Later tests
 * bake surfaces with bad settings or tight limits. The last ones compare meshes byte by byte, to
 * show that a repeated bake is served from a kept result and that a changed input is not.
 */
#include "engine/navigation/navigation.h"

#include <cmath>
#include <span>
#include <vector>

#include "engine/navigation/internal/bake.h"
#include "engine/navigation/internal/nav_mesh.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_surface.h"
#include "support/stage.h"

namespace qh {
namespace {

// South to north: a yard, a wall with one door at z = 0, a second yard, a chasm from z = 10 to 13, and a far bank.
// Two links span the chasm, of which the eastern is closed. An island lies out of all reach.
constexpr const char* kLevel = R"({"name": "Level", "NavSurface": {}, "children": [
    {"name": "Yards", "position": [0, -0.5, -2], "BoxCollider": {"size": [20, 1, 24]}},
    {"name": "Bank", "position": [0, -0.5, 19], "BoxCollider": {"size": [20, 1, 12]}},
    {"name": "Island", "position": [20, -0.5, -8], "BoxCollider": {"size": [5, 1, 5]}},
    {"name": "WestWall", "position": [-5.35, 1.5, 0], "BoxCollider": {"size": [9.3, 3, 0.4]}},
    {"name": "EastWall", "position": [5.35, 1.5, 0], "BoxCollider": {"size": [9.3, 3, 0.4]}},
    {"name": "House", "position": [-7, 3, 5], "BoxCollider": {"size": [4, 6, 4]}},
    {"name": "Ramp", "position": [7, 0.5, 5], "rotation": [-20, 0, 0], "BoxCollider": {"size": [3, 0.2, 4]}},
    {"name": "Volume", "position": [0, 1, 0], "BoxCollider": {"size": [3, 2, 3], "isTrigger": true}},
    {"name": "Cart", "position": [0, 1, 0], "BoxCollider": {"size": [3, 2, 1]}, "RigidBody": {"isKinematic": true}},
    {"name": "WestLink", "position": [-2, 0, 9.3], "OffMeshLink": {"end": [0, 0, 4.4]}},
    {"name": "EastLink", "position": [2, 0, 9.3], "OffMeshLink": {"end": [0, 0, 4.4], "enabled": false}}]})";

// Gives each test a stage of its own with the level loaded, so links closed or agents added in one
// test don't reach the next.
class NavigationTest : public testing::Test {
protected:
    // The object is placed before the component is added, so the agent starts out at the given
    // position.
    NavAgent& AgentAt(Vec3 position) {
        Object& object = Object::Create("Agent");
        object.SetPosition(position);
        return object.AddComponent<NavAgent>();
    }
    OffMeshLink& Link(std::string_view name) { return *level.Find(name)->GetComponent<OffMeshLink>(); }

    // Must stay declared ahead of the level, whose initialiser uses it.
    Stage stage;
    // The trigger volume and the kinematic cart both stand in the doorway. Neither may enter the
    // bake: the cart is 3 m wide and would close the 1.4 m door, and with it every route between
    // the yards.
    Object& level = stage.Add(kLevel);
};

TEST_F(NavigationTest, SamplesTheNearestPointWithinARadius) {
    const auto floor = Navigation::SamplePosition({3, 0.5f, -5}, 1.0f);
    ASSERT_TRUE(floor);
    EXPECT_THAT(floor->position, IsNear({3, 0, -5}, 0.11f));
    EXPECT_THAT(floor->normal, IsNear(kUp, 0.02f));

    const auto ramp = Navigation::SamplePosition({7, 0.8f, 5.5f}, 0.2f);
    ASSERT_TRUE(ramp);
    EXPECT_LT(Angle(ramp->normal, Euler(-20, 0, 0) * kUp), 8.0f);

    // The floor's top is at y = 0, so this point is 1.5 m above it and outside the 1 m radius.
    EXPECT_FALSE(Navigation::SamplePosition({3, 1.5f, -5}, 1.0f));
    EXPECT_FALSE(Navigation::SamplePosition({-7, 0, 5}, 1.0f)) << "inside the house";
    // The chasm runs from z = 10 to 13, which puts both edges 1.5 m away.
    EXPECT_FALSE(Navigation::SamplePosition({0, 0, 11.5f}, 1.0f)) << "over the chasm";
    EXPECT_FALSE(Navigation::SamplePosition({3, 0, -5}, 1.0f, 2)) << "links only";
    EXPECT_FALSE(Navigation::SamplePosition(Vec3(NAN), 1.0f));
    // Misses are quiet, and so is the NaN query, whereas an agent that is given such a number logs
    // it.
    EXPECT_THAT(stage.log.Lines(Log::Level::Warning), testing::IsEmpty());
}

TEST_F(NavigationTest, TellsThePiecesOfTheMeshThatOpenLinksJoin) {
    const Vec3 yard{3, 0, -5}, bank{0, 0, 19}, island{20, 0, -8};
    std::vector<NavPiece> pieces = Navigation::Pieces();
    ASSERT_EQ(pieces.size(), 3u)
        << "the bank lies beyond the western link; the island and the house's roof stand alone";
    // The island is 5 m wide and loses 0.4 m on each side, which leaves 4.2 m.
    EXPECT_NEAR(pieces[1].area, 4.2f * 4.2f, 1.0f) << "the island, less a body's width all round";
    // The house's roof, 4 m wide, shrinks in the same way to 3.2 m.
    EXPECT_NEAR(pieces[2].area, 3.2f * 3.2f, 1.0f);
    EXPECT_EQ(Navigation::PieceAt({-7, 6, 5}, 0.5f), 2);
    EXPECT_GT(pieces[0].area, 300.0f);
    EXPECT_EQ(Navigation::PieceAt(island, 0.5f), 1);
    // The point that a piece reports must lie on that piece, so it can be used to find the piece
    // again.
    EXPECT_EQ(Navigation::PieceAt(pieces[1].point, 0.1f), 1);
    EXPECT_EQ(Navigation::PieceAt(yard, 0.5f), 0);
    EXPECT_EQ(Navigation::PieceAt(bank, 0.5f), 0);
    EXPECT_EQ(Navigation::PieceAt({0, 0, 11.5f}, 0.5f), -1) << "over the chasm";

    Link("WestLink").SetEnabled(false);
    pieces = Navigation::Pieces();
    ASSERT_EQ(pieces.size(), 4u) << "a closed link joins nothing";
    EXPECT_NE(Navigation::PieceAt(bank, 0.5f), Navigation::PieceAt(yard, 0.5f));
    // Without the bank the yards are still the largest piece, and so keep index 0.
    EXPECT_EQ(Navigation::PieceAt(yard, 0.5f), 0);
}

TEST_F(NavigationTest, TwentyAgentsPassOneDoorAndOneLink) {
    std::vector<NavAgent*> agents;
    // Goals form a grid of five columns on the far bank: agent 7 has column 2 and row 1, so it
    // goes to x = 0, z = 18.
    const auto goalOf = [](int i) { return Vec3(float(i % 5) * 3 - 6, 0, float(i / 5) * 2 + 16); };
    for (int i = 0; i < 20; ++i) {
        agents.push_back(&AgentAt({float(i % 5) * 2 - 4, 0, float(i / 5) * -2 - 4}));
        ASSERT_TRUE(agents[i]->SetDestination(goalOf(i)));
        ASSERT_EQ(agents[i]->PathStatus(), NavPathStatus::Complete);
    }
    // An agent counts from the first time it comes within 0.3 m of its goal, even if others push
    // it away later.
    std::set<int> arrived;
    EXPECT_TRUE(stage.RunUntil(
        [&] {
            for (int i = 0; i < 20; ++i) {
                const Vec3 at = agents[i]->Position();
                // The wall is 0.4 m thick about z = 0, and its door reaches 0.7 m to either side
                // of x = 0.
                EXPECT_FALSE(std::abs(at.z) < 0.2f && std::abs(at.x) > 0.7f) << "in the wall";
                // Being between z = 10 and 13 is allowed only while crossing a link.
                EXPECT_FALSE(at.z > 10 && at.z < 13 && !agents[i]->IsOnOffMeshLink()) << "in the chasm";
                if (Distance(at, goalOf(i)) < 0.3f) arrived.insert(i);
            }
            return arrived.size() == 20;
        },
        25.0f))
        << arrived.size();
}

TEST_F(NavigationTest, CrowdsFromBothSidesShareTheDoor) {
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 12; ++i) {
        // Even agents start south and odd ones north, in facing pairs. Each heads for its own
        // start mirrored through the door, so the two crowds meet there.
        const Vec3 start{float(i / 2) * 1.5f - 4, 0, i % 2 ? 5 : -5};
        agents.push_back(&AgentAt(start));
        // Two such agents side by side need 2.4 m and the door has 1.4 m, so they must take turns.
        agents[i]->radius = 0.6f;
        agents[i]->SetDestination(-start);
    }
    EXPECT_TRUE(stage.RunUntil([&] { return std::ranges::none_of(agents, &NavAgent::HasPath); }, 20.0f));
}

TEST_F(NavigationTest, AnAgentWalksRoundOneThatOutranksIt) {
    NavAgent& post = AgentAt({0, 0, -7});
    // The lower number ranks higher, so the walker has to give way.
    post.avoidancePriority = 10;
    NavAgent& walker = AgentAt({-6, 0, -7});
    walker.SetDestination({6, 0, -7});
    float closest = kInfinity;
    EXPECT_TRUE(stage.RunUntil([&] {
        closest = std::min(closest, Distance(walker.Position(), post.Position()));
        return !walker.HasPath();
    }));
    // The post stands right on the straight line from start to goal, so without a detour this
    // distance would fall to about 0.
    EXPECT_GT(closest, 0.7f);
    // The post has no destination, and must not be pushed aside either.
    EXPECT_THAT(Flattened(post.Position()), IsNear({0, 0, -7}));
    EXPECT_LT(Angle(walker.Forward(), kRight), 30.0f);
}

TEST_F(NavigationTest, AnUnreachableGoalGivesAPartialPath) {
    NavAgent& agent = AgentAt({0, 0, -8});
    // The call succeeds although the island can't be reached; only the path's status tells that
    // the path ends short of the goal.
    EXPECT_TRUE(agent.SetDestination({20, 0, -8}));
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Partial);
    EXPECT_TRUE(stage.RunUntil([&] { return !agent.HasPath(); }));
    // The yard ends at x = 10, and the body's 0.4 m keeps the agent at 9.6, the nearest it can get
    // to the island.
    EXPECT_THAT(agent.Position(), IsNear({9.6f, 0, -8}, 0.3f));

    // Here there is no mesh anywhere near the goal, so the request itself is refused.
    EXPECT_FALSE(agent.SetDestination({500, 0, 0}));
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Invalid);
}

TEST_F(NavigationTest, FollowsAGoalThatIsSetEveryFrameAndStopsShortOfIt) {
    NavAgent& agent = AgentAt({-5, 0, -3});
    agent.stoppingDistance = 1.0f;
    agent.SetDestination({-4, 0, 2});
    // The straight line is only about 5.1 m long but crosses the wall, so a value above 9 shows
    // that the distance is measured along the path.
    EXPECT_GT(agent.RemainingDistance(), 9.0f) << "by the door";
    EXPECT_THAT(agent.SteeringTarget(), IsNear({-0.5f, 0, -0.5f}, 0.6f));

    Vec3 goal{-4, 0, 2};
    // The goal moves 0.03 m a frame over about 8.6 m and so arrives after some 287 of the 576
    // frames. The rest lets the agent catch up and come to a halt. Setting the goal anew each
    // frame must not hold the agent up.
    for (int frame = 0; frame < 72 * 8; ++frame) {
        goal = MoveTowards(goal, {3, 0, 7}, 0.03f);
        agent.SetDestination(goal);
        stage.Step();
    }
    EXPECT_NEAR(agent.RemainingDistance(), 1.0f, 0.1f);
    EXPECT_EQ(agent.Velocity(), kZero);
}

TEST_F(NavigationTest, TakesTheCheaperLinkAndWaitsOnItWhenAsked) {
    Link("EastLink").SetEnabled(true);
    // Both links are open in both rounds; "closed" here only means the dearer one.
    for (const auto& [open, closed] : {std::pair{"EastLink", "WestLink"}, {"WestLink", "EastLink"}}) {
        Link(open).costOverride = 0.1f;
        Link(closed).costOverride = 1.0f;
        // At x = 0.3 the agent is a little nearer the eastern link, so in the second round only
        // the cost can send it west.
        NavAgent& agent = AgentAt({0.3f, 0, 3});
        // With this off the agent stays on the link until the crossing is completed by hand.
        agent.autoTraverseOffMeshLink = false;
        agent.SetDestination({0, 0, 20});
        ASSERT_TRUE(stage.RunUntil([&] { return agent.IsOnOffMeshLink(); }));
        const OffMeshLinkData crossing = agent.CurrentOffMeshLink();
        EXPECT_EQ(crossing.link, &Link(open));

        // A new goal set in the middle of a crossing must not take the agent off the link; it is
        // followed once the crossing is complete.
        agent.SetDestination({5, 0, 18});
        stage.Run(1.0f);
        EXPECT_LT(agent.Position().z, 10.0f);
        agent.CompleteOffMeshLink();
        // Completing the link puts the agent at its far end: 9.3 + 4.4 = 13.7, just past the
        // chasm's edge.
        EXPECT_THAT(agent.Position(), IsNear(Link(open).Position() + Vec3(0, 0, 4.4f), 0.2f));
        EXPECT_TRUE(stage.RunUntil([&] { return !agent.HasPath(); }));
        EXPECT_THAT(agent.Position(), IsNear({5, 0, 18}, 0.15f));
        // Removed at once, so that this agent is not in the way of the next round's.
        DestroyImmediate(agent.GetObject());
    }
}

TEST_F(NavigationTest, PlansAgainWhenALinkCloses) {
    NavAgent& agent = AgentAt({0, 0, 3});
    agent.SetDestination({0, 0, 20});
    // The eastern link starts out disabled, so this takes away the last way across. The agent must
    // notice by itself in the next step, without a new destination.
    Link("WestLink").SetEnabled(false);
    stage.Step();
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Partial);
    Link("EastLink").SetEnabled(true);
    stage.Step();
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
}

TEST_F(NavigationTest, AWalkerOnRootMotionDragsItsAgentAlong) {
    NavAgent& agent = AgentAt({-6, 0, -3});
    // The agent now plans and moves only its own next position, and leaves moving the object to
    // the test.
    agent.updatePosition = false;
    agent.speed = 2.75f;
    agent.angularSpeed = 180.0f;
    const Vec3 goal{-4, 0, 2};
    agent.SetDestination(goal);
    stage.Step(10);
    EXPECT_EQ(agent.Position(), Vec3(-6, 0, -3));

    EXPECT_TRUE(stage.RunUntil([&] {
        agent.SetDestination(goal);
        // The body walks at 2 m/s wherever the agent turns it, slower than the agent's own 2.75
        // m/s.
        agent.GetObject().SetPosition(agent.Position() + agent.Forward() * 2.0f * Time::kFrameStep);
        // Pulling the agent back towards the body keeps it from running ahead; otherwise it would
        // steer from a place that the body hasn't reached, and the body could cut the corner into
        // the wall.
        agent.SetNextPosition(MoveTowards(agent.NextPosition(), agent.Position(), 30.0f * Time::kFrameStep));
        EXPECT_FALSE(std::abs(agent.Position().z) < 0.2f && std::abs(agent.Position().x) > 0.7f) << "in the wall";
        return Distance(agent.Position(), goal) < 0.7f;
    }));
}

TEST_F(NavigationTest, StopsMovesAndWarps) {
    NavAgent& agent = AgentAt({5, 0, -3});
    agent.Move({0, 0, 10});
    // The move asks for z = 7, but it slides along the mesh, which ends a body's width short of
    // the wall.
    EXPECT_THAT(agent.Position(), IsNear({5, 0, -0.5f}, 0.3f)) << "held by the wall";

    agent.SetDestination({5, 0, -10});
    agent.Stop();
    stage.Run(1.0f);
    EXPECT_GT(agent.Position().z, -1.0f);
    // Resetting the path also lifts the stop, so the same destination now sets the agent moving.
    agent.ResetPath();
    agent.SetDestination({5, 0, -10});
    stage.Run(1.0f);
    EXPECT_LT(agent.Position().z, -2.0f) << "forgetting the path ends the stop";

    // Moving the object by hand carries the agent along and keeps its path, while the warp below
    // drops it.
    agent.GetObject().SetPosition({0, 0, 5});
    stage.Step();
    EXPECT_THAT(agent.Position(), IsNear({0, 0, 5}, 0.2f));
    EXPECT_TRUE(agent.HasPath());

    EXPECT_TRUE(agent.Warp({20, 0, -8}));
    EXPECT_FALSE(agent.HasPath());
    agent.SetEnabled(false);
    EXPECT_FALSE(agent.SetDestination(kZero));
    // A warp while disabled must still count: once enabled again, the agent starts from there.
    agent.Warp({0, 0, 20});
    agent.SetEnabled(true);
    stage.Step();
    EXPECT_THAT(agent.NextPosition(), IsNear({0, 0, 20}, 0.11f));
}

TEST_F(NavigationTest, SurvivesBadNumbersAndTheLossOfItsMesh) {
    NavAgent& agent = AgentAt({0, 0, -8});
    agent.SetDestination({0, 0, 5});
    // A refused destination must leave the earlier path as it was, and the walk through the door
    // below depends on that.
    EXPECT_FALSE(agent.SetDestination(Vec3(NAN)));
    agent.SetNextPosition(Vec3(kInfinity));
    EXPECT_EQ(stage.log.Count("not finite"), 2);
    EXPECT_TRUE(stage.RunUntil([&] { return agent.Position().z > 0; }));

    DestroyImmediate(level);
    // The agent learns of the lost mesh during a step.
    stage.Step();
    EXPECT_FALSE(agent.IsOnMesh());
    EXPECT_FALSE(agent.HasPath());
}

// Each bad surface must give its message exactly once over two steps, so a failed bake may not be
// tried again every step, and it must leave no mesh to sample. The second case is a ledge 0.2 m
// wide, too narrow for a body.
TEST(NavSurfaceTest, RefusesWhatItCannotBake) {
    Stage stage;
    for (const auto& [json, message] : std::initializer_list<std::pair<const char*, const char*>>{
             {R"({"NavSurface": {}})", "no walkable ground"},
             {R"({"NavSurface": {}, "BoxCollider": {"size": [0.2, 5, 20]}})", "no walkable ground"},
             {R"({"NavSurface": {"settings": {"cellSize": 0}}, "BoxCollider": {}})", "out of range"},
             {R"({"NavSurface": {"size": [9000, 9, 9000]}, "BoxCollider": {"size": [9000, 1, 9000]}})", "too large"}}) {
        // Cleared for each case, as two of them share a message.
        stage.log.Clear();
        Object& level = stage.Add(json);
        stage.Step(2);
        EXPECT_EQ(stage.log.Count(message), 1) << json;
        EXPECT_FALSE(Navigation::SamplePosition(kZero, 100.0f));
        DestroyImmediate(level);
    }
    // A good level still bakes after all the failures.
    stage.Add(kLevel);
    EXPECT_TRUE(Navigation::SamplePosition(kZero, 1.0f));
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

// The limits are 2 m high about the origin and so end at y = 1, while the tent reaches y = 2.
// Cutting it off there must not leave a floor at the cut or open ground inside.
TEST(NavigationLimits, AShapeThatRisesOutOfThemIsSolidAllTheWayUp) {
    Stage stage;
    stage.Add(R"({"name": "Level", "NavSurface": {"size": [20, 2, 20]}, "children": [
        {"name": "Ground", "position": [0, -0.5, 0], "BoxCollider": {"size": [20, 1, 20]}},
        {"name": "Tent", "position": [3, 1, 0], "BoxCollider": {"size": [3, 2, 3]}}]})");
    EXPECT_FALSE(Navigation::SamplePosition({3, 0, 0}, 0.5f)) << "inside the tent";
    EXPECT_FALSE(Navigation::SamplePosition({3, 1, 0}, 0.6f)) << "on the tent, out of the limits";
    EXPECT_TRUE(Navigation::SamplePosition({-3, 0, 0}, 0.5f));
    EXPECT_EQ(Navigation::Pieces().size(), 1u);
}

// The opposite case: the ground's top at y = 0 lies well below the limits' top at y = 3, so it
// must not be filled upwards as the tent is.
TEST(NavigationLimits, GroundThatIsTheTallestShapeWithinThemStaysGround) {
    Stage stage;
    stage.Add(R"({"name": "Field", "NavSurface": {"size": [20, 6, 20]}, "children": [
        {"name": "Ground", "position": [0, -0.5, 0], "BoxCollider": {"size": [18, 1, 18]}}]})");
    EXPECT_TRUE(Navigation::SamplePosition({0, 0, 0}, 0.3f));
    EXPECT_EQ(Navigation::Pieces().size(), 1u);
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

/// The bytes of the mesh's one tile, as the mesh has linked them.
std::vector<unsigned char> TileBytes(const dtNavMesh& mesh) {
    // Without a tile the result is empty, and two empty results compare equal, so a test must
    // first make sure that there is a mesh.
    const dtMeshTile* tile = static_cast<const dtNavMesh&>(mesh).getTile(0);
    if (!tile || !tile->data) return {};
    return {tile->data, tile->data + tile->dataSize};
}

std::vector<unsigned char> CurrentTileBytes() {
    const std::shared_ptr<NavMesh>& mesh = NavSurface::CurrentMesh();
    if (!mesh) return {};
    return TileBytes(*mesh->Query().getAttachedNavMesh());
}

TEST(KeptBakes, ALevelEnteredAgainHasTheMeshOfItsFirstBakeToTheBit) {
    Stage stage;
    stage.Load("alpine_dm");
    const std::vector<unsigned char> first = CurrentTileBytes();
    ASSERT_GT(first.size(), 10'000u);
    // The count isn't reset between tests, so only its change is compared.
    const int reusedBefore = BakesReused();
    stage.Load("alpine_dm");
    // Compared inside EXPECT_TRUE so that a failure doesn't print thousands of bytes.
    EXPECT_TRUE(CurrentTileBytes() == first) << "the mesh made from the kept bake differs from the level's own bake";
    EXPECT_EQ(BakesReused(), reusedBefore + 1);
    // Equal bytes alone don't show that the mesh works, so it is queried too.
    EXPECT_TRUE(Navigation::SamplePosition(NavSurface::CurrentMesh()->Nearest(kZero, 100.0f)->position, 0.1f));
}

/// A floor with a wall across it, as a shape's triangles.
BakeInput Yard(float wallX) {
    BakeInput input;
    input.limits = Bounds::FromSize(kZero, {20, 10, 20});
    const auto box = [](Vec3 min, Vec3 max) {
        BakeInput::Shape shape{.convex = true};
        const Vec3 p[8] = {{min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, min.y, max.z}, {min.x, min.y, max.z},
                           {min.x, max.y, min.z}, {max.x, max.y, min.z}, {max.x, max.y, max.z}, {min.x, max.y, max.z}};
        // Only the top and bottom faces are listed, wound so that they face outwards: corners 4,
        // 6, 5 give a normal that points up.
        for (const auto [a, b, c] : {std::array{4, 6, 5}, {4, 7, 6}, {0, 1, 2}, {0, 2, 3}}) {
            shape.triangles.push_back({p[a], p[b], p[c]});
        }
        return shape;
    };
    input.shapes.push_back(box({-9, -1, -9}, {9, 0, 9}));
    input.shapes.push_back(box({wallX, 0, -5}, {wallX + 0.4f, 3, 5}));
    return input;
}

TEST(KeptBakes, OnlyTheSameInputToTheBitIsServedAndTheNewestFewAreKept) {
    const BakeInput yard = Yard(1.0f);
    // This bake goes past the kept results and doesn't change the count, which makes it the
    // measure for the others.
    const BakeResult fresh = BakeAnew(yard);
    ASSERT_TRUE(fresh.mesh) << fresh.error;
    const BakeResult baked = Bake(yard);
    ASSERT_TRUE(baked.mesh);
    const int reused = BakesReused();
    const BakeResult again = Bake(yard);
    ASSERT_TRUE(again.mesh);
    EXPECT_EQ(BakesReused(), reused + 1);
    EXPECT_TRUE(TileBytes(*again.mesh) == TileBytes(*fresh.mesh));
    EXPECT_NE(again.mesh.get(), baked.mesh.get()) << "each bake gives a mesh of its own, whose links it may close";

    // One float one step off: a wall a hair further east is baked, not served from the kept one.
    BakeInput moved = yard;
    // This corner's x was exactly 1, and now is the next larger float.
    moved.shapes[1].triangles[0].a.x = std::nextafter(1.0f, 2.0f);
    const BakeResult bakedMoved = Bake(moved);
    ASSERT_TRUE(bakedMoved.mesh);
    EXPECT_EQ(BakesReused(), reused + 1);
    EXPECT_TRUE(TileBytes(*bakedMoved.mesh) == TileBytes(*BakeAnew(moved).mesh));
    BakeInput settled = yard;
    // The settings are part of the input too, so the same shapes with another radius must be
    // baked.
    settled.settings.agentRadius = 0.4f;
    EXPECT_TRUE(TileBytes(*Bake(settled).mesh) == TileBytes(*BakeAnew(settled).mesh));
    EXPECT_EQ(BakesReused(), reused + 1);

    // Four bakes later the first is no longer kept.
    for (float x : {-3.0f, -2.0f, 3.0f}) ASSERT_TRUE(Bake(Yard(x)).mesh);
    // The oldest of the three walls just baked is still served, so at least three results are
    // kept. The first yard has had five other inputs baked after it, and the count below shows
    // that it is baked again.
    EXPECT_TRUE(Bake(Yard(-3.0f)).mesh);
    EXPECT_EQ(BakesReused(), reused + 2);
    EXPECT_TRUE(TileBytes(*Bake(yard).mesh) == TileBytes(*fresh.mesh));
    EXPECT_EQ(BakesReused(), reused + 2);
}

}  // namespace
}  // namespace qh
