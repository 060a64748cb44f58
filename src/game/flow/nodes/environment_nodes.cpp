#include "game/flow/action_node.h"
#include "game/flow/nodes/registration.h"
#include "game/presentation/light/time_of_day.h"

namespace qh::ActionFlowData {
namespace {

struct SetTimeOfDay : ActionNode {
    static void Describe(Type<SetTimeOfDay>& type) {
        type.Base<ActionNode>().Field("currentTime", &SetTimeOfDay::currentTime);
    }

    Status OnExecute() override {
        TimeOfDay::Instance()->SetTimeOfDay(currentTime.Get());
        return MarkCompleted();
    }

    Bindable<float> currentTime = 12.0f;  ///< hours
};

}  // namespace

void RegisterEnvironmentNodes() {
    RegisterNodes<SetTimeOfDay>();
}

}  // namespace qh::ActionFlowData
