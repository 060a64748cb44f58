/*
 * Runs a level script as a list of current nodes. A start goes through the graph, whose start
 * event calls RestartFlow to put the start node in the list; each graph update then calls RunPass,
 * which executes the nodes and swaps completed ones for their successors. The flags started and
 * paused decide whether a pass does anything, and startCount tells a running pass that the flow
 * was restarted beneath it.
 */
#include "game/flow/action_flow.h"

#include "engine/base/text/text.h"
#include "engine/graph/blackboard.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/frame.h"
#include "game/app/game_settings.h"
#include "game/flow/action_node.h"

namespace qh {
namespace {

// A start runs a pass inside the call, so flows that restart each other at once would overflow the stack.
constexpr int kDeepestStart = 32;
// Shared by all flows, since a chain of restarts can run through several of them. It counts the
// starts that have not returned yet: 32 may be nested, and the next one is refused.
int startDepth = 0;

bool CanNestStart(const ActionFlow& flow) {
    if (startDepth < kDeepestStart) return true;
    Log::Error("[ActionFlow] Skipped a start of \"{}\" on {}: flows restart each other without end.", flow.actionName,
               flow.Name());
    return false;
}

}  // namespace

Graph::Schema ActionFlowGraph::GetSchema() const {
    return {TypeOf<ActionFlowData::ActionNode>(), ActionFlowData::kTypePrefix, TypeOf<ActionFlowData::Nop>()};
}

void ActionFlowGraph::OnGraphStarted() {
    owner.paused = false;  // a new run gets a new chance after an error
    // Must follow the clearing of paused, because RestartFlow leaves the nodes and the list alone
    // while that is set.
    owner.RestartFlow();
    if (!GameSettings::GetBool(GameSettings::log_actionflow)) return;
    Log::Info("[Debug | ActionFlowGraph | Started] ActionName = {} Object = {}", owner.actionName, owner.Name());
}

void ActionFlowGraph::OnGraphUpdate() {
    owner.RunPass();
}

void ActionFlowGraph::OnGraphStoped() {
    // RunPass checks this first, so later updates do nothing until RestartFlow sets it again.
    owner.started = false;
    owner.StopRoutines();
}

void ActionFlow::Describe(Type<ActionFlow>& type) {
    QH_FIELDS(type, actionName, autoStart).Field("nodes", &ActionFlow::actionFlowGraph);
}

Ref<ActionFlow> ActionFlow::Find(Ref<Object> object, std::string_view name) {
    if (!object) return nullptr;
    // When several flows share the name, the first in this order wins.
    for (const Ref<ActionFlow>& flow : object->GetComponentsInChildren<ActionFlow>(Inactive::Include)) {
        if (EqualsIgnoreCase(flow->actionName, name)) return flow;
    }
    return nullptr;
}

void ActionFlow::ShowRenderers(Object& object, bool show, bool includeChildren) {
    if (includeChildren) {
        for (const Ref<Renderer>& renderer : object.GetComponentsInChildren<Renderer>()) renderer->SetEnabled(show);
    } else if (const Ref<Renderer> renderer = object.GetComponent<Renderer>()) {
        renderer->SetEnabled(show);
    }
}

void ActionFlow::StartActions() {
    if (!CanNestStart(*this)) return;
    ++startDepth;
    Guarded(this, [this] { actionFlowGraph.Start(*this); });
    --startDepth;
}

void ActionFlow::RestartActions() {
    // Checked before the stop, so that a refused restart leaves the flow running as it was.
    if (!CanNestStart(*this)) return;
    StopActions();
    StartActions();
}

void ActionFlow::StopActions() {
    actionFlowGraph.Stop();
}

void ActionFlow::RestartFlow() {
    started = true;
    hasErrors = false;
    ++startCount;
    // A flow halted by an error keeps its nodes and its list here and stays halted; only a start
    // through the graph clears paused.
    if (!paused) {
        currentNodes.Clear();
        for (const auto& node : actionFlowGraph.Nodes()) node->Reset(false);
    }
    if (currentNodes.IsEmpty() && actionFlowGraph.primeNode) currentNodes.Add(actionFlowGraph.primeNode);
}

Ref<Blackboard> ActionFlow::GetBlackboard() const {
    return GetComponentInParent<Blackboard>();
}

void ActionFlow::OnEnable() {
    // The first enabling is left to OnStart; later ones start the flow again from here.
    if (hasStartedOnce && autoStart) StartActions();
}

void ActionFlow::OnStart() {
    hasStartedOnce = true;
    if (autoStart) StartActions();
}

void ActionFlow::OnDisable() {
    if (!Application::IsQuitting()) StopActions();
}

void ActionFlow::OnDestroy() {
    if (!Application::IsQuitting()) StopActions();
}

void ActionFlow::RunPass() {
    if (!started || paused) return;
    // The pass that empties the list does not stop the flow; the next one does.
    if (currentNodes.IsEmpty()) return StopActions();

    hasErrors = false;
    const int pass = startCount;
    for (int i = 0; i < currentNodes.size;) {
        auto& node = static_cast<ActionFlowData::ActionNode&>(*currentNodes[i]);
        const Status status = node.Execute();
        // A changed count means that the node restarted this flow, so the list is a new one and
        // neither i nor the status applies to it. Waiting ends the pass as well, which holds back
        // the nodes further down the list.
        if (startCount != pass || status == Status::Waiting) return;
        if (status == Status::Restart) return RestartFlow();
        if (status == Status::Success) {
            // The index stays, as another node now stands at i. With A and B in the list, if A
            // completes and leads to C, B and C are still to run in this pass.
            currentNodes.RemoveAt(i);
            node.EnumerateExecutableConnections(currentNodes);
            continue;
        }
        if (status == Status::Failure || status == Status::Error) hasErrors = true;
        // Takes effect from the next pass; the nodes after this one still run now. Failed nodes
        // stay in the list and are executed again.
        if (status == Status::Error) paused = true;
        ++i;
    }
}

}  // namespace qh
