#pragma once

#include "engine/graph/graph.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class ActionFlow;
class Blackboard;

/// Hands the graph's events to the flow that owns it.
class ActionFlowGraph final : public Graph {
public:
    explicit ActionFlowGraph(ActionFlow& owner) : owner(owner) {}

    ActionFlow& Owner() const { return owner; }

private:
    Schema GetSchema() const override;
    void OnGraphStarted() override;
    void OnGraphUpdate() override;
    void OnGraphStoped() override;

    ActionFlow& owner;
};

/// One level script. Once a frame it runs its current nodes; a node that completes is replaced by its successors,
/// which run in the same pass.
class ActionFlow : public Component {
public:
    static void Describe(Type<ActionFlow>& type);

    /// The flow of that name, ignoring case, on the object or below it, active or not.
    static Ref<ActionFlow> Find(Ref<Object> object, std::string_view name);
    static void ShowRenderers(Object& object, bool show, bool includeChildren);

    /// Both run the first pass before they return, also on an inactive object. A running flow ignores a start.
    void StartActions();
    void RestartActions();
    void StopActions();
    /// Goes back to the start node without stopping.
    void RestartFlow();

    bool IsRunning() const { return actionFlowGraph.IsRunning(); }
    bool HasErrors() const { return hasErrors; }
    /// The nearest one on this object or above it.
    Ref<Blackboard> GetBlackboard() const;

    /// The nodes of exactly this class.
    template <class T>
    FastList<Ref<T>> FindNodesType() const {
        FastList<Ref<T>> found;
        for (const auto& node : actionFlowGraph.Nodes()) {
            if (const Node& candidate = *node; typeid(candidate) == typeid(T)) found.Add(static_cast<T*>(node.get()));
        }
        return found;
    }
    template <class T>
    Ref<T> FindNodeType() const {
        return FindNodesType<T>().First();
    }

    std::string actionName;
    bool autoStart = false;

private:
    friend class ActionFlowGraph;

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

    void RunPass();

    ActionFlowGraph actionFlowGraph{*this};
    FastList<Node*> currentNodes =
        FastList<Node*>(4);  // room for a few branches, so that a first run allocates nothing
    int startCount = 0;      ///< tells a pass that the list it walks has been replaced
    bool hasStartedOnce = false;
    bool started = false;
    bool paused = false;
    bool hasErrors = false;
};

/// A component that only marks where a scene keeps its flows.
class ActionManager : public Component {};

}  // namespace qh
