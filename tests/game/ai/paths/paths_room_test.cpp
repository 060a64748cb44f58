/*
 * Runs one level on two networked clients and checks that a node id means the same node on both.
 * The clients define the scene with its paths in different orders, join, load it and listen to the
 * rider's agent. The master's agent then rides the road to its end, and the ids it reported are
 * turned back into path names and distances on each client.
 */
#include "engine/base/text/text.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/paths/spline_node.h"
#include "game/ai/paths/spline_path.h"
#include "game/ai/paths/spline_path_agent.h"
#include "support/room.h"

namespace qh {
namespace {

// The nodes stand out of order, 6, 2, 9, so passing them as 2, 6, 9 shows that distance counts and
// not the order of declaration.
constexpr std::string_view kRoad =
    R"({"name": "Road", "SplinePath": {"controlPoints": [[0, 0, 0], [5, 0, 0], [10, 0, 0]]},
    "SplineNode#0": {"LinearPosition": 6}, "SplineNode#1": {"LinearPosition": 2}, "SplineNode#2": {"LinearPosition": 9}})";
constexpr std::string_view kAlley = R"({"name": "Alley", "SplinePath": {"controlPoints": [[0, 0, 5], [5, 0, 5]]},
    "SplineNode": {"LinearPosition": 1}})";
// On the second client the rider is listed before the road, so its path reference must also
// resolve to an object that comes later.
constexpr std::string_view kRider =
    R"({"name": "Rider", "SplinePathAgent": {"Path": "/Level/Road", "Speed": 4, "AutoStep": true}})";

/// The node of an id, as path and distance.
std::string NodeOf(int id) {
    // Text can be compared between clients, whereas the node objects belong to one client.
    const Ref<SplineNode> node = SplineNode::GetSplineNodeByID(id);
    return node ? fmt::format("{}@{}", node->GetPath()->Name(), node->LinearPosition) : "none";
}

TEST(PathsInARoom, AnAgentReportsTheNodesItPassesByIdsThatEveryClientShares) {
    Room room(2);
    room.Each([&](Stage& stage) {
        // The clients list the paths in different orders; the ids must not depend on it.
        const std::string children = room.Me() == 0 ? fmt::format("{}, {}, {}", kRoad, kAlley, kRider)
                                                    : fmt::format("{}, {}, {}", kRider, kAlley, kRoad);
        stage.DefineScene("Crossing", fmt::format(R"([{{"name": "Level", "children": [{}]}}])", children));
        stage.DefineScene("Elsewhere", "[]");
    });
    room.Join();
    room.Each([](Stage& stage) { stage.Load("Crossing"); });

    // The handlers of both clients write to this one list. A rider moving on the second client too
    // would add its nodes and spoil the expected names.
    std::vector<int> reported;
    // Looks the rider up anew on the client that calls it. Road and Alley are both children of
    // Level, so node 0 leads there whichever path it is on.
    const auto rider = [] {
        return SplineNode::GetSplineNodeByID(0) ? SplineNode::GetSplineNodeByID(0)->GetObject().Parent()->Find("Rider")
                                                : Ref<Object>();
    };
    room.Each([&] {
        rider()->GetComponent<SplinePathAgent>()->evt_OnNode.Subscribe(&*rider(),
                                                                       [&](Ref<SplineNode> node, int, bool& handled) {
                                                                           reported.push_back(node->ID());
                                                                           handled = true;
                                                                       });
    });
    EXPECT_TRUE(room.Until(0, [&] { return rider()->GetComponent<SplinePathAgent>()->IsComplete(); }));
    room.On(1, [&] {
        EXPECT_EQ(rider()->GetComponent<SplinePathAgent>()->GetPathDistance(), 0.0f) << "only the master moves it";
    });
    const std::string names = room.On(0, [&] {
        std::vector<std::string> passed;
        for (const int id : reported) passed.push_back(NodeOf(id));
        return Join(passed, ", ");
    });
    EXPECT_EQ(names, "Road@2, Road@6, Road@9");
    const std::vector<int> ids = room.On(0, [&] { return reported; });
    // Each client resolves the master's ids in its own table; equal numbers alone would not show
    // that they name equal nodes.
    const std::vector<std::string> seen = room.Each([&] {
        std::vector<std::string> passed;
        for (const int id : ids) passed.push_back(NodeOf(id));
        return Join(passed, ", ");
    });
    EXPECT_EQ(seen, (std::vector<std::string>{names, names})) << "each id names the same node everywhere";

    room.Each([](Stage& stage) { stage.Load("Elsewhere"); });
    room.Each([] { EXPECT_EQ(SplineNode::GetSplineNodeByID(0), nullptr) << "the old level's ids went with it"; });
}

}  // namespace
}  // namespace qh
