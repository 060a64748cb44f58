/*
 * Keeps started coroutines in one list and resumes those whose wait is over each time
 * ResumeRoutines is called with a pass. Start runs a routine at once to its first wait, Advance
 * notes when it paused, and IsDue tests that against the pass. Stopping only sets a flag, which
 * the next pass heeds.
 */
#include "engine/scene/routine.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/scene/internal/scheduler.h"
#include "engine/scene/time.h"

namespace qh {
namespace {

struct Running {
    static void* operator new(size_t size) { return Recycler::TakeOrThrow(size); }
    static void operator delete(void* running) { Recycler::Give(running); }

    // A routine started with a null owner has `owned` false, so a null `owner` does not end it.
    bool IsOver() const { return stopped || (owned && !owner); }

    uint64_t id;
    Routine routine;
    Ref<const Tracked> owner;
    bool owned;
    bool stopped = false;
    RoutineWait wait;
    int waitFrame = 0;
    double dueAt = 0;
};

// In order of starting, and so of id. Ended ones stay until the end of the frame, since one may be on the stack.
std::vector<std::unique_ptr<Running>> routines;
uint64_t lastId = 0;

Running* Find(RoutineHandle handle) {
    // Ids only rise and erasing keeps the order, so a binary search works. Id 0 is never given
    // out.
    const auto found = std::ranges::lower_bound(routines, handle.id, {}, &Running::id);
    return found != routines.end() && (*found)->id == handle.id ? found->get() : nullptr;
}

void Advance(Running& running) {
    bool waits = false;
    Guarded(running.owner, [&] { waits = running.routine.Resume(running.wait); });
    if (!waits) running.stopped = true;
    const bool real = running.wait.kind == RoutineWait::Kind::RealSeconds;
    running.waitFrame = Time::FrameCount();
    // Counted from the actual pause, so lateness adds up: a half-second wait begun at 10.02 is due
    // at 10.52, even if the wait before was due at 10.0.
    running.dueAt = (real ? Time::PreciseReal() : Time::PreciseNow()) + running.wait.secs;
}

bool IsDue(const Running& running, RoutinePass pass) {
    const bool laterFrame = pass == RoutinePass::Frame && Time::FrameCount() > running.waitFrame;
    switch (running.wait.kind) {
        case RoutineWait::Kind::Frame: return laterFrame;
        case RoutineWait::Kind::PhysicsStep: return pass == RoutinePass::PhysicsStep;
        case RoutineWait::Kind::EndOfFrame: return pass == RoutinePass::EndOfFrame;
        case RoutineWait::Kind::GameSeconds: return laterFrame && Time::PreciseNow() >= running.dueAt;
        case RoutineWait::Kind::RealSeconds: return laterFrame && Time::PreciseReal() >= running.dueAt;
        // With no later-frame test, a routine can go on in the same pass in which one started
        // before it ends.
        case RoutineWait::Kind::OtherRoutine: return pass == RoutinePass::Frame && !running.wait.other.IsRunning();
    }
    return false;
}

}  // namespace

bool Routine::Resume(RoutineWait& wait) {
    promise_type& promise = coroutine.promise();
    do {
        // The innermost routine runs first; the outer one stays paused until it ends.
        if (promise.inner.coroutine) {
            if (promise.inner.Resume(wait)) return true;
            promise.inner = Routine();
        }
        coroutine.resume();
        // An inner routine's fault leaves through the outer Resume, not the outer body, so a `try`
        // around the `co_await` does not catch it.
        if (promise.fault) std::rethrow_exception(promise.fault);
    } while (promise.inner.coroutine);
    wait = promise.wait;
    return !coroutine.done();
}

bool RoutineHandle::IsRunning() const {
    const Running* running = Find(*this);
    return running && !running->IsOver();
}

void RoutineHandle::Stop() const {
    if (Running* running = Find(*this)) running->stopped = true;
}

RoutineHandle Routines::Start(Ref<const Tracked> owner, Routine routine) {
    Running& running =
        *routines.emplace_back(new Running{++lastId, std::move(routine), owner, owner.Id() != Identity{}});
    if (!running.IsOver()) Advance(running);
    return {running.id};
}

void Routines::StopAll(const Tracked& owner) {
    for (const auto& running : routines) {
        if (running->owner == &owner) running->stopped = true;
    }
}

void ResumeRoutines(RoutinePass pass) {
    // Indexed, with the count taken first, as a resumed routine may start others and so grow the
    // list.
    for (size_t i = 0, count = routines.size(); i < count; ++i) {
        Running& running = *routines[i];
        if (!running.IsOver() && IsDue(running, pass)) Advance(running);
    }
    if (pass == RoutinePass::EndOfFrame) std::erase_if(routines, [](const auto& running) { return running->IsOver(); });
}

void DropAllRoutines() {
    routines.clear();
}

}  // namespace qh
