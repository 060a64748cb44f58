#pragma once

/// Nothing but content names most nodes, so each family lives in one source file and only registers itself.
namespace qh::ActionFlowData {

void RegisterBranchNodes();
void RegisterLoopNodes();
void RegisterObjectNodes();
void RegisterStartStopNodes();
void RegisterWaitNodes();

}  // namespace qh::ActionFlowData
