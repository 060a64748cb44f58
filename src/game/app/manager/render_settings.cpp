/*
 * Copies saved game settings into the headset's live settings. The full pass also picks a render
 * scale and hands it to one setter, which clamps it, applies it and schedules a log of the
 * resulting eye texture size. The processor levels are set by a separate call, and both paths
 * refresh the foveation level from the same source.
 */
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"

namespace qh {
namespace {

Routine DelayedLogEyeTextureResolution() {
    co_await Seconds(1.0f);
    Log::Info("[GameManager] Eye texture resolution = {} x {}, render scale = {}", Headset::EyeTextureSize().x,
              Headset::EyeTextureSize().y, Headset::Settings().renderScale);
}

// A negative setting falls back to level 3, while 0 is kept as a real level.
int PerformanceLevel(GameSettings::GameSetting key) {
    const int level = GameSettings::GetInt(key);
    return level < 0 ? 3 : level;
}

}  // namespace

void GameManager::ApplyRenderSettings() {
    HeadsetSettings& settings = Headset::Settings();
    settings.targetFrameRate = GameSettings::GetInt(GameSettings::render_framerate);

    float renderScale = GameSettings::GetFloat(GameSettings::render_scale);
    const auto bufferSize = static_cast<float>(GameSettings::GetInt(GameSettings::render_buffer_size));
    if (settings.renderScale > 0.0f && bufferSize > 0.0f) {
        // Dividing out the scale still in force gives the width at scale 1, so this must run
        // before ChangeRenderScale overwrites it. A 1500 wide texture at scale 1.5 gives 1000; a
        // buffer size of 1200 then raises a saved scale of 1.0 to 1.2, but never lowers a larger
        // one.
        const float nativeWidth = Round(static_cast<float>(Headset::EyeTextureSize().x) / settings.renderScale);
        if (nativeWidth > 0.0f) renderScale = std::max(renderScale, bufferSize / nativeWidth);
    }
    ChangeRenderScale(renderScale);

    settings.foveationLevel = GameSettings::GetFixedFoveatedResLevel();
    const bool fromFloor = GameSettings::GetBool(GameSettings::cam_floor_tracking);
    settings.trackingOrigin = fromFloor ? TrackingOrigin::FloorLevel : TrackingOrigin::EyeLevel;
}

void GameManager::ChangeRenderScale(float renderScale) {
    HeadsetSettings& settings = Headset::Settings();
    settings.renderScale = Clamp(renderScale, 0.6f, 4.0f);
    settings.viewportScale = 1.0f;
    Log::Info("[GameManager] Setting renderScale = {}, renderViewportScale = {}", settings.renderScale,
              settings.viewportScale);
    // Without a manager the scale still applies, and just the delayed log is left out.
    if (gameManager) gameManager->StartRoutine(DelayedLogEyeTextureResolution());
}

void GameManager::SetThrottlingBasedOnConfig() {
    HeadsetSettings& settings = Headset::Settings();
    settings.cpuLevel = PerformanceLevel(GameSettings::sys_cpu_level);
    settings.gpuLevel = PerformanceLevel(GameSettings::sys_gpu_level);
    settings.foveationLevel = GameSettings::GetFixedFoveatedResLevel();
}

}  // namespace qh
