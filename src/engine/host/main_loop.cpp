#include "engine/host/main_loop.h"

#include <random>
#include <thread>

#include "engine/base/math/random.h"
#include "engine/base/system/jobs.h"
#include "engine/base/text/log.h"
#include "engine/host/launch_options.h"
#include "engine/host/run_report.h"
#include "engine/host/signal_watch.h"
#include "engine/host/station.h"
#include "engine/net/backend.h"
#include "engine/online/online.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "engine/xr/devices.h"
#include "engine/xr/headset.h"

namespace qh {
namespace {

using Clock = std::chrono::steady_clock;
using Secs = std::chrono::duration<float>;

constexpr std::string_view kStartupScene = "startup";
constexpr double kQuitGraceSecs = 2.0;  // for the game to save, leave its room and fade out
// A signal leaves less, and less again by the time that the frame in which it came took to end, so that the process has
// ended within the second.
constexpr double kSignalGraceSecs = 0.5;

std::unique_ptr<Station> station;
Clock::duration lastDrawing;

/// False, with the reason already in the log, when nobody could see the game and no headless run was asked for.
bool OpenStation(const LaunchOptions& options) {
    station = options.headless ? Station::Headless() : Station::Open();
    return station != nullptr;
}

void Draw() {
    const Clock::time_point start = Clock::now();
    station->Draw();
    lastDrawing = Clock::now() - start;
}

/// Keeps frames on real time.
class Pacer {
public:
    /// Waits until the next frame is due, and gives the seconds since the last.
    float Wait() {
        if (!station->WaitForFrame()) std::this_thread::sleep_until(due);
        const Clock::time_point now = Clock::now();
        const int rate = Headset::Settings().targetFrameRate;
        const auto period = std::chrono::duration_cast<Clock::duration>(Secs(rate > 0 ? 1.0f / float(rate) : 0.0f));
        due = std::max(due + period, now);
        const std::optional<Clock::time_point> before = std::exchange(last, now);
        return before ? Secs(now - *before).count() : Time::kFrameStep;
    }

private:
    Clock::time_point due = Clock::now();
    std::optional<Clock::time_point> last;
};

/// Gives the seconds that were played.
double RunFrames(const LaunchOptions& options, RunReport& report) {
    Pacer pacer;
    double played = 0.0;
    double end = options.seconds.value_or(kInfinity);
    while (!Application::IsQuitRequested() && played + Time::kFrameStep / 2.0 < end) {
        const float delta = options.RunsOnSimulatedTime() ? Time::kFrameStep : pacer.Wait();
        if (SignalWatch::Signalled() && end > played + kSignalGraceSecs) {
            RequestQuit();
            const double late = Secs(Clock::now() - SignalWatch::SignalTime()).count();
            end = played + std::max(0.0, kSignalGraceSecs - late);
        }
        station->ReadInput(delta);

        const Clock::time_point start = Clock::now();
        SignalWatch::EnterFrame();
        Frame::Step(delta);
        SignalWatch::LeaveFrame();
        if (!options.report.empty()) report.AddFrame(Secs(Clock::now() - start - lastDrawing).count() * 1000.0f);
        if (played == 0.0) Log::Info("The first frame took {:.0f} ms", Secs(Clock::now() - start).count() * 1000.0f);

        played += delta;
        if (Headset::ShouldQuit()) end = std::min(end, played + kQuitGraceSecs);
    }
    return played;
}

bool Play(const LaunchOptions& options) {
    if (!OpenStation(options)) return false;
    Jobs::SetImmediate(options.RunsOnSimulatedTime());
    Backend::Configure({.server = options.server, .realTime = !options.RunsOnSimulatedTime()});
    Online::SetLaunchLink(options.link);
    Random::Seed(options.seed.value_or(std::random_device()()));
    Frame::Add(Phase::Draw, Draw);
    const bool skipsStartup = !options.scene.empty() && !Scenes::Exists(kStartupScene);
    Scenes::LoadNow(skipsStartup ? options.scene : kStartupScene);

    RunReport report;
    const double played = RunFrames(options, report);
    bool saved = options.screenshot.empty() || station->SaveScreenshot(options.screenshot);
    if (!options.report.empty()) saved = report.Save(options.report, played) && saved;
    return saved;
}

}  // namespace

bool RunMainLoop() {
    LaunchOptions& options = LaunchOptions::Get();
    SignalWatch::Start();
    bool succeeded = false;
    try {
        succeeded = Play(options) && !Application::HasFailed();
    } catch (const std::exception& error) {
        Log::Error("{}", error.what());
    }
    SignalWatch::Stop();
    Application::Shutdown();
    station.reset();

    if (!options.headless || FaultCount() == 0) return succeeded;
    Log::Error("The run had {} fault{}.", FaultCount(), FaultCount() == 1 ? "" : "s");
    return false;
}

}  // namespace qh
