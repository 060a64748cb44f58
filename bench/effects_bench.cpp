#include "engine/audio/sound.h"
#include "engine/host/engine.h"
#include "engine/render/effects/particle_system.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/frame.h"
#include "engine/scene/templates.h"
#include "engine/scene/time.h"
#include "support/allocations.h"

namespace qh {
namespace {

/// One frame of a fire fight: 20 plumes, 25 trails, a counter that changes, and a shot.
void FireFight(benchmark::State& state) {
    [[maybe_unused]] static const bool installed = (InstallEngine(), true);
    Object& fight = Object::Create("Fight");
    Object& bullets = Object::Create("Bullets", fight);
    for (int i = 0; i < 20; ++i) Instantiate(*Templates::Find("Effects/LanternSmoke"), fight);
    for (int i = 0; i < 25; ++i) Instantiate(*Templates::Find("Effects/Tracer"), bullets);
    TextMesh& counter = fight.AddComponent<TextMesh>();
    const SoundRef shot = SoundRef::Find("guns/revolver_shot");
    const auto renderers = fight.GetComponentsInChildren<GeneratedRenderer>();

    const auto frame = [&] {
        const int count = Time::FrameCount();
        counter.SetText(count % 2 ? "<b>Outlaws</b> 12\n<color=red>Marshals</color> 9" : "<b>Outlaws</b> 13");
        bullets.SetPosition(Euler(0.0f, float(count % 360), 0.0f) * kForward * 20.0f);
        shot.PlayAt(kZero);
        Frame::Step(Time::kFrameStep);
        for (const auto& renderer : renderers) benchmark::DoNotOptimize(&renderer->CurrentMesh());
    };
    for (int i = 0; i < 1000; ++i) frame();
    {
        const AllocationCounter allocations(state);
        for (auto _ : state) frame();
    }
    DestroyImmediate(fight);
}
BENCHMARK(FireFight)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh
