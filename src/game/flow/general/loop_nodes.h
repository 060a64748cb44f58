#pragma once

#include "game/flow/action_node.h"

namespace qh::ActionFlowData {

/// The end of a loop's body. It holds the flow for a frame and goes back to the head; its own links are the exits.
/// Head and end find each other along first links only.
class Loop : public ActionNode {
public:
    void EnumerateExecutableConnections(NodeList& nodes) override;
    void FollowExits(NodeList& nodes) { ActionNode::EnumerateExecutableConnections(nodes); }

private:
    Status OnExecute() override;
    Node* FindHead() const;
};

class While : public ActionNode {
public:
    static void Describe(Type<While>& type);

    void EnumerateExecutableConnections(NodeList& nodes) override;

    Bindable<bool> loopVariable{true};
};

class ForLoop : public ActionNode {
public:
    static void Describe(Type<ForLoop>& type);

    void EnumerateExecutableConnections(NodeList& nodes) override;

    Bindable<int> loopCount{4};

private:
    int counter = 0;  ///< survives a stop, so a loop that was left midway goes on counting
};

}  // namespace qh::ActionFlowData
