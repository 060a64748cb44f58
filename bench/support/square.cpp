/*
 * Gathers what the benches need to measure the game: an offline level in a temporary data folder,
 * the timing of its frames, and a way to run work in a process of its own. Frame times go from
 * FrameTimes::Step() through Keep() to Report(), where Percentile() condenses them. Figures from a
 * child come back through a pipe as lines of text and end as benchmark counters.
 */
#include "square.h"

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/base/files.h"
#include "engine/host/engine.h"
#include "engine/scene/frame.h"
#include "engine/scene/scenes.h"
#include "engine/scene/time.h"
#include "game/bosses/boss.h"
#include "game/game.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/net/net_manager.h"

namespace qh {

DataFolder::DataFolder() {
    std::string made = std::filesystem::temp_directory_path() / "quillhaven-bench-XXXXXX";
    // mkdtemp writes the real name over the X's in place; on failure `path` stays empty, which the
    // destructor and OfflineLevel check.
    if (mkdtemp(made.data())) path = made;
}

DataFolder::~DataFolder() {
    if (!path.empty()) std::filesystem::remove_all(path);
}

OfflineLevel::OfflineLevel(std::string_view scene, std::string_view settings) {
    if (folder.path.empty()) return;
    Files::SetDataDir(folder.path);
    // Needs SetDataDir first, since the path comes from DataDir(), and is done before the engine
    // and the game are installed.
    if (!settings.empty()) Files::Write(Files::DataDir() / "GameConfig.txt", settings);
    InstallEngine();
    InstallGame();
    Scenes::LoadNow(scene);
    NetManager::TakeOffline();
}

void OfflineLevel::Step() {
    Frame::Step(Time::kFrameStep);
}

bool BossFights() {
    const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode();
    if (!mode) return false;
    const EBossMetaState phase = mode->BossMetaState();
    return phase != EBossMetaState::None && phase != EBossMetaState::Intro && !Scenes::FindAll<Boss>().empty();
}

namespace {

double CpuMs() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) * 1e-6;
}

}  // namespace

FrameTimes::FrameTimes(size_t frames) {
    // Room is made up front, so that keeping up to `frames` times needs no allocation between
    // timed frames.
    wallMs.reserve(frames);
    cpuMs.reserve(frames);
}

void FrameTimes::Step() {
    const double cpuStart = CpuMs();
    const auto start = std::chrono::steady_clock::now();
    OfflineLevel::Step();
    const auto end = std::chrono::steady_clock::now();
    lastCpuMs = CpuMs() - cpuStart;
    lastWallMs = std::chrono::duration<double, std::milli>(end - start).count();
}

void FrameTimes::Keep() {
    wallMs.push_back(lastWallMs);
    cpuMs.push_back(lastCpuMs);
}

Figures FrameTimes::Report() const {
    return {{"median_ms", Percentile(wallMs, 0.5)},
            {"p99_ms", Percentile(wallMs, 0.99)},
            {"median_cpu_ms", Percentile(cpuMs, 0.5)},
            {"p99_cpu_ms", Percentile(cpuMs, 0.99)}};
}

void TimeFrames(benchmark::State& state, const std::function<void()>& between) {
    FrameTimes times(size_t(state.max_iterations));
    for (auto _ : state) {
        times.Step();
        times.Keep();
        if (between) between();
    }
    for (const auto& [name, value] : times.Report()) state.counters[name] = value;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::ranges::sort(values);
    // `values` is a copy, so the caller's order is left alone. For 10 values a share of 0.99 gives
    // 9.9, cut to index 9, the greatest.
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

namespace {

/// Runs the work in a child process and gives what it wrote, or nothing when it could not be started.
std::optional<std::string> Apart(const std::function<Figures()>& work, int& status) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    // Output still buffered at the fork would otherwise be printed by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(ends[0]);
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(17);
        int code = 0;
        try {
            // work() returns before the first line is written, so a child whose work throws sends
            // its message alone.
            for (const auto& [name, value] : work()) out << name << ' ' << value << '\n';
        } catch (const std::exception& error) {
            out << "! " << error.what() << '\n';
            code = 1;
        }
        const std::string text = out.str();
        for (size_t written = 0; written < text.size();) {
            const ssize_t count = write(ends[1], text.data() + written, text.size() - written);
            if (count <= 0) break;
            // write may take less than it was offered, so the loop goes on from what was taken.
            written += size_t(count);
        }
        std::fflush(nullptr);
        _exit(code);  // the world is left as it stands: nothing of it is the parent's to tidy
    }
    // The read loop ends only when no process holds the writing end, the parent included.
    close(ends[1]);
    std::string text;
    char buffer[4096];
    // The pipe is drained before waitpid, since a child with more text than the pipe holds cannot
    // exit until it is read.
    for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(count));
    close(ends[0]);
    waitpid(child, &status, 0);
    return text;
}

}  // namespace

void RunApart(benchmark::State& state, const std::function<Figures()>& work) {
    // Stays empty if the pipe or the fork failed; with several iterations the last run's text
    // counts.
    std::optional<std::string> text;
    int status = 0;
    for (auto _ : state) text = Apart(work, status);
    if (!text) return state.SkipWithError("cannot start a process");
    std::istringstream in(*text);
    in.imbue(std::locale::classic());
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("! ")) return state.SkipWithError(line.substr(2).c_str());
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string name;
        double value = 0.0;
        if (fields >> name >> value) state.counters[name] = value;
    }
    // Catches a child ended by a signal, which could send no message and perhaps only part of its
    // figures.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the process did not finish");
}

}  // namespace qh
