#pragma once

#include "engine/base/text/log.h"
#include "game/flow/action_flow.h"

namespace qh {

enum class CompareOps { Equals, GreaterThan, LessThan, GreaterThanOrEqualTo, LessThanOrEqualTo };

/// A link that only leads on.
class ActionConnection : public Link {};

}  // namespace qh

namespace qh::ActionFlowData {

using NodeList = FastList<Node*>;

/// The base of every flow node. OnExecute tells a first run from a later one by the status, and returns the status
/// that it has marked: `return MarkCompleted();`.
class ActionNode : public Node {
public:
    static void Describe(Type<ActionNode>& type) { type.Base<Node>(); }

    /// Stands in an error for a field that names nothing.
    static constexpr std::string_view unassignedErrorStr = "<color=#ff6457>Unassigned</color>";

    /// Appends what follows this node once it has completed: by default the target of every active link.
    virtual void EnumerateExecutableConnections(NodeList& nodes);

protected:
    /// The clock of waits, which like the tweens can be switched to real time.
    static float GameTime();
    static float DeltaTime();
    static bool CompareVariables(CompareOps op, int left, int right);
    static bool CompareVariables(CompareOps op, float left, float right);

    const TypeInfo& OutLinkType() const override { return TypeOf<ActionConnection>(); }
    Status OnExecute() override { return MarkCompleted(); }

    bool IsRunning() const { return status == Status::Running; }
    bool IsCompleted() const { return status == Status::Success; }
    virtual bool IsWaiting() const { return status == Status::Waiting; }

    virtual Status MarkCompleted();
    /// Runs again next frame.
    virtual Status MarkRunning() { return status = Status::Running; }
    /// Runs again next frame, and holds the nodes behind it until then.
    Status MarkWaiting() { return status = Status::Waiting; }
    /// Starts afresh next frame.
    Status MarkFailure() { return status = Status::Failure; }
    /// Halts the flow.
    Status MarkError() { return status = Status::Error; }
    /// Says why in the log and fails: `if (!gameMode) return FailWith("[Node] Missing game mode object!");`.
    template <class... Args>
    Status FailWith(fmt::format_string<Args...> format, Args&&... args) {
        Log::Error(format, std::forward<Args>(args)...);
        return MarkFailure();
    }
    /// The same with a warning, for what a level may leave out.
    template <class... Args>
    Status FailWithWarning(fmt::format_string<Args...> format, Args&&... args) {
        Log::Warning(format, std::forward<Args>(args)...);
        return MarkFailure();
    }
    /// Completes when the step was done, else fails.
    Status CompleteIf(bool done) { return done ? MarkCompleted() : MarkFailure(); }

    ActionFlow& Flow() const;
    /// The flow's own object.
    Object& Agent() const { return Flow().GetObject(); }
    /// "Object|flow", to say where an error happened.
    std::string GetActionName() const;

    /// Follows the out-link at that position, active or not; nothing when there is none.
    void FollowLink(size_t index, NodeList& nodes) const;
    /// Follows every active out-link that passes the test. L is this node's OutLinkType.
    template <class L, class Test>
    void FollowLinksIf(NodeList& nodes, Test test) const {
        for (size_t i = 0; i < OutLinks().size(); ++i) {
            if (OutLinks()[i]->active && test(static_cast<const L&>(*OutLinks()[i]))) FollowLink(i, nodes);
        }
    }

    /// The nearest node of exactly class T down the chain of first out-links, or up that of first in-links.
    template <class T>
    T* FindChildNode() const {
        return static_cast<T*>(FindChildNode(typeid(T)));
    }
    template <class T>
    T* FindParentNode() const {
        return static_cast<T*>(FindParentNode(typeid(T)));
    }

private:
    Node* FindChildNode(const std::type_info& type) const;
    Node* FindParentNode(const std::type_info& type) const;
};

/// Does nothing, at once.
class Nop : public ActionNode {};

/// Node types are registered under this prefix, so that they may share a name with a component.
constexpr std::string_view kTypePrefix = "ActionFlowData.";

template <class T>
void RegisterNodeAs(std::string_view name) {
    Types::RegisterAs<T>(std::string(kTypePrefix).append(name));
}

template <class... T>
void RegisterNodes() {
    (RegisterNodeAs<T>(NameOfType(typeid(T))), ...);
}

/// Content names these with their argument: "SetVar<int>", "SetVar<text>", "SetVar<Object>".
template <template <class> class Generic, class... T>
void RegisterGenericNode(std::string_view name) {
    (RegisterNodeAs<Generic<T>>(fmt::format("{}<{}>", name, VariableTypeName<T>())), ...);
}

}  // namespace qh::ActionFlowData
