/*
 * Keeps a static registry of the nodes on paths and links branch and junction paths to their
 * nodes. A created node enters a flat list and its path's own list, sorted by distance. Once a
 * scene has loaded, GenerateIDs sorts the flat list and gives each node its index there as id, so
 * a lookup by id is plain indexing. The flag sm_NodesInitialized tells whether the ids still match
 * the list: registering a node or clearing the registry resets it.
 */
#include "game/ai/paths/spline_node.h"

#include <algorithm>

#include "game/ai/paths/spline_path.h"

namespace qh {

void SplineNode::Describe(Type<SplineNode>& type) {
    QH_FIELDS(type, Position, DrawColor, LinearPosition);
}

void SplineNode::OnCreate() {
    id = -1;
    // Must come before RegisterNode, which files the node under m_Path. A node without a path
    // stays out of the registry, and its OnDestroy then finds nothing to undo.
    m_Path = GetComponent<SplinePath>();
    if (!m_Path) {
        return Log::Error(
            "[SplineNode] Unable to find component of type SplinePath on game object '{}'; This node will not be "
            "registered!",
            Name());
    }
    RegisterNode(*this);
    m_Path->RebuildCurve();
}

void SplineNode::OnDestroy() {
    UnregisterNode(*this);
}

// Evaluates the parameter passed in, not the node's own Position, and looks the path up anew
// instead of using m_Path.
bool SplineNode::GetNodePosition(float position, Vec3& vector) const {
    const Ref<SplinePath> path = GetComponent<SplinePath>();
    if (!path || !path->IsValid()) {
        vector = kZero;
        return false;
    }
    vector = path->Evaluate(position);
    return true;
}

// The registry.

void SplineNode::Subscribe() {
    // The handlers are static and serve all nodes, so only the first node to register attaches
    // them.
    if (std::exchange(subscribed, true)) return;
    Scenes::OnEntering.Subscribe(&SplineNode::OnSceneEntering);
    Scenes::OnLoaded.Subscribe(&SplineNode::OnSceneLoaded);
}

void SplineNode::OnSceneEntering(Object& /*roots*/, LoadMode mode) {
    // The old level has gone; what its nodes left must not name the new level's.
    if (mode == LoadMode::Replace) ClearIDs();
}

void SplineNode::OnSceneLoaded(const std::string& /*scene*/, LoadMode /*mode*/) {
    // Every node of the level has registered by now, on every client alike.
    GenerateIDs();
}

void SplineNode::RegisterNode(SplineNode& node) {
    Subscribe();
    sm_NodesInitialized = false;
    sm_SplineNodes.push_back(&node);
    NodeList& nodes = sm_SplineNodeMap[node.m_Path];
    nodes.push_back(&node);
    // Sorted at registration only, so a LinearPosition changed later does not move the node in the
    // list.
    std::ranges::sort(nodes, {}, [](const Ref<SplineNode>& entry) { return entry ? entry->LinearPosition : 0.0f; });
    node.registered = true;
}

void SplineNode::UnregisterNode(SplineNode& node) {
    if (!std::exchange(node.registered, false)) return;
    if (node.id >= 0 && node.id < static_cast<int>(sm_SplineNodes.size()) &&
        sm_SplineNodes[static_cast<size_t>(node.id)] == &node) {
        // The slot is emptied, not erased, so that later nodes keep their index: when node 3 goes,
        // id 4 still finds its own node.
        sm_SplineNodes[static_cast<size_t>(node.id)] = nullptr;
    } else {
        // Without a valid id the node holds no slot of its own; take it out so that no dead entry stays.
        std::erase(sm_SplineNodes, Ref<SplineNode>(&node));
    }
    const auto found = sm_SplineNodeMap.find(node.m_Path);
    // The list may already be gone through ForgetPath or ClearIDs.
    if (found == sm_SplineNodeMap.end()) return;
    std::erase(found->second, Ref<SplineNode>(&node));
    if (found->second.empty()) sm_SplineNodeMap.erase(found);
}

void SplineNode::ForgetPath(Ref<SplinePath> spline) {
    sm_SplineNodeMap.erase(spline);
}

void SplineNode::GenerateIDs() {
    if (sm_NodesInitialized) return;
    // Must come before the sort, whose comparison dereferences each entry.
    if (std::erase(sm_SplineNodes, nullptr) > 0) {
        Log::Warning("[SplineNode] Removing null entires while Generating IDs; Was ClearIDs called?");
    }
    // Nodes at 4 and 12 on "East" and at 0 on "West" get ids 0, 1 and 2. Paths of the same name
    // mix their nodes by distance, and full ties keep the order of registration.
    std::ranges::stable_sort(sm_SplineNodes, [](const Ref<SplineNode>& a, const Ref<SplineNode>& b) {
        const std::string& nameA = a->m_Path ? a->m_Path->Name() : a->Name();
        const std::string& nameB = b->m_Path ? b->m_Path->Name() : b->Name();
        if (nameA != nameB) return nameA < nameB;
        return a->LinearPosition < b->LinearPosition;
    });
    for (size_t i = 0; i < sm_SplineNodes.size(); ++i) sm_SplineNodes[i]->id = static_cast<int>(i);
    sm_NodesInitialized = true;
}

void SplineNode::ClearIDs() {
    sm_NodesInitialized = false;
    for (const Ref<SplineNode>& node : sm_SplineNodes) {
        if (node) node->id = -1;
    }
    sm_SplineNodes.clear();
    sm_SplineNodeMap.clear();
}

Ref<SplineNode> SplineNode::GetSplineNodeByID(int id) {
    // Null both for an id out of range and for the emptied slot of a destroyed node.
    return id >= 0 && id < static_cast<int>(sm_SplineNodes.size()) ? sm_SplineNodes[static_cast<size_t>(id)] : nullptr;
}

int SplineNode::GetNodesForSpline(Ref<SplinePath> spline, const NodeList*& outNodes) {
    const auto found = sm_SplineNodeMap.find(spline);
    // The pointer goes stale once the path's last node unregisters, the path is forgotten or the
    // registry is cleared, so it should not be kept across frames.
    outNodes = found == sm_SplineNodeMap.end() ? nullptr : &found->second;
    return outNodes ? static_cast<int>(outNodes->size()) : 0;
}

// Branches and junctions.

void SplineBranchNode::Describe(Type<SplineBranchNode>& type) {
    QH_FIELDS(type.Base<SplineNode>(), m_SplinePathChild);
}

void SplineBranch::Describe(Type<SplineBranch>& type) {
    QH_FIELDS(type, m_SplineBranchNode);
}

Ref<SplinePath> SplineBranch::GetOwnerPath() const {
    return m_SplineBranchNode ? m_SplineBranchNode->GetComponent<SplinePath>() : nullptr;
}

void SplineJunctionNode::Describe(Type<SplineJunctionNode>& type) {
    QH_FIELDS(type.Base<SplineNode>(), m_SplinePaths);
}

void SplineJunctionNode::OnCreate() {
    // Registers the junction as an ordinary node first. If that fails for want of a path, the
    // links below are still handed out, and their GetOwnerPath gives null.
    SplineNode::OnCreate();
    path = GetComponent<SplinePath>();
    for (const Ref<SplinePath>& joining : m_SplinePaths) {
        if (!joining) continue;
        joining->GetObject().AddComponent<SplineJunctionLink>(
            [this](SplineJunctionLink& link) { link.m_SplineJunctionNode = this; });
    }
}

void SplineJunctionLink::Describe(Type<SplineJunctionLink>& type) {
    QH_FIELDS(type, m_SplineJunctionNode);
}

Ref<SplinePath> SplineJunctionLink::GetOwnerPath() const {
    return m_SplineJunctionNode ? m_SplineJunctionNode->Path() : nullptr;
}

}  // namespace qh
