/*
 * Supplies the flow nodes that start, restart and stop action flows: a bound one, one found by
 * name, a list, one named to the network, or the node's own. Nodes that start a single local flow
 * resolve it first, then pass it with a member function pointer to a shared helper, which calls it
 * or logs and fails. The list nodes skip the entries they can't use and complete regardless.
 */
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/object_log.h"
#include "game/app/game_manager.h"
#include "game/flow/general/registration.h"
#include "game/flow/node_kinds.h"

namespace qh::ActionFlowData {
namespace {

// The reference is tested first, so an empty one gives false without being dereferenced.
bool CanStart(Ref<ActionFlow> flow) {
    return flow && flow->GetObject().IsActive();
}

/// Starts another flow, and retries until that is there and its object is active.
struct StartingNode : ActionNode {
    /// `pointAtAgent` names the agent's object after the complaint as well.
    Status Launch(Ref<ActionFlow> flow, void (ActionFlow::*start)(), std::string_view complaint, bool pointAtAgent) {
        if (CanStart(flow)) {
            (*flow.*start)();
            return MarkCompleted();
        }
        // `status` still holds the outcome of the previous attempt here, so a node that keeps
        // failing complains once and stays quiet on its retries. Marking the failure before this
        // test would silence the first complaint too.
        if (status != Status::Failure) {
            const std::string target = flow ? flow->Name() : "<empty>";
            if (pointAtAgent) {
                Log::Error(Agent(), "{}{} from {}", complaint, target, Agent().Name());
            } else {
                Log::Error("{}{} from {}", complaint, target, Agent().Name());
            }
        }
        return MarkFailure();
    }
};

struct StartActions : StartingNode {
    static void Describe(Type<StartActions>& type) { QH_FIELDS(type.Base<ActionNode>(), actions); }

    std::string DisplayName() const override { return "Start"; }
    Status OnExecute() override {
        // The binding is read anew on each attempt, so a retry picks up a flow that has been
        // assigned since.
        return Launch(actions.Get(), &ActionFlow::StartActions,
                      "[ActionFlow|Start] Can't start an action flow on a disabled object: ", true);
    }

    Bindable<Ref<ActionFlow>> actions;
};

// Inherits the binding and its description, and differs in the flow method it passes on.
struct RestartActions : StartActions {
    std::string DisplayName() const override { return "Restart"; }
    Status OnExecute() override {
        return Launch(actions.Get(), &ActionFlow::RestartActions,
                      "[ActionFlow|Restart] Can't restart an action flow on a disabled object: ", false);
    }
};

struct StartNamedActions : StartingNode {
    static void Describe(Type<StartNamedActions>& type) {
        QH_FIELDS(type.Base<ActionNode>(), gameObjectName, actionFlowName);
    }

    Status OnExecute() override {
        // The search is repeated on each attempt until it finds a flow. From then on the cached
        // flow is used, and changing either name has no effect while the cache holds one.
        if (!cachedActionFlow) cachedActionFlow = ActionFlow::Find(Scenes::FindObject(gameObjectName), actionFlowName);
        // This restarts the flow, whatever the node's name suggests.
        return Launch(cachedActionFlow, &ActionFlow::RestartActions,
                      "[ActionFlow|StartNamedActions] Error starting named actions (not defined or disabled): ", true);
    }

    std::string gameObjectName;
    std::string actionFlowName;
    Ref<ActionFlow> cachedActionFlow;
};

struct StopActions : ActionNode {
    static void Describe(Type<StopActions>& type) { QH_FIELDS(type.Base<ActionNode>(), actions); }

    std::string DisplayName() const override { return "Stop"; }
    Status OnExecute() override {
        // An empty binding counts as nothing to stop, so the node still completes.
        if (const Ref<ActionFlow> flow = actions.Get()) flow->StopActions();
        return MarkCompleted();
    }

    Bindable<Ref<ActionFlow>> actions;
};

struct StartMultiple : ActionNode {
    static void Describe(Type<StartMultiple>& type) { QH_FIELDS(type.Base<ActionNode>(), actionFlows); }

    Status OnExecute() override {
        for (const Ref<ActionFlow>& flow : actionFlows) {
            // A flow that is already running is left alone, and an empty or disabled one is passed
            // over without a log. Of an empty, a running and an idle active flow, just the last is
            // started.
            if (CanStart(flow) && !flow->IsRunning()) flow->StartActions();
        }
        return MarkCompleted();
    }

    std::vector<Ref<ActionFlow>> actionFlows;
};

struct StopMultiple : StartMultiple {
    std::string DisplayName() const override { return "StopMultiple"; }
    Status OnExecute() override {
        for (const Ref<ActionFlow>& flow : actionFlows) {
            // Unlike starting, this doesn't ask whether the object is active, so a flow on a
            // disabled object is stopped too.
            if (flow) flow->StopActions();
        }
        return MarkCompleted();
    }
};

/// Starts the flow of that name below the target on every client of the room; outside a room, on none.
struct NetworkStartAction : ActionTransformNode {
    static void Describe(Type<NetworkStartAction>& type) { QH_FIELDS(type.Base<ActionTransformNode>(), actionName); }

    Status OnExecute() override {
        const Ref<GameManager> manager = GameManager::Instance();
        if (manager && Network::InRoom()) manager->SendNetworkAction(Target(), actionName);
        return MarkCompleted();
    }

    std::string actionName;
};

struct Stop : ActionNode {
    // The node ends its own flow, so no link could lead on from it.
    bool AllowsOutLinks() const override { return false; }
    Status OnExecute() override {
        Flow().StopActions();
        return MarkCompleted();
    }
};

/// Holds its flow for a while of real time, and then stops it.
struct StopSelf : ActionNode {
    static void Describe(Type<StopSelf>& type) { QH_FIELDS(type.Base<ActionNode>(), delaySecs); }

    Status OnExecute() override {
        if (!IsWaiting()) {
            // The first call sets the deadline and later calls test it. With a delay of 2 at time
            // 10 the deadline is 12: a call at 11.9 keeps waiting, one at 12 stops the flow. Even
            // a delay of 0 needs a second call.
            stopTime = Time::Real() + delaySecs;
            return MarkWaiting();
        }
        if (Time::Real() < stopTime) return status;
        Flow().StopActions();
        return MarkCompleted();
    }

    float delaySecs = 0.0f;
    float stopTime = 0.0f;
};

}  // namespace

void RegisterStartStopNodes() {
    RegisterNodes<StartActions, RestartActions, StartNamedActions, StopActions, StartMultiple, StopMultiple,
                  NetworkStartAction, Stop, StopSelf>();
}

}  // namespace qh::ActionFlowData
