/*
 * Times two navigation costs over a generated town: making the walkable mesh from box colliders,
 * and a whole frame in which agents chase a moving target. Each benchmark builds its own town with
 * the surface on the root object, and destroys that root at the end so that the next run starts
 * without its colliders.
 */
#include "engine/navigation/navigation.h"

#include "engine/host/engine.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_surface.h"
#include "engine/physics/collider.h"
#include "engine/scene/frame.h"
#include "support/allocations.h"

namespace qh {
namespace {

void AddBox(Object& town, Vec3 position, Vec3 size) {
    Object& box = Object::Create("Box", town);
    box.SetPosition(position);
    box.SetLocalScale(size);
    box.AddComponent<BoxCollider>();
}

/// A square of ground with a house, a porch and a crate every 12 m.
Object& BuildTown(float side) {
    [[maybe_unused]] static const bool installed = (InstallEngine(), true);
    Object& town = Object::Create("Town");
    AddBox(town, {0, -0.5f, 0}, {side, 1, side});
    // Blocks sit at the centres of 12 m cells: a side of 48 gives x = -18, -6, 6 and 18, so 16
    // blocks, and a side of 96 gives 64.
    for (float x = 6 - side / 2; x < side / 2; x += 12) {
        for (float z = 6 - side / 2; z < side / 2; z += 12) {
            AddBox(town, {x, 2.5f, z}, {6, 5, 6});
            // The porch reaches from z + 3, the house wall, to z + 5, and its top is a 0.3 m step.
            AddBox(town, {x, 0.15f, z + 4}, {6, 0.3f, 2});
            AddBox(town, {x + 4, 0.5f, z}, kOne);
        }
    }
    return town;
}

void BakeTown(benchmark::State& state) {
    Object& town = BuildTown(float(state.range(0)));
    for (auto _ : state) {
        NavSurface& surface = town.AddComponent<NavSurface>();
        // The origin is open ground between the blocks, so finding nothing within 5 m means that
        // there is no mesh.
        if (!Navigation::SamplePosition(kZero, 5.0f)) state.SkipWithError("no mesh");
        DestroyImmediate(surface);
    }
    DestroyImmediate(town);
}
BENCHMARK(BakeTown)->Arg(48)->Arg(96)->Unit(benchmark::kMillisecond);

/// A whole frame in which twenty agents are each sent after one circling target.
void ChaseWithTwentyAgents(benchmark::State& state) {
    Object& town = BuildTown(96);
    town.AddComponent<NavSurface>();
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 20; ++i) {
        agents.push_back(&Object::Create("Agent", town).AddComponent<NavAgent>());
        // The agents start in a row along x = 0, from z = -40 to z = 36.
        agents.back()->Warp({0, 0, float(i) * 4 - 40});
    }
    const auto frame = [&] {
        const Vec3 target = Euler(0, Time::Now() * 10, 0) * kForward * 30.0f;
        for (NavAgent* agent : agents) agent->SetDestination(target);
        Frame::Step(Time::kFrameStep);
    };
    for (int i = 0; i < 1000; ++i) frame();
    {
        // The inner scope ends the counter before the town is destroyed.
        const AllocationCounter allocations(state);
        for (auto _ : state) frame();
    }
    DestroyImmediate(town);
}
BENCHMARK(ChaseWithTwentyAgents)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh
