#include "engine/animation/animator.h"
#include "engine/host/engine.h"
#include "engine/scene/loading/templates.h"
#include "game/game.h"
#include "support/allocations.h"

namespace qh {
namespace {

Animator& MakeWalker() {
    [[maybe_unused]] static const bool installed = (InstallEngine(), InstallGame(), true);  // the figure wears a hat
    return *Instantiate(*Templates::Find("Humanoid/Figure")).GetComponent<Animator>();
}

/// One frame of a walking figure, up to the world pose of all its bones.
void AnimateHumanoid(benchmark::State& state) {
    Animator& animator = MakeWalker();
    animator.SetFloat("Speed", 1.0f);
    animator.Step(2.0f);
    if (state.range(0)) animator.CrossFadeSecs("Idle", 1e6f);
    const AllocationCounter allocations(state);
    for (auto _ : state) {
        animator.Step(1.0f / 72.0f);
        for (size_t i = 0; i < kHumanoidBoneCount; ++i) {
            benchmark::DoNotOptimize(animator.Bone(HumanoidBone(i))->Position());
        }
    }
}
BENCHMARK(AnimateHumanoid)->ArgName("fading")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh
