/*
 * Keeps one Startup as a persistent object and loads the next scene in the background through a
 * routine. FinishLoading starts DelayedSceneLoad on that instance, and GetLoadingProgress reads
 * the fraction the routine stores while it waits. Both need OnCreate to have run; before it they
 * log an error.
 */
#include "game/app/startup.h"

#include "engine/host/launch_options.h"
#include "engine/render/assets/shader.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"

namespace qh {
namespace {

constexpr std::string_view kMissing = "[Startup] Scene is missing a Startup component!";

}  // namespace

void Startup::FinishLoading(const std::string& sceneName, float delaySecs) {
    if (!instance) return Log::Error("{}", kMissing);
    const std::string& askedFor = LaunchOptions::Get().scene;
    instance->loading =
        instance->StartRoutine(instance->DelayedSceneLoad(askedFor.empty() ? sceneName : askedFor, delaySecs));
}

float Startup::GetLoadingProgress() {
    if (!instance) Log::Error("{}", kMissing);
    return instance ? instance->progress : 0.0f;
}

void Startup::OnCreate() {
    instance = this;
    GetObject().MakePersistent();
    GameManager::ApplyRenderSettings();
    Headset::Settings().multiResolutionLevel = 1;
    Shader::Globals().Set("_TimeOfDayWorldTint", kWhite);
    Shader::Globals().Set("_TimeOfDayTerrainTint", kWhite);
}

// The name is taken by value because the routine outlives the call, and a reference could dangle
// after the wait.
Routine Startup::DelayedSceneLoad(std::string sceneName, float delaySecs) {
    co_await Seconds(delaySecs);
    const float began = Time::Real();
    const std::shared_ptr<SceneLoad> load = Scenes::LoadAsync(sceneName);
    while (load && (progress = load->progress) < SceneLoad::kReady && !load->isDone) co_await NextFrame();
    // A load that ends below kReady, or that never began, counts as failed.
    if (progress < SceneLoad::kReady || !load) co_return Log::Error("[SceneLoad] Error loading: {}", sceneName);
    while (!load->isDone) co_await NextFrame();
    Log::Info("[SceneLoad] Completed: {:.2f} sec(s)", Time::Real() - began);
}

}  // namespace qh
