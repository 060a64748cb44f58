#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/weapons/props/shootable_popup.h"

namespace qh::ActionFlowData {
namespace {

/// Raises or lowers a pop-up target. One that has an interval goes on until it is triggered again.
struct TriggerPopup : ActionNode {
    static void Describe(Type<TriggerPopup>& type) { QH_FIELDS(type.Base<ActionNode>(), popupTarget); }

    Status OnExecute() override {
        const Ref<Object> target = popupTarget.Get();
        if (!target) return FailWithWarning("[TriggerPopup] Invalid TriggerPopup action");
        const Ref<ShootablePopup> popup = target->GetComponent<ShootablePopup>();
        if (!popup) return FailWithWarning("[TriggerPopup] Missing ShootablePopup component");
        popup->OnTriggerPopup();
        return MarkCompleted();
    }

    ActionTarget popupTarget;
};

}  // namespace

void RegisterTargetNodes() {
    RegisterNodes<TriggerPopup>();
}

}  // namespace qh::ActionFlowData
