/*
 * Flow nodes that hold a flow up until time has passed or a variable has the wanted value. The
 * work is done in OnExecute, which reports whether the node is still busy or has completed. The
 * timed nodes settle on a length and leave the counting to the shared Count, while the two
 * variable nodes keep no state and compare afresh on each run.
 */
#include <cstdlib>

#include "engine/base/text/format.h"
#include "game/flow/action_node.h"
#include "game/flow/general/registration.h"

namespace qh::ActionFlowData {
namespace {

struct WaitOneFrame : ActionNode {
    // The first run marks the node as waiting; the next one finds that mark and completes.
    Status OnExecute() override { return IsWaiting() ? MarkCompleted() : MarkWaiting(); }
};

/// Counts frame times from its first run on, and never completes in that run.
struct TimedWait : ActionNode {
    // With `secs` at 1 and frames of 0.4 s the sum goes 0.4, 0.8, 1.2, so the third run completes.
    // The sum is cleared on completion so that a flow that comes back to the node waits the full
    // time again.
    Status Count(float secs) {
        elapsedTime += DeltaTime();
        if (!IsRunning() || elapsedTime < secs) return MarkRunning();
        elapsedTime = 0.0f;
        return MarkCompleted();
    }
    void OnGraphStarted() override { elapsedTime = 0.0f; }

    float elapsedTime = 0.0f;
};

struct WaitForSeconds : TimedWait {
    static void Describe(Type<WaitForSeconds>& type) { QH_FIELDS(type.Base<ActionNode>(), seconds); }

    Status OnExecute() override { return Count(seconds.Get()); }

    Bindable<float> seconds{1.0f};
};

struct WaitForRandom : TimedWait {
    static void Describe(Type<WaitForRandom>& type) { QH_FIELDS(type.Base<ActionNode>(), minSeconds, maxSeconds); }

    Status OnExecute() override {
        // Drawn on the first run only, since a new draw on each run would keep moving the end of
        // the wait.
        if (!IsRunning()) waitTime = Random::Range(minSeconds, maxSeconds);
        return Count(waitTime);
    }

    float minSeconds = 1.0f;
    float maxSeconds = 5.0f;
    float waitTime = 0.0f;
};

/// Waits as many seconds as an environment variable says.
struct WaitForTimeout : TimedWait {
    static void Describe(Type<WaitForTimeout>& type) {
        QH_FIELDS(type.Base<ActionNode>(), environmentVar, defaultTimeoutSecs);
    }

    Status OnExecute() override {
        if (environmentVar.empty()) return MarkFailure();
        if (!IsRunning()) {
            const char* text = std::getenv(environmentVar.c_str());
            // The default covers both an unset variable and text that gives no number.
            timeOutSecs = ParseFloat(text ? text : "").value_or(defaultTimeoutSecs.Get());
        }
        return Count(timeOutSecs);
    }

    std::string environmentVar = "TIMEOUT";
    Bindable<float> defaultTimeoutSecs{600.0f};
    float timeOutSecs = 0.0f;
};

struct WaitForBool : ActionNode {
    static void Describe(Type<WaitForBool>& type) { QH_FIELDS(type.Base<ActionNode>(), variable, waitForValue); }

    // Unlike the timed nodes, this completes in its first run if the values already match.
    Status OnExecute() override { return variable.Get() == waitForValue.Get() ? MarkCompleted() : MarkRunning(); }

    Bindable<bool> variable;
    Bindable<bool> waitForValue{true};
};

struct WaitForInt : ActionNode {
    static void Describe(Type<WaitForInt>& type) {
        QH_FIELDS(type.Base<ActionNode>(), variable, compareOp, waitForValue);
    }

    Status OnExecute() override {
        return CompareVariables(compareOp, variable.Get(), waitForValue.Get()) ? MarkCompleted() : MarkRunning();
    }

    Bindable<int> variable;
    CompareOps compareOp = CompareOps::Equals;
    Bindable<int> waitForValue;
};

}  // namespace

void RegisterWaitNodes() {
    RegisterNodes<WaitOneFrame, WaitForSeconds, WaitForRandom, WaitForTimeout, WaitForBool, WaitForInt>();
}

}  // namespace qh::ActionFlowData
