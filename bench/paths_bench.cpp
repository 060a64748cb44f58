/*
 * Times the spline paths that agents follow: a single nearest-point query, and a whole frame with
 * twenty riders. Both benchmarks hang the same generated street under a level object of their own
 * and destroy that object at the end, which takes the street and the riders with it. Warm-up
 * frames run before the allocation counter starts.
 */
#include "engine/host/engine.h"
#include "engine/scene/frame.h"
#include "game/ai/paths/spline_node.h"
#include "game/ai/paths/spline_path.h"
#include "game/ai/paths/spline_path_agent.h"
#include "game/game.h"
#include "support/allocations.h"

namespace qh {
namespace {

/// A winding street of 12 control points with a node every 5 m.
SplinePath& BuildStreet(Object& parent) {
    // The static makes the engine and the game install once per process, whichever benchmark
    // builds a street first.
    [[maybe_unused]] static const bool installed = (InstallEngine(), InstallGame(), true);
    Object& street = Object::Create("Street", parent);
    std::vector<Vec3> points;
    // The points zigzag: x runs from 0 to 88 in steps of 8, while z alternates between 0 and 6.
    for (int i = 0; i < 12; ++i) points.emplace_back(float(i) * 8.0f, 0.0f, (i % 2) * 6.0f);
    // The control points are set in the creation callback, because the loop below already needs
    // the path's length.
    SplinePath& path = street.AddComponent<SplinePath>([&](SplinePath& created) { created.controlPoints = points; });
    for (float at = 5.0f; at < path.Length(); at += 5.0f) {
        street.AddComponent<SplineNode>([at](SplineNode& node) { node.LinearPosition = at; });
    }
    // This comes after the loop so that every node of the street exists when the IDs are given
    // out.
    SplineNode::GenerateIDs();
    return path;
}

/// The nearest point of the 101-sample table to a point beside the street: what every agent step asks.
void NearestPointOnAStreet(benchmark::State& state) {
    Object& level = Object::Create("Level");
    const SplinePath& path = BuildStreet(level);
    float distToPath = 0.0f, distAlongPath = 0.0f;
    Vec3 probe{0.0f, 0.0f, 3.0f};
    const AllocationCounter allocations(state);
    for (auto _ : state) {
        // The probe moves 0.37 m a query along the street's middle line and starts again once it
        // is past 88, the last control point's x, so successive queries have different answers.
        probe.x = probe.x > 88.0f ? 0.0f : probe.x + 0.37f;
        benchmark::DoNotOptimize(path.LinearData().SampleClosestPointOnPath(probe, distToPath, distAlongPath));
    }
    DestroyImmediate(level);
}
BENCHMARK(NearestPointOnAStreet);

/// A whole frame in which twenty agents ride the street, each reporting the nodes it passes.
void TwentyAgentsRideTheStreet(benchmark::State& state) {
    Object& level = Object::Create("Level");
    const Ref<SplinePath> path = &BuildStreet(level);
    std::vector<Ref<SplinePathAgent>> agents;
    int reported = 0;
    for (int i = 0; i < 20; ++i) {
        Object& rider = Object::Create("Rider", level);
        SplinePathAgent& agent = rider.AddComponent<SplinePathAgent>([](SplinePathAgent& created) {
            created.AutoStep = true;
            created.Speed = 6.0f;
            created.Repeat = true;
        });
        // The handler holds a reference to the local count, which is valid because the riders are
        // destroyed before this function returns. It is subscribed before the path is set, so no
        // node can be passed unheard.
        agent.evt_OnNode.Subscribe(&agent, [&reported](Ref<SplineNode>, int, bool& handled) {
            ++reported;
            handled = true;
        });
        agent.SetPath(path);
        agents.push_back(&agent);
    }
    for (int i = 0; i < 100; ++i) Frame::Step(Time::kFrameStep);
    const AllocationCounter allocations(state);
    for (auto _ : state) Frame::Step(Time::kFrameStep);
    state.counters["nodes"] = benchmark::Counter(double(reported), benchmark::Counter::kAvgIterations);
    DestroyImmediate(level);
}
BENCHMARK(TwentyAgentsRideTheStreet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh
