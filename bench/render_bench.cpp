#include <benchmark/benchmark.h>

#include "engine/host/engine.h"
#include "engine/render/render.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/loading/scenes.h"

namespace qh {
namespace {

/// 2,000 renderers, all in view: half are copies of three props, and half have a mesh of their own.
void LoadLevel() {
    constexpr const char* kProps[] = {"Barrel", "Crate", "Fence"};
    std::string objects = R"({"template": "Town/Dusk"}, {"position": [0, 30, -60], "Camera": {}})";
    for (int i = 0; i < 2000; ++i) {
        const std::string what = i % 2 ? fmt::format(R"("template": "Town/{}")", kProps[i % 3])
                                       : fmt::format(R"("MeshRenderer": {{"mesh": {{"box": [1, {}, 1]}}}})", 1 + i % 7);
        objects += fmt::format(R"(, {{"position": [{}, 0, {}], {}}})", i % 50 * 2 - 50, i / 50 * 2, what);
    }
    Content::AddText("scenes/Level.json", fmt::format(R"({{"objects": [{}]}})", objects));
    Scenes::LoadNow("Level");
}

/// Without a back end, so this is our own time and not the driver's.
void SubmitLevel(benchmark::State& state) {
    [[maybe_unused]] static const bool loaded = (InstallEngine(), LoadLevel(), true);
    Render::DrawCameras({});
    for (auto _ : state) Render::DrawCameras({});
    state.counters["renderers"] = Render::LastStats().renderers;
    state.counters["draw_calls"] = Render::LastStats().drawCalls;
}
BENCHMARK(SubmitLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh
