#pragma once

#include "engine/graph/node.h"

namespace qh {

/// Nodes joined by links without a cycle. While it runs it is updated once a frame, even on an inactive object.
/// What running means is up to the subclass. docs/flows.md shows the stored form.
class Graph : public Tracked {
public:
    /// Which nodes a kind of graph takes.
    struct Schema {
        const TypeInfo& nodeBase;
        std::string_view typePrefix;  ///< of the registered names; content leaves it out
        const TypeInfo& emptyNode;    ///< stands in for a branch that has nothing in it
    };

    /// Updates the running graphs, in the order in which they were last started.
    static void UpdateAll();

    Graph() = default;
    Graph(const Graph&) = delete;

    void ReadFrom(const Reader& reader);
    void CopyFrom(const Graph& other, Remap& remap);

    const std::vector<std::unique_ptr<Node>>& Nodes() const { return nodes; }
    Ref<Component> Agent() const { return agent; }
    bool IsRunning() const { return running; }

    /// Runs the first update before it returns. Ignored while running, and without nodes.
    void Start(Component& newAgent);
    void Stop();

    Node* primeNode = nullptr;  ///< where a run begins

protected:
    virtual Schema GetSchema() const = 0;
    virtual void OnGraphStarted() = 0;
    virtual void OnGraphUpdate() = 0;
    virtual void OnGraphStoped() = 0;

private:
    friend class GraphReader;

    Node& AddNode(const TypeInfo& type);
    static Link& AddLink(Node& source, const TypeInfo& type);
    static void Aim(Link& link, Node& target);

    std::vector<std::unique_ptr<Node>> nodes;
    Ref<Component> agent;
    bool running = false;
};

template <std::derived_from<Graph> T>
struct Codec<T> {
    static void Read(const Reader& reader, T& graph) { graph.ReadFrom(reader); }
    static void Copy(T& to, const T& from, Remap& remap) { to.CopyFrom(from, remap); }
    static std::string Name() { return "list of nodes"; }
};

void InstallGraph();

}  // namespace qh
