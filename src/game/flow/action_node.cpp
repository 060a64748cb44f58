/*
 * Gives flow nodes their shared tools: clocks, comparisons, status marking and ways along the
 * links. A node marks its status while it executes; once it has succeeded, the flow asks it for
 * its successors, and FollowLink appends them to the flow's own list. Flow and Agent are reached
 * through the graph, so a node must belong to one before it uses them.
 */
#include "game/flow/action_node.h"

#include "engine/scene/tween/tween.h"
#include "game/app/game_settings.h"

namespace qh::ActionFlowData {
namespace {

// The caller works out equal, since ints match exactly and floats approximately. The other
// operators compare the plain values, without a tolerance.
template <class T>
bool Compare(CompareOps op, T left, T right, bool equal) {
    switch (op) {
        case CompareOps::Equals: return equal;
        case CompareOps::GreaterThan: return left > right;
        case CompareOps::LessThan: return left < right;
        case CompareOps::GreaterThanOrEqualTo: return left >= right;
        case CompareOps::LessThanOrEqualTo: return left <= right;
    }
    // Reached only when op holds a number outside the enumeration, as each named operator returns
    // above.
    Log::Error("[ActionNode] unhandled CompareVariables<{}> op", NameOfType(typeid(T)));
    return false;
}

bool IsExactly(const Node& node, const std::type_info& type) {
    return typeid(node) == type;
}

}  // namespace

void ActionNode::EnumerateExecutableConnections(NodeList& nodes) {
    FollowLinksIf<Link>(nodes, [](const Link&) { return true; });
}

// The setting is read on each call, so two times can be compared only if it did not change between
// them.
float ActionNode::GameTime() {
    return Tweens::UsesRealTime() ? Time::Real() : Time::Now();
}

float ActionNode::DeltaTime() {
    return Tweens::UsesRealTime() ? Time::UnscaledDelta() : Time::Delta();
}

bool ActionNode::CompareVariables(CompareOps op, int left, int right) {
    return Compare(op, left, right, left == right);
}

bool ActionNode::CompareVariables(CompareOps op, float left, float right) {
    return Compare(op, left, right, Approximately(left, right));
}

Status ActionNode::MarkCompleted() {
    if (GameSettings::GetBool(GameSettings::log_actionflow)) {
        Log::Info("[Debug | ActionNode | Completed] NodeType = {} ActionName = {} Object = {}", Name(),
                  Flow().actionName, Agent().Name());
    }
    // Sets the field that IsCompleted reads and returns the same value, so the two cannot differ.
    return status = Status::Success;
}

ActionFlow& ActionNode::Flow() const {
    return static_cast<ActionFlowGraph&>(GetGraph()).Owner();
}

std::string ActionNode::GetActionName() const {
    return Agent().Name() + "|" + Flow().actionName;
}

void ActionNode::FollowLink(size_t index, NodeList& nodes) const {
    // A negative int turns into a huge size_t and ends here too, as would the -1 that Sequential
    // starts with.
    if (index >= OutLinks().size()) return;
    Link& link = *OutLinks()[index];
    link.status = Status::Running;
    nodes.Add(link.target);
}

// Begins with the first child, so the node itself is not a candidate, and side branches are not
// searched. A node of a class derived from the wanted one does not match, which keeps the cast in
// the template version valid.
Node* ActionNode::FindChildNode(const std::type_info& type) const {
    for (const Node* node = this; !node->OutLinks().empty();) {
        Node* child = node->OutLinks().front()->target;
        if (IsExactly(*child, type)) return child;
        node = child;
    }
    return nullptr;
}

Node* ActionNode::FindParentNode(const std::type_info& type) const {
    for (const Node* node = this; !node->InLinks().empty();) {
        Node* parent = node->InLinks().front()->source;
        if (IsExactly(*parent, type)) return parent;
        node = parent;
    }
    return nullptr;
}

}  // namespace qh::ActionFlowData
