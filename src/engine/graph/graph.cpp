/*
 * Builds, copies and runs graphs. A graph owns its nodes and each node owns its outgoing links,
 * while targets keep plain pointers back to them. Start puts the graph into a shared list that
 * UpdateAll walks, and Stop takes it out again and resets the nodes. What happens in between is
 * left to the hooks of the graph and its nodes.
 */
#include "engine/graph/graph.h"

#include "engine/graph/blackboard.h"
#include "engine/scene/frame.h"

namespace qh {
namespace {

std::vector<Ref<Graph>> runningGraphs;
std::vector<Ref<Graph>> snapshot;

template <class T>
void CopyDescribed(T& to, const T& from, Remap& remap) {
    // The fields belong to the real class, not to T, so its type is looked up at run time, and the
    // cast to void* gives the address of the whole object.
    Types::Of(typeid(from)).CopyFields(dynamic_cast<void*>(&to), dynamic_cast<const void*>(&from), remap);
}

}  // namespace

void Graph::UpdateAll() {
    std::erase_if(runningGraphs, [](const Ref<Graph>& graph) { return !graph || !graph->agent; });
    // An update may start or stop graphs and so change the list, hence the walk over a copy. The
    // checks are repeated because an earlier update may have stopped a later graph or destroyed
    // its agent.
    snapshot = runningGraphs;
    for (const Ref<Graph>& graph : snapshot) {
        if (graph && graph->running && graph->agent) Guarded(graph->agent, [&] { graph->OnGraphUpdate(); });
    }
}

// Works in two passes: the first copies nodes and their outgoing links and notes which copy stands
// for which original, the second uses those maps to set the targets.
void Graph::CopyFrom(const Graph& other, Remap& remap) {
    nodes.clear();
    std::unordered_map<const Node*, Node*> nodeCopies;
    std::unordered_map<const Link*, Link*> linkCopies;
    for (const auto& original : other.nodes) {
        const Node& from = *original;
        Node& node = AddNode(Types::Of(typeid(from)));
        CopyDescribed(node, from, remap);
        nodeCopies[&from] = &node;
        for (const auto& link : from.outLinks) {
            linkCopies[link.get()] = &AddLink(node, node.OutLinkType());
            CopyDescribed(*node.outLinks.back(), *link, remap);
        }
    }
    // Joined from the targets' side, since the order of a node's in-links matters too.
    for (const auto& original : other.nodes) {
        for (const Link* link : original->inLinks) Aim(*linkCopies[link], *nodeCopies[original.get()]);
    }
    primeNode = nodes.empty() ? nullptr : nodes.front().get();
}

void Graph::Start(Component& newAgent) {
    if (running || !primeNode) {
        Log::Warning("[Graph] {} {}.", newAgent.DebugName(), running ? "is already running" : "has no start node");
        return;
    }
    agent = newAgent;
    // Set before the hooks, so that a hook can call Stop; the check after the loop then keeps the
    // graph off the list.
    running = true;
    OnGraphStarted();
    for (const auto& node : nodes) Guarded(*node, [&] { node->OnGraphStarted(); });
    if (!running) return;
    // A hook may have stopped and restarted the graph, which lists it already; erasing first
    // prevents a second entry.
    std::erase(runningGraphs, this);
    runningGraphs.push_back(this);
    OnGraphUpdate();
}

void Graph::Stop() {
    // Clearing the flag first makes a repeated call do nothing, even one from the hooks below.
    if (!std::exchange(running, false)) return;
    std::erase(runningGraphs, this);
    for (const auto& node : nodes) {
        node->Reset(false);
        Guarded(*node, [&] { node->OnGraphStoped(); });
    }
    OnGraphStoped();
}

Node& Graph::AddNode(const TypeInfo& type) {
    Node& node = *nodes.emplace_back(static_cast<Node*>(type.CastTo(TypeOf<Node>(), type.create())));
    node.graph = this;
    return node;
}

Link& Graph::AddLink(Node& source, const TypeInfo& type) {
    Link& link = *source.outLinks.emplace_back(static_cast<Link*>(type.CastTo(TypeOf<Link>(), type.create())));
    link.source = &source;
    return link;
}

// Sets both directions, so call it once per link: a second call would leave the link among the
// first target's in-links.
void Graph::Aim(Link& link, Node& target) {
    link.target = &target;
    target.inLinks.push_back(&link);
}

void InstallGraph() {
    Types::Register<Blackboard>();
    Blackboard::RegisterType<bool>();
    Blackboard::RegisterType<int>();
    Blackboard::RegisterType<float>();
    Blackboard::RegisterType<std::string>();
    Blackboard::RegisterType<Vec2>();
    Blackboard::RegisterType<Vec3>();
    Blackboard::RegisterType<Color>();
    Blackboard::RegisterType<Ref<Object>>();
    Frame::Add(Phase::Flows, Graph::UpdateAll);
}

}  // namespace qh
