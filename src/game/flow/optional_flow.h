#pragma once

#include "game/flow/action_flow.h"

/// For a flow that content is free to leave out.
namespace qh::OptionalFlow {

inline bool IsRunning(Ref<ActionFlow> flow) {
    return flow && flow->IsRunning();
}

inline void Start(Ref<ActionFlow> flow) {
    if (flow) flow->StartActions();
}

inline void Restart(Ref<ActionFlow> flow) {
    if (flow) flow->RestartActions();
}

inline void Stop(Ref<ActionFlow> flow) {
    if (flow) flow->StopActions();
}

}  // namespace qh::OptionalFlow
