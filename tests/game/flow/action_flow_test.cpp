/*
 * Plays action flows written as JSON and compares what they say, and in which frame, with a worked
 * trace. Say nodes append to one shared string, while Ask nodes hand their callback to the test,
 * which answers when it likes. Make puts a flow with its own blackboard on the stage; Play starts
 * it, steps it frame by frame and stops it. After the table of node kinds come stops, restarts,
 * late answers, copies, waits and mistakes in the content.
 */
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "game/flow/node_kinds.h"
#include "support/stage.h"

namespace qh::ActionFlowData {
namespace {

std::string trace;
// Holds the callback of each run of an Ask node, oldest first, so that a test can still answer a
// run that has been replaced.
std::vector<Callback<bool>> requests;
std::optional<bool> instantAnswer;

/// Appends its own name to the trace.
struct Say : ActionNode {
    Status OnExecute() override {
        trace += Name();
        return MarkCompleted();
    }
};

// The first call stores the callback and leaves the node running; later calls only look whether an
// answer has come. With instantAnswer set, the answer arrives before MarkRunning, which must not
// lose it.
struct Ask : ActionBranchedCallbackNode {
    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        requests.push_back(Completion());
        if (instantAnswer) requests.back()(*instantAnswer);
        return MarkRunning();
    }
};

// Fails on purpose by reading through a null Ref, so the flow must end at this node.
struct Stumble : ActionNode {
    Status OnExecute() override { return Ref<Node>()->status; }
};

class Flows : public testing::Test {
protected:
    // The node kinds must be known before Make has a flow read that names them.
    Flows() { RegisterNodes<Say, Ask, Stumble>(); }

    /// In `nodes`, "<a>" stands for a node that says a.
    ActionFlow& Make(std::string nodes) {
        for (size_t at = 0; (at = nodes.find('<', at)) != std::string::npos; ++at) {
            // A match needs the closing bracket two places on. The text put in holds no bracket of
            // this kind, so the search can go on from the next character.
            if (nodes[at + 2] == '>')
                nodes.replace(at, 3, fmt::format(R"({{"Say": {{"name": "{}"}}}})", nodes[at + 1]));
        }
        return stage.Add<ActionFlow>(R"({"Blackboard": {"variables": {"int": {"n": 5}, "bool": {"on": false}}},
                                         "ActionFlow": {"nodes": [)" +
                                     nodes + "]}}");
    }

    /// What the flow says in its first frames, with a bar after each.
    std::string Play(ActionFlow& flow, int frames) {
        trace.clear();
        // The first pass runs inside this call, so whatever stands before the first bar was said
        // before any frame was stepped.
        flow.StartActions();
        for (int i = 0; i < frames; ++i) {
            trace += '|';
            stage.Step();
        }
        // Without this, a flow that repeats without a limit would go on adding to the trace of the
        // next one on the same stage.
        flow.StopActions();
        return trace;
    }

    Stage stage;
};

TEST_F(Flows, RunFrameByFrame) {
    // Some rows worked through: Repeat counts the extra passes, so 2 says a three times, and z
    // follows in the last of those frames. Sequential takes one branch per pass and begins again
    // after the third. JumpTo moves the point that a Repeat goes back to, and the latest one wins,
    // hence only c again. In IfInteger each active link that holds is followed, here a and then z.
    // The float tolerance grows with the value: a gap of 0.0005 is equal at 1000, but 0.0001 is
    // not at 0.1.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<a>, <b>, <c>)", "abc||||"},
        {R"({"Nop": {}, "links": [[<a>], [<b>]]}, <c>)", "abcc||||"},
        {R"({"Nop": {}, "links": [["WaitOneFrame", <a>], [<b>]]})", "|ba|||"},
        {R"({"WaitForSeconds": {"seconds": 0.04}}, <a>)", "||a||"},
        {R"({"ForLoop": {"loopCount": 3}}, <a>, "Loop", <z>)", "a|a|a|z|"},
        {R"({"While": {"loopVariable": "$on"}}, <a>, "Loop", <z>)", "z||||"},
        {R"(<a>, {"Repeat": {"repeatCount": 2}}, <z>)", "a|a|az||"},
        {R"({"Sequential": {}, "links": [[<a>], [<b>], [<c>]]}, "Repeat")", "a|b|c|a|b"},
        {R"(<a>, "JumpTo", <b>, "JumpTo", <c>, {"Repeat": {"repeatCount": 1}})", "abc|c|||"},
        {R"({"IfInteger": {"variable": "$n"}, "links": [
              {"compareOp": "GreaterThan", "otherVariable": 1, "to": [<a>, "end"]},
              {"compareOp": "LessThan", "otherVariable": 10, "to": [{"goto": "last"}]},
              {"otherVariable": 5, "active": false, "to": [<c>]}]},
            <x>, {"Say": {"name": "z"}, "id": "last"})",
         "az||||"},
        {R"({"Nop": {}, "links": [["JumpTo"], [<a>]]})", "a||||"},
        {R"({"Nop": {}, "links": [
              [{"IfFloat": {"variable": 0.1}, "links": [{"otherVariable": 0.1000001, "to": [<a>]},
                {"otherVariable": 0.1001, "to": [<b>]}, {"compareOp": "GreaterThan", "otherVariable": 0.1000001, "to": [<c>]}]}],
              [{"IfFloat": {"variable": 1000}, "links": [{"otherVariable": 1000.0005, "to": [<d>]},
                {"otherVariable": 1000.002, "to": [<e>]}, {"compareOp": "LessThan", "otherVariable": 1000.002, "to": [<f>]}]}]]})",
         "adf||||"},
        {R"({"WaitForRandom": {"minSeconds": 0.04, "maxSeconds": 0.04}}, <a>)", "||a||"},
        {R"({"StopActions": {}}, {"StopMultiple": {"actionFlows": [null]}}, {"StartMultiple": {"actionFlows": [null, "."]}},
            "NetworkStartAction", <a>)",
         "a||||"},
        {R"({"Nop": {}, "links": [[{"StopSelf": {"delaySecs": 0.02}}], [<a>]]})", "||a||"},
        {R"({"IsActive": {}, "links": [[], [<b>]]})", "||||"},
        {R"({"Nop": {}, "links": [["Stop"], [<a>, "WaitOneFrame", <b>]]})", "a||||"},
    };
    for (const auto& [nodes, expected] : cases) {
        ActionFlow& flow = Make(nodes);
        // The copy plays first, so a copy that shared running state with its original would spoil
        // the second check.
        EXPECT_EQ(Play(*Instantiate(flow), 4), expected) << "a copy of " << nodes;
        EXPECT_EQ(Play(flow, 4), expected) << nodes;
    }
}

TEST_F(Flows, DisablingStopsAFlowAndOnlyAnAutomaticOneStartsAgainWithIt) {
    trace.clear();
    // WaitForBool keeps both flows running after they have spoken, so that IsRunning tells a
    // stopped flow from one that is simply done.
    Object& root = stage.Add(R"({"ActionFlow": {"actionName": "Mine", "autoStart": true,
                                                 "nodes": [{"Say": {"name": "a"}}, "WaitForBool"]},
        "children": [{"name": "Kid", "ActionFlow": {"actionName": "mine", "nodes": [{"Say": {"name": "k"}}, "WaitForBool"]}}]})");
    stage.Step();
    const Ref<ActionFlow> own = root.GetComponent<ActionFlow>(), kid = root.Find("Kid")->GetComponent<ActionFlow>();
    EXPECT_EQ(ActionFlow::Find(root, "MINE"), own) << "its own before its child's";
    EXPECT_EQ(trace, "a");
    kid->StartActions();
    for (const Ref<ActionFlow>& flow : {own, kid}) {
        flow->SetEnabled(false);
        EXPECT_FALSE(flow->IsRunning());
        flow->SetEnabled(true);
    }
    EXPECT_EQ(trace, "aka") << "only the automatic one again";
    EXPECT_TRUE(own->IsRunning());
    EXPECT_FALSE(kid->IsRunning());
}

TEST_F(Flows, AStopUndoesEveryJump) {
    ActionFlow& flow = Make(R"(<a>, "JumpTo", <b>, "JumpTo", <c>, "Repeat")");
    EXPECT_EQ(Play(flow, 1), "abc|c");
    // Had the jump outlived the stop, this run would begin at c.
    EXPECT_EQ(Play(flow, 1), "abc|c");
}

TEST_F(Flows, ARestartFromInsideEndsTheOuterPass) {
    // The restart says a at once from within the old pass, which must then end there: going on
    // would say z.
    EXPECT_EQ(Play(Make(R"(<a>, "WaitOneFrame", {"RestartActions": {"actions": "."}}, <z>)"), 2), "a|a|a");

    // Nothing here waits for a frame, so each restart would set off the next inside the same call.
    // The flow has to notice this and log it instead.
    Make(R"({"RestartActions": {"actions": "."}})").StartActions();
    EXPECT_EQ(stage.log.Count("without end"), 1);
    // The same circle made from a stop and a start. The count goes to 2 because the log is that of
    // the whole test.
    Make(R"({"StopActions": {"actions": "."}}, {"StartActions": {"actions": "."}})").StartActions();
    EXPECT_EQ(stage.log.Count("without end"), 2);
}

TEST_F(Flows, AnAnswerBelongsToItsOwnRun) {
    ActionFlow& flow = Make(R"({"Ask": {}, "links": [[<y>], [<n>]]})");
    flow.StartActions();
    // Leaves two callbacks behind: the first belongs to the run that has just ended, so its answer
    // must move nothing.
    flow.RestartActions();
    requests.at(0)(true);
    stage.Step();
    EXPECT_EQ(trace, "");
    // True takes the first link and false the second, which says n.
    requests.at(1)(false);
    stage.Step();
    EXPECT_EQ(trace, "n");

    instantAnswer = true;
    // No frame is stepped after this, so an answer given during the node's own call has to take
    // its branch in the same pass.
    flow.RestartActions();
    EXPECT_EQ(trace, "ny");
}

TEST_F(Flows, AStartNodeRetriesAnInactiveFlowAndComplainsOnce) {
    Object& root = stage.Add(R"({"ActionFlow": {"autoStart": true, "nodes": [{"StartActions": {"actions": "Other"}}]},
        "children": [{"name": "Other", "active": false,
                      "ActionFlow": {"actionName": "Greet", "nodes": [{"Say": {"name": "a"}}]}}]})");
    // The node tries again in each frame, but the complaint may be logged only once over the
    // three.
    stage.Step(3);
    EXPECT_TRUE(root.GetComponent<ActionFlow>()->HasErrors());
    EXPECT_EQ(stage.log.Count("Can't start an action flow on a disabled object: Other"), 1);
    EXPECT_TRUE(stage.log.Contains(fmt::format("Other from {} ({})", root.Name(), root.Path()))) << "which flow asked";

    ActionFlow::Find(root, "greet")->GetObject().SetActive(true);
    stage.Step();
    EXPECT_EQ(trace, "a");
}

TEST_F(Flows, ANamedFlowIsRestartedAndANetworkStartNeedsAManager) {
    stage.Add(
        R"({"name": "Bell", "ActionFlow": {"actionName": "Ring", "nodes": [{"Say": {"name": "r"}}, "WaitForBool"]}})");
    Network::Client().SetOffline(true);
    // Being in a room without a manager, NetworkStartAction must let the flow go on. Ring is still
    // waiting when the second pass comes, so the second r proves a restart.
    Network::Client().JoinOrCreateRoom("flows", {});
    ASSERT_TRUE(stage.RunUntil(Network::InRoom));
    EXPECT_EQ(Play(Make(R"({"StartNamedActions": {"gameObjectName": "Bell", "actionFlowName": "ring"}},
                           "NetworkStartAction", {"Repeat": {"repeatCount": 1}}, <z>)"),
                   2),
              "r|rz|");
}

TEST_F(Flows, EachCopyBindsToItsOwnBlackboard) {
    stage.Add(R"({"Blackboard": {"global": "level", "variables": {"int": {"goal": 7}}}})");
    // Both flows compare their own n with the shared goal of 7. Only the copy's n is set to 7; the
    // original keeps 5 and waits on.
    ActionFlow& flow = Make(R"({"WaitForInt": {"variable": "$n", "waitForValue": "$level/goal"}}, <a>)");
    const Ref<ActionFlow> copy = Instantiate(flow);
    flow.StartActions();
    copy->StartActions();
    copy->GetBlackboard()->SetValue("n", 7);
    stage.Step(2);
    EXPECT_EQ(trace, "a");
    EXPECT_TRUE(flow.IsRunning());
    EXPECT_FALSE(copy->IsRunning());
}

TEST_F(Flows, WaitAsLongAsTheEnvironmentSays) {
    // In the first row a default of 10 seconds would outlast the four frames, so an a proves that
    // the variable was used. In the others the text is no number and the default applies.
    const std::pair<const char*, const char*> cases[] = {
        {"0.04", R"({"WaitForTimeout": {"environmentVar": "QH_FLOW_WAIT", "defaultTimeoutSecs": 10}}, <a>)"},
        {"soon", R"({"WaitForTimeout": {"environmentVar": "QH_FLOW_WAIT", "defaultTimeoutSecs": 0.04}}, <a>)"},
        {"", R"({"WaitForTimeout": {"environmentVar": "QH_FLOW_WAIT", "defaultTimeoutSecs": 0.04}}, <a>)"},
    };
    for (const auto& [value, nodes] : cases) {
        setenv("QH_FLOW_WAIT", value, 1);
        EXPECT_EQ(Play(Make(nodes), 4), "||a||") << value;
    }
    // Cleared so that the variable does not reach later tests in the same process, and to try the
    // default once more without it.
    unsetenv("QH_FLOW_WAIT");
    EXPECT_EQ(Play(Make(std::get<1>(cases[1])), 4), "||a||") << "unset";

    ActionFlow& nameless = Make(R"({"WaitForTimeout": {"environmentVar": "", "defaultTimeoutSecs": 0}}, <a>)");
    EXPECT_EQ(Play(nameless, 2), "||");
    EXPECT_TRUE(nameless.HasErrors()) << "it fails every frame";
}

TEST_F(Flows, MistakesAreReported) {
    EXPECT_EQ(Play(Make(R"(<a>, "Stumble", <b>)"), 2), "a||");
    stage.ExpectFaults(1);
    // The variable is an int where a bool is wanted. Three frames pass but a single fault is
    // expected, so the flow must not try again.
    Play(Make(R"({"WaitForBool": {"variable": "$n"}})"), 3);
    stage.ExpectFaults(1);

    // These must fail while the flow is read, before it is started: a goto back to an earlier
    // node, an unknown target, a node after Stop, a component that is no node, and an unknown
    // field.
    for (const char* nodes : {R"({"Nop": {}, "id": "a"}, {"goto": "a"})", R"({"goto": "nowhere"})", R"("Stop", "Nop")",
                              R"("Blackboard")", R"({"WaitForSeconds": {"secs": 1}})"}) {
        EXPECT_THROW(Make(nodes), ContentError) << nodes;
    }
}

}  // namespace
}  // namespace qh::ActionFlowData
