/*
 * Shared behaviour of the node families: finding the object to act on, waiting for a callback or a
 * clock, and choosing between two links. A callback node hands out a numbered callback, and its
 * flags let the answer arrive before or after MarkRunning. The branched kinds then pick the next
 * node from `wasSuccessful`.
 */
#include "game/flow/node_kinds.h"

namespace qh::ActionFlowData {
namespace {

using BoundObject = Bindable<Ref<Object>>;

// Link 0 is for success and link 1 for failure. With any other number of links no node is added,
// and this one is marked as failed.
void FollowBranch(Node& node, bool success, NodeList& nodes) {
    if (node.OutLinks().size() == 2) {
        nodes.Add(node.OutLinks()[success ? 0 : 1]->target);
        return;
    }
    Log::Error("[{}] Node requires multiple connections!  Please fix.  Execution stopping!", node.Name());
    node.status = Status::Failure;
}

}  // namespace

ActionTarget ActionTarget::Read(const Reader& reader) {
    ActionTarget target;
    reader.Into<BoundObject>(target);
    // A null entry in content leaves the target on the flow's own object.
    target.overridden = !reader.IsNull();
    return target;
}

void ActionTarget::CopyFrom(const ActionTarget& other, Remap& remap) {
    Codec<BoundObject>::Copy(*this, other, remap);
    overridden = other.overridden;
}

void ActionTarget::SetOverride(Ref<Object> object) {
    overridden = true;
    bound = false;
    Set(object);
}

Object& ActionTarget::GetTransform(Object& fallback) const {
    return overridden && Get() ? *Get() : fallback;
}

void ActionCallbackNode::Describe(Type<ActionCallbackNode>& type) {
    QH_FIELDS(type.Base<ActionNode>(), waitUntilDone);
}

Callback<bool> ActionCallbackNode::Completion() {
    isFinished = onCompletedCalled = false;
    wasSuccessful = true;
    // Each request captures its own number. If request 1 is reset, the counter moves to 2, and a
    // late answer to 1 is dropped.
    return {this, [this, asked = ++request](bool success) {
                if (asked == request) OnCompleted(success);
            }};
}

void ActionCallbackNode::OnCompleted(bool success) {
    isFinished = onCompletedCalled = true;
    wasSuccessful = success;
    if (!success) Log::Error("[{}] failed!", Types::Of(typeid(*this)).name);
}

Status ActionCallbackNode::MarkRunning() {
    // The service may have answered before this call; resetting the flags then would lose the
    // answer and wait forever.
    if (onCompletedCalled && isFinished) return MarkCompleted();
    isFinished = false;
    // A node that does not wait goes on as if it had succeeded.
    wasSuccessful = true;
    return waitUntilDone ? ActionNode::MarkRunning() : MarkCompleted();
}

Status ActionCallbackNode::MarkCompleted() {
    onCompletedCalled = false;  // this answer has been used
    return ActionNode::MarkCompleted();
}

void ActionCallbackNode::OnReset() {
    isFinished = onCompletedCalled = false;
    ++request;
}

void ActionBranchedCallbackNode::EnumerateExecutableConnections(NodeList& nodes) {
    FollowBranch(*this, wasSuccessful, nodes);
}

void ActionBranchedNode::EnumerateExecutableConnections(NodeList& nodes) {
    FollowBranch(*this, wasSuccessful, nodes);
}

void ActionWaitNode::Describe(Type<ActionWaitNode>& type) {
    QH_FIELDS(type.Base<ActionNode>(), waitUntilDone);
}

Status ActionWaitNode::WaitFor(float secs) {
    // Set at 12 s of game time for 3 s, the wait ends at 15.
    finishTime = GameTime() + secs;
    return MarkRunning();
}

void ActionTweenNode::Describe(Type<ActionTweenNode>& type) {
    QH_FIELDS(type.Base<ActionWaitNode>(), tweenType, tweenTime);
}

void ActionTargetTweenNode::Describe(Type<ActionTargetTweenNode>& type) {
    QH_FIELDS(type.Base<ActionTweenNode>(), actionTarget);
}

void ActionTransformNode::Describe(Type<ActionTransformNode>& type) {
    QH_FIELDS(type.Base<ActionNode>(), actionTarget);
}

}  // namespace qh::ActionFlowData
