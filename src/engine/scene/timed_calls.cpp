/*
 * Keeps the delayed and repeating calls of components in one shared list, measured in game time.
 * Schedule appends to it, Unschedule removes from it, and RunDue runs what is due, earliest first.
 */
#include <algorithm>

#include "engine/scene/component.h"
#include "engine/scene/internal/scheduler.h"

namespace qh {
namespace {

struct TimedCall {
    Ref<Component> owner;
    void (Component::*method)();
    double dueAt;
    float intervalSecs;
    uint64_t serial;
};

std::vector<TimedCall> calls;
uint64_t lastSerial = 0;

}  // namespace

void Component::Schedule(TimedMethod method, float secs, float intervalSecs) {
    // A negative or NaN delay counts as 0.
    calls.push_back({this, method, Time::PreciseNow() + (secs > 0.0f ? secs : 0.0f), intervalSecs, ++lastSerial});
}

void Component::Unschedule(TimedMethod method) {
    // A null method matches every call of this component.
    std::erase_if(calls,
                  [&](const TimedCall& call) { return call.owner == this && (!method || call.method == method); });
}

bool Component::IsScheduled(TimedMethod method) const {
    return std::ranges::any_of(calls,
                               [&](const TimedCall& call) { return call.owner == this && call.method == method; });
}

void TimedCalls::RunDue() {
    std::erase_if(calls, [](const TimedCall& call) { return !call.owner; });

    // A call may add and cancel others, so each is looked for afresh. What is added now waits for the next frame.
    const uint64_t newest = lastSerial;
    const double now = Time::PreciseNow();
    while (true) {
        auto next = calls.end();
        for (auto call = calls.begin(); call != calls.end(); ++call) {
            if (call->serial > newest || call->dueAt > now) continue;
            // On equal times the call that stands earlier in the list wins.
            if (next == calls.end() || call->dueAt < next->dueAt) next = call;
        }
        if (next == calls.end()) return;

        // Copied, since the method may change `calls` and leave `next` dangling.
        const TimedCall due = *next;
        if (due.intervalSecs > 0.0f) {
            // Missed repeats are not made up: due at 1.0 every 0.5 s, a call run at 3.0 is next
            // due at 3.0, not 1.5. Its new serial keeps it out of this pass.
            next->dueAt = std::max(now, due.dueAt + due.intervalSecs);
            next->serial = ++lastSerial;
        } else {
            calls.erase(next);
        }
        if (due.owner) Guarded(due.owner, [&] { (due.owner.Get()->*due.method)(); });
    }
}

}  // namespace qh
