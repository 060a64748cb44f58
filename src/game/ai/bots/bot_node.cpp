/*
 * Keeps enabled waypoints registered in both the entity manager and AllWaypoints, and switches
 * their markers singly or for all registered nodes at once.
 */
#include "game/ai/bots/bot_node.h"

#include "game/core/entity_manager.h"

namespace qh {

void BotNode::Describe(Type<BotNode>& type) {
    QH_FIELDS(type, visible);
}

void BotNode::OnCreate() {
    pivot = GetObject().Find("pivot");
}

void BotNode::OnEnable() {
    EntityManager<BotNode>::Add(*this);
    AllWaypoints.AddUnique(this);
}

void BotNode::OnDisable() {
    EntityManager<BotNode>::Remove(*this);
    AllWaypoints.RemoveFast(this);
}

void BotNode::ShowVisuals(bool show) {
    // A node without the child still records the flag, so visible can be true with nothing to
    // show.
    if (pivot) pivot->SetActive(show);
    visible = show;
}

bool BotNode::ShowBotNodes(bool show) {
    Log::Info("[BotNode] show nodes = {}", show ? "True" : "False");
    for (const Ref<BotNode>& node : EntityManager<BotNode>::GetEntries()) {
        if (node) node->ShowVisuals(show);
    }
    nodesVisible = show;
    return show;
}

}  // namespace qh
