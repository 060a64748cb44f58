#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Brings the process up in the start-up scene, and loads the first real scene when a flow asks for it.
class Startup : public Component {
public:
    static void FinishLoading(const std::string& sceneName, float delaySecs);
    /// From 0 to 1; the scene is ready at 0.9.
    static float GetLoadingProgress();
    /// From FinishLoading until its scene has entered, or has failed to.
    static bool IsLoading() { return instance && instance->loading.IsRunning(); }

private:
    void OnCreate() override;
    Routine DelayedSceneLoad(std::string sceneName, float delaySecs);

    static inline Ref<Startup> instance;
    RoutineHandle loading;
    float progress = 0.0f;
};

}  // namespace qh
