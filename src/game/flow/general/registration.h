#pragma once

/// Nothing but content names most nodes, so each family lives in one source file and only registers itself.
namespace qh::ActionFlowData {

void RegisterBranchNodes();
void RegisterChoiceNodes();
void RegisterConsoleNodes();
void RegisterCountNodes();
void RegisterFadeNodes();
void RegisterInputNodes();
void RegisterLoopNodes();
void RegisterObjectNodes();
void RegisterServiceNodes();
void RegisterStartStopNodes();
void RegisterTextNodes();
void RegisterTransformNodes();
void RegisterVariableNodes();
void RegisterWaitNodes();
void RegisterWidgetNodes();

}  // namespace qh::ActionFlowData
