#include "game/app/game_manager.h"
#include "game/flow/action_node.h"
#include "game/flow/nodes/registration.h"

namespace qh::ActionFlowData {
namespace {

/// A panel is known to the game manager by the flow that hides it.
struct PanelNode : ActionNode {
    static void Describe(Type<PanelNode>& type) {
        type.Base<ActionNode>().Field("uiName", &PanelNode::uiName).Field("hideActions", &PanelNode::hideActions);
    }

    std::string uiName = "unnamed";
    Ref<ActionFlow> hideActions;
};

struct RegisterUI : PanelNode {
    static void Describe(Type<RegisterUI>& type) {
        type.Base<PanelNode>()
            .Field("hideOthers", &RegisterUI::hideOthers)
            .Field("hidePauseMenu", &RegisterUI::hidePauseMenu)
            .Field("neverReshow", &RegisterUI::neverReshow)
            .Field("priority", &RegisterUI::priority);
    }

    Status OnExecute() override {
        GameManager::Instance()->RegisterUI({uiName, hideActions, priority}, hideOthers, hidePauseMenu, neverReshow);
        return MarkCompleted();
    }

    bool hideOthers = true;
    bool hidePauseMenu = false;
    bool neverReshow = false;
    int priority = 1;
};

struct UnregisterUI : PanelNode {
    static void Describe(Type<UnregisterUI>& type) {
        type.Base<PanelNode>().Field("autoReshowLastHiddenUI", &UnregisterUI::autoReshowLastHiddenUI);
    }

    Status OnExecute() override {
        GameManager::Instance()->UnregisterUI(hideActions);
        return MarkCompleted();
    }

    bool autoReshowLastHiddenUI = false;  ///< has no effect: only ReshowHiddenUI brings a panel back
};

struct ReshowHiddenUI : ActionNode {
    Status OnExecute() override {
        GameManager::Instance()->ReshowHiddenUI();
        return MarkCompleted();
    }
};

}  // namespace

void RegisterInterfaceNodes() {
    RegisterNodes<RegisterUI, UnregisterUI, ReshowHiddenUI>();
}

}  // namespace qh::ActionFlowData
