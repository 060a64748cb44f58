#include "engine/scene/scenes.h"
#include "game/app/startup.h"
#include "game/flow/action_node.h"
#include "game/flow/nodes/registration.h"

namespace qh::ActionFlowData {
namespace {

/// Leaves the start-up scene for the first real one.
struct FinishStartupLoad : ActionNode {
    static void Describe(Type<FinishStartupLoad>& type) {
        type.Base<ActionNode>()
            .Field("sceneName", &FinishStartupLoad::sceneName)
            .Field("delaySecs", &FinishStartupLoad::delaySecs);
    }

    Status OnExecute() override {
        if (IsRunning()) return Startup::GetLoadingProgress() >= SceneLoad::kReady ? MarkCompleted() : status;
        if (sceneName.Get().empty()) {
            Log::Warning("[FinishStartupLoad] Invalid scene name");
            return MarkFailure();
        }
        Log::Info("[FinishStartupLoad] = {}", sceneName.Get());
        Startup::FinishLoading(sceneName.Get(), delaySecs);
        return MarkRunning();
    }

    Bindable<std::string> sceneName;
    float delaySecs = 0.5f;
};

}  // namespace

void RegisterSceneNodes() {
    RegisterNodes<FinishStartupLoad>();
}

}  // namespace qh::ActionFlowData
