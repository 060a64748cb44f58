/*
 * Checks splines and what is built on them, from the curve and its table of samples up to nodes,
 * junctions, agents, route groups, occupants and movers. Most tests describe a straight path along
 * x as JSON, put it on a stage, let time pass and compare positions or distances that can be
 * worked out by hand. Node ids and the lists of nodes and occupants are reached through static
 * calls, so the tests also check that entries go when their objects are destroyed or switched off.
 */
#include "game/ai/paths/spline_path.h"
#include "game/ai/paths/path_group.h"
#include "game/ai/paths/spline_node.h"
#include "game/ai/paths/spline_occupant.h"
#include "game/ai/paths/spline_path_agent.h"
#include "game/ai/paths/spline_path_mover.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A straight path of `length` metres along +x, on an object of that name, with nodes at the distances given.
std::string PathJson(std::string_view name, float length, std::initializer_list<float> nodes = {}) {
    // Doubled braces come out as single ones. The outer object stays open here so that nodes can
    // be appended, and the return closes it.
    std::string json =
        fmt::format(R"({{"name": "{}", "SplinePath": {{"controlPoints": [[0, 0, 0], [{}, 0, 0]]}})", name, length);
    // The number keeps the keys of several nodes apart: {5, 1} gives SplineNode#0 at 5 and
    // SplineNode#1 at 1, in the order given and not sorted.
    int label = 0;
    for (const float distance : nodes)
        json += fmt::format(R"(, "SplineNode#{}": {{"LinearPosition": {}}})", label++, distance);
    return json + "}";
}

TEST(Spline, PassesThroughItsEndsAndTablesItsLength) {
    Spline two;
    ASSERT_TRUE(two.Initialize(std::vector<Vec3>{{1, 2, 3}, {5, 2, 3}}));
    EXPECT_THAT(two.Evaluate(0.0f), IsNear(Vec3(1, 2, 3)));
    EXPECT_THAT(two.Evaluate(1.0f), IsNear(Vec3(5, 2, 3)));
    EXPECT_THAT(two.Evaluate(7.0f), IsNear(Vec3(5, 2, 3))) << "past the end it holds the last point";
    EXPECT_FALSE(two.Initialize(std::vector<Vec3>{})) << "no points leave it as it was";
    EXPECT_TRUE(two.IsInitialized());

    Spline bend;
    bend.Initialize(std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    EXPECT_THAT(bend.times, testing::ElementsAre(0.0f, 0.25f, 0.5f, 0.75f, 1.0f));
    // Between the knots the point is scaled about the origin by 6 x 0.16667.
    const Vec3 exact = (bend.positions[1] + 4.0f * bend.positions[2] + bend.positions[3]) / 6.0f;
    EXPECT_NEAR(Length(bend.Evaluate(0.25f)), Length(exact) * 1.00002f, 1e-4f);

    LinearSplineData table;
    table.CachePathSamples(bend, 100);
    // A hundred steps need 101 samples, as both ends are stored.
    EXPECT_EQ(table.Samples().size(), 101u);
    EXPECT_LT(table.Samples().back().Time, 1.0f) << "the summed parameter falls a hair short";
    // A time after the last sample but still below 1 gives -1, while one past the end gives the
    // whole length. Callers have to expect the -1 just before the end.
    EXPECT_EQ(table.SampleDistanceAtTime(0.9999995f), -1.0f);
    EXPECT_EQ(table.SampleDistanceAtTime(2.0f), table.Length());
    EXPECT_THAT(table.SamplePointAtDistance(-1.0f), IsNear(kZero));

    Spline lone;
    lone.Initialize(std::vector<Vec3>{{4, 4, 4}});
    // The result is the origin and not the lone point (4, 4, 4), so it must not be taken for a
    // place on the path.
    EXPECT_EQ(lone.Evaluate(0.5f), kZero) << "one point is no curve";
}

TEST(Spline, TheNearestPointPrefersTheEarlierSegmentAndGivesTheSquaredDistance) {
    Spline corner;
    corner.Initialize(std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}});
    LinearSplineData table;
    table.CachePathSamples(corner, 100);
    float distToPath = 0.0f, distAlongPath = 0.0f;
    // The point lies 3 m off the line, beside x = 5. The first output is the square, 9, and the
    // second the way along, 5; GetDistanceToPoint below gives the plain 3, so the two must not be
    // mixed.
    const Vec3 nearest = table.SampleClosestPointOnPath({5, 3, 0}, distToPath, distAlongPath);
    EXPECT_THAT(nearest, IsNear(Vec3(5, 0, 0), 0.01f));
    EXPECT_NEAR(distToPath, 9.0f, 0.01f);
    EXPECT_NEAR(distAlongPath, 5.0f, 0.01f);
    EXPECT_NEAR(table.GetDistanceToPoint({5, 3, 0}), 3.0f, 0.01f);
}

TEST(SplineNodes, AreListedByDistanceAndNumberedByPathName) {
    Stage stage;
    // The ids are static and outlive a stage, so those of an earlier test have to go first.
    SplineNode::ClearIDs();
    // B is added before A and its nodes are unsorted, so neither the order of creation nor that of
    // declaration can yield the expected lists.
    const Ref<SplinePath> b = stage.Add<SplinePath>(PathJson("B", 20, {12, 3, 7}));
    stage.Add<SplinePath>(PathJson("A", 20, {5, 1}));
    const SplineNode::NodeList* nodes = nullptr;
    ASSERT_EQ(SplineNode::GetNodesForSpline(b, nodes), 3);
    std::vector<float> distances;
    for (const Ref<SplineNode>& node : *nodes) distances.push_back(node->LinearPosition);
    EXPECT_THAT(distances, testing::ElementsAre(3.0f, 7.0f, 12.0f));
    EXPECT_EQ((*nodes)[0]->ID(), -1) << "no ids before they are generated";

    SplineNode::GenerateIDs();
    std::vector<std::pair<std::string, float>> byId;
    // Ids run from 0 without gaps after they are generated, so the first empty one ends the loop.
    // After a node is destroyed, the same loop would stop at its slot.
    for (int id = 0; SplineNode::GetSplineNodeByID(id); ++id) {
        const Ref<SplineNode> node = SplineNode::GetSplineNodeByID(id);
        byId.emplace_back(node->Name(), node->LinearPosition);
    }
    EXPECT_THAT(byId, testing::ElementsAre(testing::Pair("A", 1.0f), testing::Pair("A", 5.0f), testing::Pair("B", 3.0f),
                                           testing::Pair("B", 7.0f), testing::Pair("B", 12.0f)));

    // A's two nodes take the ids 0 and 1, then B's take 2 at 3 m, 3 at 7 m and 4 at 12 m.
    const Ref<SplineNode> seven = SplineNode::GetSplineNodeByID(3);
    ASSERT_EQ(seven->LinearPosition, 7.0f);
    DestroyImmediate(Ref<Component>(seven));
    EXPECT_EQ(SplineNode::GetSplineNodeByID(3), nullptr) << "its slot is empty, the other ids stay";
    EXPECT_EQ(SplineNode::GetSplineNodeByID(4)->LinearPosition, 12.0f);
    EXPECT_EQ(SplineNode::GetNodesForSpline(b, nodes), 2);
    EXPECT_EQ(SplineNode::GetSplineNodeByID(99), nullptr);

    DestroyImmediate(b->GetObject());
    EXPECT_EQ(SplineNode::GetNodesForSpline(b, nodes), 0) << "no list outlives its path";
    EXPECT_EQ(nodes, nullptr);
}

TEST(SplineNodes, AJunctionLinksEachJoiningPathBackToItsOwn) {
    Stage stage;
    // A leading slash starts at the object being added, so "/Side" is Level's child. In a scene,
    // as in the room test, it starts at the top and needs "/Level/Road".
    Object& level = stage.Add(fmt::format(R"({{"name": "Level", "children": [{}, {}, {{"name": "Main",
        "SplinePath": {{"controlPoints": [[0, 0, 0], [0, 0, 9]]}},
        "SplineJunctionNode": {{"LinearPosition": 4, "m_SplinePaths": ["/Side", "/Alley"]}}}}]}})",
                                          PathJson("Side", 5), PathJson("Alley", 5)));
    const Ref<SplinePath> main = level.Find("Main")->GetComponent<SplinePath>();
    for (const char* name : {"Side", "Alley"}) {
        // No step has run since the level was added, so the links must exist as soon as Add
        // returns.
        const std::vector<Ref<SplineJunctionLink>> links = level.Find(name)->GetComponents<SplineJunctionLink>();
        ASSERT_EQ(links.size(), 1u) << name;
        EXPECT_EQ(links[0]->GetOwnerPath(), main) << name;
    }
}

TEST(SplinePathAgent, FollowsItsPathToTheEndAndReportsEachNodeOnce) {
    Stage stage;
    const Ref<SplinePath> path = stage.Add<SplinePath>(PathJson("Road", 10, {2, 6}));
    const Ref<SplinePath> spur = stage.Add<SplinePath>(PathJson("Spur", 4));
    Object& rider = stage.Add(R"({"name": "Rider", "SplinePathAgent": {"Speed": 2, "AutoStep": true}})");
    SplinePathAgent& agent = *rider.GetComponent<SplinePathAgent>();
    std::vector<float> reported;
    int completions = 0;
    agent.evt_OnNode.Subscribe(&stage, [&](Ref<SplineNode> node, int, bool& handled) {
        reported.push_back(node->LinearPosition);
        handled = true;
    });
    agent.evt_OnComplete.Subscribe(&stage, [&] { ++completions; });
    // At 2 m/s the 10 m take 5 s: after 4.9 s the agent is near 9.8 m and still on its way, after
    // 5.1 s it is done.
    agent.SetPath(path);
    EXPECT_EQ(agent.GetPathDistance(), 0.0f);
    stage.Run(4.9f);
    EXPECT_FALSE(agent.IsComplete());
    stage.Run(0.2f);
    EXPECT_TRUE(agent.IsComplete());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(agent.Velocity, kZero);
    EXPECT_THAT(rider.Position(), IsNear(Vec3(10, 0, 0), 0.05f));
    EXPECT_THAT(reported, testing::ElementsAre(2.0f, 6.0f)) << "each once, though the look-ahead saw them first";
    stage.Run(1.0f);
    EXPECT_EQ(completions, 1) << "a finished agent stays finished";

    // A handler that moves the agent to another path in mid-pass leaves that path's state alone.
    rider.SetPosition({5, 0, 0});
    agent.Path = nullptr;
    reported.clear();
    // The first handler has to go, or it would note the node a second time in the same list.
    agent.evt_OnNode.Unsubscribe(&stage);
    agent.evt_OnNode.Subscribe(&stage, [&](Ref<SplineNode> node, int, bool&) {
        reported.push_back(node->LinearPosition);
        // SetPath starts at the point nearest to the object. Left near x = 6, the rider would
        // begin at the far end of the 4 m spur; from the origin it begins at 0.
        rider.SetPosition(kZero);
        agent.SetPath(spur);
    });
    agent.SetPath(path);
    EXPECT_NEAR(agent.GetPathDistance(), 5.0f, 0.01f) << "it starts where its object is nearest";
    // From 5 m the node at 6 m comes after about 0.5 s, and the node at 2 m lies behind. The other
    // half second is ridden on the spur.
    stage.Run(1.0f);
    EXPECT_THAT(reported, testing::ElementsAre(6.0f));
    EXPECT_EQ(agent.Path, spur);
    // The spur has no nodes, so 0 is its fresh state. A pass that went on with the road's count
    // after the handler returned would overwrite it.
    EXPECT_EQ(agent.GetCurrentNodeIdx(), 0);
    EXPECT_GT(agent.GetPathDistance(), 0.0f);
}

TEST(SplinePathAgent, WaitsWhileItsObjectStraysFromThePath) {
    Stage stage;
    const Ref<SplinePath> path = stage.Add<SplinePath>(PathJson("Road", 10));
    // With UpdatePosition off the agent leaves its object where it is. The object stands 1 m
    // beside the path at x = 3, too far for the agent to go on; at 0.2 m it moves again.
    Object& walker = stage.Add(
        R"({"name": "Walker", "position": [3, 0, 1], "SplinePathAgent": {"AutoStep": true, "UpdatePosition": false}})");
    SplinePathAgent& agent = *walker.GetComponent<SplinePathAgent>();
    agent.SetPath(path);
    stage.Run(1.0f);
    EXPECT_TRUE(agent.IsWaiting());
    EXPECT_NEAR(agent.GetPathDistance(), 3.0f, 0.01f);
    walker.SetPosition({3, 0, 0.2f});
    stage.Run(0.5f);
    EXPECT_FALSE(agent.IsWaiting());
    EXPECT_GT(agent.GetPathDistance(), 3.0f);
}

TEST(PathGroup, FindsRoutesIgnoringCaseAndLoopsRoundEvenlySpacedPoints) {
    Stage stage;
    PathGroup& group = stage.Add<PathGroup>(R"({"name": "Group", "PathGroup": {"paths": [
        {"name": "loop1", "startPoint": "/A", "endPoint": "/D", "pointSets": [{"points": ["/B", "/C"]}]}]},
        "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [10, 0, 0]},
                     {"name": "C", "position": [10, 0, 10]}, {"name": "D", "position": [0, 0, 10]}]})");
    std::vector<Vec3> points;
    group.GetPathPoints("LOOP1", points);
    EXPECT_EQ(points.size(), 4u);
    // The vector still holds the four points of the route before, so an unknown name must clear it
    // and not just leave it alone.
    group.GetPathPoints("nowhere", points);
    EXPECT_TRUE(points.empty());

    const std::vector<Vec3> loop = group.GetSmoothPathPoints("Loop1");
    // This also keeps the subtractions from size() below from wrapping round on a short result.
    ASSERT_GT(loop.size(), 10u);
    EXPECT_THAT(loop[1], IsNear(loop[loop.size() - 2])) << "closed: the first point again near the end";
    // With n points, index 0 returns at n - 3 and index 1 at n - 2: the end overlaps the start by
    // more than the one closing point.
    EXPECT_THAT(loop[0], IsNear(loop[loop.size() - 3]));
    for (size_t i = 2; i + 3 < loop.size(); ++i) EXPECT_GT(Distance(loop[i], loop[i + 1]), 0.6f) << i;

    Object& bird = stage.Add(R"({"name": "Bird"})");
    bool done = false;
    stage.Add("{}").AddComponent<PathGroup>().StartRoutine(
        group.Follow("LOOP1", &bird, 0.0f, false, true, Curve(), Callback<>(&stage, [&] { done = true; })));
    // No step follows StartRoutine, so the callback must have run inside that call.
    EXPECT_TRUE(done) << "no time at all completes at once";
    EXPECT_EQ(bird.Position(), kZero);
}

TEST(SplineOccupant, IsListedOnceForEachTimeItNamesAPath) {
    Stage stage;
    Object& level = stage.Add(fmt::format(
        R"({{"name": "Level", "children": [{}, {{"name": "Stander", "SplineOccupant": {{"Paths": ["/Road", "/Road"]}}}}]}})",
        PathJson("Road", 10)));
    const Ref<SplinePath> road = level.Find("Road")->GetComponent<SplinePath>();
    Object& stander = *level.Find("Stander");
    const SplineOccupant::OccupantList* occupants = nullptr;
    // The count is of entries, not of occupants: the one Stander names the road twice and so gives
    // 2. Switching it off removes both at once, with no step between.
    EXPECT_EQ(SplineOccupant::GetOccupantsForSpline(road, occupants), 2);
    stander.SetActive(false);
    EXPECT_EQ(SplineOccupant::GetOccupantsForSpline(road, occupants), 0);
    EXPECT_EQ(occupants, nullptr);
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

TEST(SplinePathMover, CarriesItsObjectAndPassengersAndStartsAgainWhenLooping) {
    Stage stage;
    Object& level = stage.Add(fmt::format(R"({{"name": "Level", "children": [{}, {{"name": "Cart",
        "SplinePathMover": {{"splinePath": "/Track", "moveTime": 2, "looping": true}},
        "children": [{{"name": "Rider", "position": [0, 1, 0]}}]}}]}})",
                                          PathJson("Track", 10)));
    SplinePathMover& mover = *level.Find("Cart")->GetComponent<SplinePathMover>();
    Object& cart = mover.GetObject();
    // The passenger is handed over while it sits at (0, 1, 0). That is the seat to which one step
    // brings it back after it is moved to y = 3.
    mover.SetPassengers({level.Find("Cart/Rider")});
    stage.Run(1.0f);
    EXPECT_GT(cart.Position().x, 0.5f) << "it trails the curve's point";
    EXPECT_THAT(cart.Forward(), IsNear(kRight, 0.05f)) << "it faces along its way";
    level.Find("Cart/Rider")->SetLocalPosition({0, 3, 0});
    stage.Step();
    EXPECT_THAT(level.Find("Cart/Rider")->LocalPosition(), IsNear(Vec3(0, 1, 0))) << "a passenger keeps its seat";
    stage.Run(1.0f);
    // A little over 2 s have run, just more than one moveTime, so the cart is near the far end. A
    // mover that did not loop would have no reason to fall back in x during the next 0.4 s.
    const float before = cart.Position().x;
    stage.Run(0.4f);
    EXPECT_LT(cart.Position().x, before) << "after a pass it starts again from the beginning";

    Object& stray = stage.Add(R"({"name": "Stray", "SplinePathMover": {}})");
    stage.Step();
    EXPECT_EQ(stray.Position(), kZero) << "without a path it never moves";
}

}  // namespace
}  // namespace qh
