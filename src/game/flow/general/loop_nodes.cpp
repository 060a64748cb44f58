/*
 * Makes loops in a flow graph by choosing which nodes come next. The end node names the head as
 * its successor, and the head either follows its own links into the body or hands the flow to the
 * end node's links. The status of a node only says whether it is done; the turn is decided in
 * EnumerateExecutableConnections. Two further nodes act on the flow as a whole, by restarting it
 * or by moving its start node.
 */
#include "game/flow/general/loop_nodes.h"

#include "game/flow/general/registration.h"

namespace qh::ActionFlowData {
namespace {

/// Restarts the whole flow so many times, or for ever when that is 0.
struct Repeat : ActionNode {
    static void Describe(Type<Repeat>& type) { QH_FIELDS(type.Base<ActionNode>(), repeatCount); }

    Status OnExecute() override {
        if (repeatCount.Get() == 0) return Status::Restart;
        if (remaining && *remaining < 1) return MarkCompleted();
        // The first run takes the count, later ones what is left. A count of 2 leaves 1, then 0,
        // each with a restart, and the third run completes: three passes in all. A negative count
        // is treated as 1.
        remaining = std::max(remaining.value_or(repeatCount.Get()), 1) - 1;
        return Status::Restart;
    }
    void OnGraphStoped() override { remaining.reset(); }

    Bindable<int> repeatCount;
    std::optional<int> remaining;
};

/// Makes the next node the flow's start node, until the flow stops.
struct JumpTo : ActionNode {
    Status OnExecute() override {
        if (OutLinks().empty()) return MarkFailure();
        GetGraph().primeNode = OutLinks().front()->target;
        return MarkCompleted();
    }
    // The authored start node, however many jumps there have been.
    void OnGraphStoped() override { GetGraph().primeNode = GetGraph().Nodes().front().get(); }
};

}  // namespace

Status Loop::OnExecute() {
    // The first run only starts the wait and the second completes, which gives the loop its frame
    // per pass.
    if (IsWaiting()) return MarkCompleted();
    return FindHead() ? MarkWaiting() : MarkFailure();
}

void Loop::EnumerateExecutableConnections(NodeList& nodes) {
    Node* head = FindHead();
    if (!head) return FollowExits(nodes);
    // The head has already run in this pass and must be reset before it can run again.
    head->Reset(true);
    nodes.Add(head);
}

// A While anywhere up the chain is preferred to a ForLoop, even a nearer one, which matters when
// the two are nested.
Node* Loop::FindHead() const {
    if (Node* head = FindParentNode<While>()) return head;
    return FindParentNode<ForLoop>();
}

void While::Describe(Type<While>& type) {
    QH_FIELDS(type.Base<ActionNode>(), loopVariable);
}

void While::EnumerateExecutableConnections(NodeList& nodes) {
    // Read afresh on each pass. The end node is needed only once this is false.
    if (loopVariable.Get()) return ActionNode::EnumerateExecutableConnections(nodes);
    if (Loop* end = FindChildNode<Loop>()) return end->FollowExits(nodes);
    MarkFailure();
}

void ForLoop::Describe(Type<ForLoop>& type) {
    QH_FIELDS(type.Base<ActionNode>(), loopCount);
}

void ForLoop::EnumerateExecutableConnections(NodeList& nodes) {
    // With a count of 4 the counter lets the body run at 0, 1, 2 and 3; the fifth arrival takes
    // the exits and clears it for the next entry. A count of 0 or less skips the body.
    if (counter < loopCount.Get()) {
        ActionNode::EnumerateExecutableConnections(nodes);
        ++counter;
    } else if (Loop* end = FindChildNode<Loop>()) {
        end->FollowExits(nodes);
        counter = 0;
    } else {
        MarkFailure();
    }
}

void RegisterLoopNodes() {
    RegisterNodes<While, ForLoop, Loop, Repeat, JumpTo>();
}

}  // namespace qh::ActionFlowData
