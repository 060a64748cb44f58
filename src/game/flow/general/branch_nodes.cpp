#include "engine/physics/collider.h"
#include "game/flow/connections.h"
#include "game/flow/general/registration.h"
#include "game/flow/node_kinds.h"

namespace qh::ActionFlowData {
namespace {

/// Follows every active link whose value equals its own.
template <class T>
struct If : ActionNode {
    using Connection = ActionVarConnection<T>;

    static void Describe(Type<If>& type) { QH_FIELDS(type.template Base<ActionNode>(), variable); }

    const TypeInfo& OutLinkType() const override { return TypeOf<Connection>(); }
    void EnumerateExecutableConnections(NodeList& nodes) override {
        FollowLinksIf<Connection>(nodes, [&](const Connection& link) { return Same(link.otherVariable.Get()); });
    }
    bool Same(const T& other) const {
        if constexpr (std::is_same_v<T, Ref<Object>>) return variable.Get() == other.Get();
        return variable.Get() == other;
    }

    Bindable<T> variable;
};

/// Follows every active link whose comparison holds.
template <class T>
struct IfNumber : If<T> {
    using Connection = ActionCompareConnection<T>;

    const TypeInfo& OutLinkType() const override { return TypeOf<Connection>(); }
    void EnumerateExecutableConnections(NodeList& nodes) override {
        this->template FollowLinksIf<Connection>(nodes, [&](const Connection& link) {
            return this->CompareVariables(link.compareOp, this->variable.Get(), link.otherVariable.Get());
        });
    }
};

struct IfBool : If<bool> {};
struct IfString : If<std::string> {};
struct IfInteger : IfNumber<int> {};
struct IfFloat : IfNumber<float> {};

/// Follows its first link when the target itself is switched on, and its second when it is not.
struct IsActive : ActionTransformNode {
    void EnumerateExecutableConnections(NodeList& nodes) override {
        FollowLink(Target().IsActiveSelf() ? 0 : 1, nodes);
    }
};

/// Each completion follows the next link in turn, across restarts too.
struct Sequential : ActionNode {
    Status OnExecute() override {
        if (OutLinks().empty()) return MarkFailure();
        lastIdx = Choose(static_cast<int>(OutLinks().size()));
        return MarkCompleted();
    }
    void EnumerateExecutableConnections(NodeList& nodes) override { FollowLink(lastIdx, nodes); }
    virtual int Choose(int count) const { return (lastIdx + 1) % count; }

    int lastIdx = -1;
};

/// Follows a random link, never the same twice in a row.
struct RandomNode : Sequential {
    std::string DisplayName() const override { return "Random"; }
    int Choose(int count) const override {
        int index = Random::Range(0, count);
        while (count > 1 && index == lastIdx) index = Random::Range(0, count);
        return index;
    }
};

/// Acts as if the target's own collider had entered it.
struct Trigger : ActionNode {
    static void Describe(Type<Trigger>& type) { QH_FIELDS(type.Base<ActionNode>(), targetTrigger); }

    Status OnExecute() override {
        const Ref<Object> target = targetTrigger.Get();
        if (!target) return FailWithWarning("[Trigger] Invalid Trigger action");
        // A contact needs a collider, so a target without one borrows one that takes no part in physics.
        Ref<Collider> collider = target->GetComponent<Collider>();
        if (!collider) {
            collider = target->AddComponent<SphereCollider>([](SphereCollider& added) { added.SetEnabled(false); });
            Destroy(collider);
        }
        for (Component& component : target->Components()) {
            Guarded(component, [&] { component.OnTriggerEnter(*collider); });
        }
        return MarkCompleted();
    }

    Bindable<Ref<Object>> targetTrigger;
};

/// Only an authoring tool would pause here.
struct EditorPause : ActionNode {};

}  // namespace

void RegisterBranchNodes() {
    RegisterNodes<IfBool, IfInteger, IfFloat, IfString, IsActive, Sequential, Trigger, Nop, EditorPause>();
    RegisterNodeAs<RandomNode>("Random");
    RegisterGenericNode<If, bool, int, float, std::string, Ref<Object>, GameModeType, Team>("If");
}

}  // namespace qh::ActionFlowData
