/*
 * Starts an additive load of sceneName from OnCreate when autoLoadOnAwake is set, then checks it
 * once a frame in a coroutine and logs the elapsed time.
 */
#include "game/ui/menus/ui_menu_loader.h"

#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"

namespace qh {

void UIMenuLoader::Describe(Type<UIMenuLoader>& type) {
    QH_FIELDS(type, sceneName, autoLoadOnAwake, sceneRootName, autoDisableSceneRoot);
}

void UIMenuLoader::OnCreate() {
    if (autoLoadOnAwake) StartRoutine(AsyncLoad(sceneName));
}

// The name is taken by value because the coroutine outlives the call that starts it.
Routine UIMenuLoader::AsyncLoad(std::string name) {
    Log::Info("[UIMenuLoader] Additively Loading: {}", name);
    const float started = Time::Now();
    const std::shared_ptr<SceneLoad> load = Scenes::LoadAsync(name, LoadMode::Additive);
    while (load && !load->isDone) co_await NextFrame();
    Log::Info("[UIMenuLoader] Loading done - Elapsed Time: {0} sec(s)", fmt::format("{:.3f}", Time::Now() - started));
}

}  // namespace qh
