#include "game/flow/general/registration.h"
#include "game/flow/node_kinds.h"

namespace qh::ActionFlowData {
namespace {

struct EnableObject : ActionTransformNode {
    Status OnExecute() override {
        Target().SetActive(true);
        return MarkCompleted();
    }
};

struct DisableObject : ActionTransformNode {
    Status OnExecute() override {
        Target().SetActive(false);
        return MarkCompleted();
    }
};

}  // namespace

void RegisterObjectNodes() {
    RegisterNodes<EnableObject, DisableObject>();
}

}  // namespace qh::ActionFlowData
