/*
 * Builds a graph's nodes and links from their stored list form. While walking a chain, the reader
 * carries the open ends, which are the places that the next node must be linked from; a branch
 * returns its own ends, so several can meet in one node. Jumps are set aside and joined once the
 * whole list is read, since a label may come after the jump to it. Last comes the check for
 * cycles, which needs all links in place.
 */
#include <unordered_set>

#include "engine/graph/graph.h"

namespace qh {

/// Reads a chain: a list in which each node leads to the next, and whose branches join again after them.
class GraphReader {
public:
    explicit GraphReader(Graph& graph) : graph(graph), schema(graph.GetSchema()) {}

    void Read(const Reader& reader) {
        // Ends still open when the list runs out are closed as if "end" had been written.
        Close(ReadChain(reader, {}));
        for (const Jump& jump : jumps) {
            const auto target = labels.find(jump.label.Text());
            if (target == labels.end()) jump.label.Fail("no node has this id");
            Join(jump.from, *target->second, jump.label);
        }
        // Links made while reading lead only to later nodes, so a cycle has to pass through the
        // target of some jump, and testing those targets is enough.
        for (const Jump& jump : jumps) {
            std::unordered_set<const Node*> seen;
            const Node& target = *labels[jump.label.Text()];
            if (Reaches(target, target, seen)) jump.label.Fail("this closes a cycle of links; use a loop node");
        }
    }

private:
    /// A place from which the chain goes on: a node, and the link when one has been written for it.
    struct End {
        Node* node;
        Link* link = nullptr;
    };
    using Ends = std::vector<End>;

    struct Jump {
        Ends from;
        Reader label;
    };

    Ends ReadChain(const Reader& chain, Ends ends) {
        for (const Reader& item : chain.Items()) {
            if (item.IsText() && item.Text() == "end") {
                // Nothing is open after "end" or "goto", so a node that follows is linked from
                // nowhere and can be reached only by a jump to its id.
                Close(std::exchange(ends, {}));
            } else if (item.IsMap() && item.Find("goto")) {
                item.AllowOnly({"goto"});
                jumps.push_back({std::exchange(ends, {}), item["goto"]});
            } else {
                Node& node = ReadNode(item);
                Join(ends, node, item);
                const std::optional<Reader> links = item.IsMap() ? item.Find("links") : std::nullopt;
                // A node without branches is an end without a link; the link is made only if
                // something follows. With branches [B] and [C] and then D, the ends are B and C,
                // and D gets a link from each.
                ends = links ? ReadBranches(*links, node) : Ends{{&node}};
            }
        }
        return ends;
    }

    Node& ReadNode(const Reader& item) {
        // Plain text names only a type: the node keeps its default fields and has neither id nor
        // branches.
        if (item.IsText()) return graph.AddNode(NodeType(item.Text(), item));
        Node* node = nullptr;
        for (const Reader& member : item.Members()) {
            if (member.Key() == "links" || member.Key() == "id") continue;
            if (node) member.Fail("a node has one type, and beside it only \"links\" and \"id\"");
            const TypeInfo& type = NodeType(member.Key(), member);
            node = &graph.AddNode(type);
            type.ReadFields(dynamic_cast<void*>(node), member);
        }
        if (!node) item.Fail("the node's type is missing");
        const std::optional<Reader> id = item.Find("id");
        // emplace leaves an existing entry alone and gives false, which is how a duplicate id is
        // noticed.
        if (id && !labels.emplace(id->Text(), node).second) id->Fail("two nodes have this id");
        return *node;
    }

    Ends ReadBranches(const Reader& links, Node& node) {
        Ends ends;
        for (const Reader& branch : links.Items()) {
            // The link is made before its branch is read, so links keep the order of the branches,
            // even where one is empty.
            Link& link = NewLink(node, branch);
            if (branch.IsMap()) node.OutLinkType().ReadFields(dynamic_cast<void*>(&link), branch, "to");
            // An empty branch hands its own link back as an end. With branches [B] and [] before
            // D, B gets a new link to D, and the second link leads to D directly.
            for (const End& end : ReadChain(branch.IsMap() ? branch["to"] : branch, {{&node, &link}})) {
                ends.push_back(end);
            }
        }
        return ends;
    }

    const TypeInfo& NodeType(const std::string& name, const Reader& place) const {
        const bool isFull = name.starts_with(schema.typePrefix);
        // Names work with or without the prefix; Require also gets the schema's base type and the
        // place to blame.
        return Types::Require(isFull ? name : std::string(schema.typePrefix) + name, schema.nodeBase, place);
    }

    static Link& NewLink(Node& source, const Reader& place) {
        if (!source.AllowsOutLinks()) place.Fail(fmt::format("nothing may follow {}", source.Name()));
        return Graph::AddLink(source, source.OutLinkType());
    }

    static void Join(const Ends& ends, Node& target, const Reader& place) {
        // A link written for a branch is used as it is, with its fields; any other end gets a new
        // one, which fails if the node allows none.
        for (const End& end : ends) Graph::Aim(end.link ? *end.link : NewLink(*end.node, place), target);
    }

    /// A link that leads nowhere still counts, since nodes choose among their links by position.
    void Close(const Ends& ends) {
        for (const End& end : ends) {
            // Each such link gets an empty node of its own. An end without a link needs nothing,
            // as its node simply has no successor there.
            if (end.link) Graph::Aim(*end.link, graph.AddNode(schema.emptyNode));
        }
    }

    static bool Reaches(const Node& from, const Node& goal, std::unordered_set<const Node*>& seen) {
        for (const auto& link : from.OutLinks()) {
            if (link->target == &goal) return true;
            // Entering each node once keeps this finite even when the links hold a cycle that
            // misses the goal. Targets are followed unchecked, so all links must have been aimed
            // before.
            if (seen.insert(link->target).second && Reaches(*link->target, goal, seen)) return true;
        }
        return false;
    }

    Graph& graph;
    Graph::Schema schema;
    std::map<std::string, Node*> labels;
    std::vector<Jump> jumps;
};

void Graph::ReadFrom(const Reader& reader) {
    nodes.clear();
    GraphReader(*this).Read(reader);
    // Nodes are stored in the order they are read, so a run begins at the first one in the list.
    primeNode = nodes.empty() ? nullptr : nodes.front().get();
}

}  // namespace qh
