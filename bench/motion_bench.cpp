#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "engine/base/system/jobs.h"
#include "engine/base/system/stopwatch.h"
#include "engine/host/engine.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/loading/scenes.h"
#include "game/game.h"
#include "game/motion/multiflex.h"
#include "game/motion/multiflex_scheduler.h"
#include "support/allocations.h"

namespace qh {
namespace {

void Install() {
    [[maybe_unused]] static const bool installed = (InstallEngine(), InstallGame(), true);
}

/// Components of one chain each, sticking out sideways so that they swing all the time.
std::string ChainScene(int components, int chains, int bones) {
    std::vector<std::string> objects{R"({"name": "Scheduler", "MultiflexScheduler": {"mode": "Delayed"}})"};
    for (int c = 0; c < components; ++c) {
        std::vector<std::string> list;
        std::string nested;
        for (int k = chains - 1; k >= 0; --k) {
            std::string bone;
            std::vector<std::string> paths;
            std::string path;
            for (int b = 0; b < bones; ++b) {
                path += (b ? "/" : "") + fmt::format("C{}B{}", k, b);
                paths.push_back(fmt::format(R"("{}")", path));
            }
            for (int b = bones - 1; b >= 0; --b) {
                bone = fmt::format(R"({{"name": "C{}B{}", "position": [{}, 0, {}]{}}})", k, b, b ? 0.1 : 0.0,
                                   b ? 0.0 : 0.1 * k, bone.empty() ? "" : fmt::format(R"(, "children": [{}])", bone));
            }
            nested += (nested.empty() ? "" : ", ") + bone;
            list.push_back(fmt::format(R"({{"transforms": [{}]}})", fmt::join(paths, ", ")));
        }
        objects.push_back(fmt::format(R"({{"position": [{}, 2, {}], "Multiflex": {{"gravity": [0, -9.8, 0],
            "chains": [{}]}}, "children": [{}]}})",
                                      c % 10, c / 10, fmt::join(list, ", "), nested));
    }
    return fmt::format(R"({{"objects": [{}]}})", fmt::join(objects, ",\n"));
}

/// What the job-based chains cost the main thread in `Delayed` mode: the per-frame call reads and schedules them and
/// puts the animated pose back; late in the frame their results are written. The jobs themselves run meanwhile on
/// the worker threads, while the rest of the frame goes on, so the wait for them is left out.
void JobChainsOnTheMainThread(benchmark::State& state) {
    Install();
    Jobs::SetImmediate(false);
    Content::AddText("scenes/Chains.json", ChainScene(int(state.range(0)), int(state.range(1)), 8));
    Scenes::LoadNow("Chains");
    for (int i = 0; i < 20; ++i) Frame::Step(Time::kFrameStep);
    const Ref<MultiflexScheduler> scheduler = Scenes::Find<MultiflexScheduler>();
    const std::vector<Ref<Multiflex>> chains = scheduler->list;
    const AllocationCounter allocations(state);
    double scheduleSecs = 0.0;
    for (auto _ : state) {
        const Stopwatch scheduling;
        scheduler->Schedule();
        scheduleSecs += scheduling.ElapsedSeconds();
        for (const Ref<Multiflex>& chain : chains) chain->FixTransforms();
        state.PauseTiming();
        for (const Ref<Multiflex>& chain : chains) chain->Complete();
        state.ResumeTiming();
        for (const Ref<Multiflex>& chain : chains) chain->Complete();
        for (const Ref<Multiflex>& chain : chains) {
            if (chain->HasResult()) chain->Write();
        }
    }
    state.counters["chains"] = double(state.range(0) * state.range(1));
    state.counters["read_and_schedule_us"] = scheduleSecs * 1e6 / double(state.iterations());
}
BENCHMARK(JobChainsOnTheMainThread)
    ->ArgNames({"components", "chains"})
    ->Args({100, 1})
    ->Args({10, 10})
    ->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

/// The processor time that the whole process uses while the main thread sleeps and no frame takes the flag's
/// finished steps: the cloth's worker then has nothing to do. With `flags` 0, what the rest of the process idles at.
void IdleClothWorker(benchmark::State& state) {
    Install();
    Jobs::SetImmediate(false);
    std::string objects;
    for (int i = 0; i < state.range(0); ++i) {
        objects += fmt::format(R"({}{{"template": "Props/Flag", "position": [{}, 0, 0]}})", i ? ", " : "", 3 * i);
    }
    Content::AddText("scenes/Flags.json", fmt::format(R"({{"objects": [{}]}})", objects));
    Scenes::LoadNow("Flags");
    for (int i = 0; i < 20; ++i) Frame::Step(Time::kFrameStep);
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        cpu += ProcessCpuSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    }
    state.counters["cpu_ms_per_s"] = cpu / wall * 1000.0;
}
BENCHMARK(IdleClothWorker)->ArgName("flags")->Arg(0)->Arg(1)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qh
