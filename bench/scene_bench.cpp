/*
 * Times whole frames and a scene load on generated scenes. The frame benchmarks differ only in the
 * JSON they pass to StepFrames, which installs the engine, loads the scene, runs it warm and then
 * measures single frames. The load benchmark repeats the loading itself.
 */
#include <benchmark/benchmark.h>

#include "engine/host/engine.h"
#include "engine/scene/component.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/loading/scenes.h"
#include "game/game.h"
#include "support/allocations.h"

namespace qh {
namespace {

// Plain data without a frame hook. Describe names the fields that scene text may set, so a field
// left out of it could not be loaded.
struct Still : Component {
    static void Describe(Type<Still>& type) { QH_FIELDS(type, weight, parent); }

    float weight = 0.0f;
    Ref<Object> parent;
};

// Adds the least possible work to a frame hook, so what is measured is chiefly the cost of calling
// it.
struct Ticking : Still {
    void OnFrame() override { weight += Time::Delta(); }
};

// Runs its list once per process. The two component types must be registered before a scene that
// names them is loaded.
void Install() {
    [[maybe_unused]] static const bool installed =
        (InstallEngine(), InstallGame(), Types::Register<Still, Ticking>(), true);
}

/// Groups of five objects, of which one has a frame hook.
std::string Scene(int objects) {
    const char* child = R"({"name": "Child", "position": [1, 2, 3], "Still": {"weight": 2, "parent": ".."}})";
    const std::string group =
        fmt::format(R"({{"rotation": [0, 9, 0], "Ticking": {{}}, "children": [{0}, {0}, {0}, {0}]}})", child);
    // 10,000 objects make 2,000 groups, so 2,000 hooks run each frame beside 8,000 still children.
    // A count that is not a multiple of five is rounded down.
    return fmt::format(R"({{"objects": [{}]}})", fmt::join(std::vector(objects / 5, group), ","));
}

void StepFrames(benchmark::State& state, std::string scene) {
    Install();
    Content::AddText("scenes/Bench.json", std::move(scene));
    Scenes::LoadNow("Bench");
    // The first 200 frames stay outside the measurement, so start-up work and early allocations
    // are not counted.
    for (int i = 0; i < 200; ++i) Frame::Step(Time::kFrameStep);
    const AllocationCounter counter(state);
    for (auto _ : state) Frame::Step(Time::kFrameStep);
}

void FrameOf10000Objects(benchmark::State& state) {
    StepFrames(state, Scene(10000));
}
BENCHMARK(FrameOf10000Objects)->Unit(benchmark::kMicrosecond);

void FrameOf100Flows(benchmark::State& state) {
    // Each flow loops for good: it raises its own counter, spends 0.2 seconds on a move and begins
    // again, so the flows never run out during the measurement.
    const std::string flow =
        R"({"Blackboard": {"variables": {"int": {"n": 0}}}, "ActionFlow": {"autoStart": true, "nodes": [
        "While", {"IncrementInt": {"variable": "$n"}}, {"Move": {"tweenTime": 0.2}}, "Loop"]}})";
    StepFrames(state, fmt::format(R"({{"objects": [{}]}})", fmt::join(std::vector(100, flow), ",")));
}
BENCHMARK(FrameOf100Flows)->Unit(benchmark::kMicrosecond);

/// Widgets and a clock, which run for as long as a menu is open.
void FrameOf20Menus(benchmark::State& state) {
    // The node's five links are a button, a slider, an options menu, a text and a loop. The loop
    // keeps raising `$t`, which the slider and the text both use, so they have a changing value to
    // follow.
    const std::string menu = R"({"BoxCollider": {}, "TextMesh": {}, "Blackboard": {"variables": {"float": {"t": 0}}},
        "ActionFlow": {"autoStart": true, "nodes": [{"Nop": {}, "links": [
          [{"SimpleButton": {"collider": "."}}], [{"SimpleSlider": {"valueTextMesh": ".", "backingVariable": "$t"}}],
          [{"OptionsMenu": {"menuItems": [{"collider": ".", "highlight": "Light"}]}}],
          [{"DelayedTextUpdate<float>": {"textMesh": ".", "variable": "$t", "format": "mm:ss"}}],
          ["While", {"Add<float>": {"variable": "$t", "otherValue": 0.01}}, "Loop"]]}]},
        "children": [{"name": "Light"}]})";
    StepFrames(state, fmt::format(R"({{"objects": [{}]}})", fmt::join(std::vector(20, menu), ",")));
}
BENCHMARK(FrameOf20Menus)->Unit(benchmark::kMicrosecond);

/// Parsing and the destruction of the last scene included.
void LoadOf5000Objects(benchmark::State& state) {
    Install();
    const std::string scene = Scene(5000);
    for (auto _ : state) {
        // The text is added again before each load, from a string that stays intact for the next
        // round.
        Content::AddText("scenes/Bench.json", scene);
        Scenes::LoadNow("Bench");
        // The frame is inside the loop, so work that the scene does in its first frame counts as
        // loading.
        Frame::Step(Time::kFrameStep);
    }
}
BENCHMARK(LoadOf5000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qh
