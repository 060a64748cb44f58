/*
 * Times a physics frame and a raycast in one shared town of static boxes and moving figures. The
 * town is built on the first use of Figures and stays for the rest of the process, so both
 * benchmarks query the same colliders, and rays meet the figures wherever earlier steps have left
 * them.
 */
#include "engine/physics/physics.h"

#include "engine/base/math/random.h"
#include "engine/host/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/frame.h"
#include "support/allocations.h"

namespace qh {
namespace {

// Each call draws a new point. The braces fix the order of the draws as x, y, z, which plain
// function arguments would not.
Vec3 SomewhereInTown() {
    return {Random::Range(-50.0f, 50.0f), Random::Range(0.0f, 4.0f), Random::Range(-50.0f, 50.0f)};
}

/// Builds 1,000 static boxes and 20 figures of 15 kinematic capsules, and gives the figures.
std::vector<Object*> BuildTown() {
    InstallEngine();
    for (int i = 0; i < 1000; ++i) {
        Object& box = Object::Create("Box");
        box.SetPose(SomewhereInTown(), Euler(0.0f, Random::Range(0.0f, 360.0f), 0.0f));
        box.AddComponent<BoxCollider>().SetSize({Random::Range(0.3f, 5.0f), 2.0f, Random::Range(0.3f, 2.0f)});
    }
    std::vector<Object*> figures;
    for (int i = 0; i < 20; ++i) {
        figures.push_back(&Object::Create("Figure"));
        figures.back()->SetPosition(SomewhereInTown());
        for (int part = 0; part < 15; ++part) {
            Object& limb = Object::Create("Limb", figures.back());
            // The limbs form a grid three wide and five high: part 7 lands at x = 0.25, y = 0.8.
            limb.SetLocalPosition({float(part % 3) * 0.25f, float(part / 3) * 0.4f, 0.0f});
            limb.AddComponent<RigidBody>().SetKinematic(true);
            limb.AddComponent<CapsuleCollider>().SetRadius(0.1f);
        }
    }
    return figures;
}

// InstallEngine and the random placement must happen once only, which the static ensures.
const std::vector<Object*>& Figures() {
    static const std::vector<Object*> figures = BuildTown();
    return figures;
}

/// A whole frame of one step, with every figure running in a circle at 3 m/s.
void PhysicsStep(benchmark::State& state) {
    const auto step = [] {
        for (Object* figure : Figures()) {
            // The heading turns one degree a step, so a figure closes its circle after 360 steps;
            // the 400 warm-up steps cover more than a full lap.
            figure->SetPose(figure->Position() + figure->Forward() * 3.0f * Time::kPhysicsStep,
                            figure->Rotation() * Euler(0.0f, 1.0f, 0.0f));
        }
        Frame::Step(Time::kPhysicsStep);
    };
    for (int i = 0; i < 400; ++i) step();
    const AllocationCounter allocations(state);
    for (auto _ : state) step();
}
BENCHMARK(PhysicsStep)->Unit(benchmark::kMicrosecond);

/// The argument is the ray's length in centimetres: a bullet covers 73 in one step.
void Raycast(benchmark::State& state) {
    Figures();
    std::array<Ray, 1024> rays;
    // The difference of two points serves as a direction, so it has no fixed length; the reach
    // comes from the distance argument.
    for (Ray& ray : rays) ray = {SomewhereInTown(), SomewhereInTown() - SomewhereInTown()};
    std::array<RaycastHit, 2> hits;
    // One query before the counter starts keeps any first-use work out of the figures.
    Physics::Raycast(rays[0]);
    size_t next = 0;
    const AllocationCounter allocations(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::Raycast(rays[next++ % rays.size()], hits, float(state.range(0)) * 0.01f));
}
// The second length is 100 m, as long as the town's side.
BENCHMARK(Raycast)->Arg(73)->Arg(10000);

}  // namespace
}  // namespace qh
