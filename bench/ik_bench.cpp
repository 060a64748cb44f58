#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/host/engine.h"
#include "engine/scene/loading/templates.h"
#include "game/game.h"
#include "support/allocations.h"

namespace qh {
namespace {

Object& TargetAt(Vec3 position, Quat rotation) {
    Object& target = Object::Create("Target");
    target.SetPose(position, rotation);
    return target;
}

/// One frame of a walking figure that follows a head and two hands, up to the world pose of all its bones.
void AnimateAndSolveHumanoid(benchmark::State& state) {
    [[maybe_unused]] static const bool installed = (InstallEngine(), InstallGame(), true);  // the figure wears a hat
    Object& figure = Instantiate(*Templates::Find("Humanoid/Figure"));
    Animator& animator = *figure.GetComponent<Animator>();
    animator.SetFloat("Speed", 1.0f);
    animator.applyRootMotion = false;
    FullBodyIK& ik = figure.AddComponent<FullBodyIK>();
    ik.spine.headTarget = TargetAt({0.05f, 1.5f, 0.1f}, Euler(10, 20, 5));
    ik.leftArm.target = TargetAt({-0.25f, 1.1f, 0.3f}, LookRotation(kUp, kLeft));
    ik.rightArm.target = TargetAt({0.15f, 1.4f, 0.5f}, LookRotation(kUp, kRight));
    animator.Step(2.0f);
    ik.Solve();

    const AllocationCounter allocations(state);
    for (auto _ : state) {
        animator.Step(Time::kFrameStep);
        ik.Solve();
        for (size_t i = 0; i < kHumanoidBoneCount; ++i) {
            benchmark::DoNotOptimize(animator.Bone(HumanoidBone(i))->Position());
        }
    }
}
BENCHMARK(AnimateAndSolveHumanoid)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh
