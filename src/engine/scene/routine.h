#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

#include "engine/base/recycler.h"
#include "engine/base/ref.h"

namespace qh {

/// Names a started routine. Stopping one that has ended is harmless.
struct RoutineHandle {
    bool IsRunning() const;
    /// From inside the routine itself, it runs on to its next wait.
    void Stop() const;

    uint64_t id = 0;
};

/// What a routine can `co_await`, besides another Routine or a RoutineHandle.
struct RoutineWait {
    enum class Kind { Frame, PhysicsStep, EndOfFrame, GameSeconds, RealSeconds, OtherRoutine };

    Kind kind = Kind::Frame;
    float secs = 0.0f;
    RoutineHandle other;
};

constexpr RoutineWait NextFrame() {
    return {RoutineWait::Kind::Frame};
}
constexpr RoutineWait NextPhysicsStep() {
    return {RoutineWait::Kind::PhysicsStep};
}
constexpr RoutineWait EndOfFrame() {
    return {RoutineWait::Kind::EndOfFrame};
}
constexpr RoutineWait Seconds(float secs) {
    return {RoutineWait::Kind::GameSeconds, secs};
}
constexpr RoutineWait RealSeconds(float secs) {
    return {RoutineWait::Kind::RealSeconds, secs};
}

/// A function that waits across frames. It does nothing until it is started or awaited.
/// Take parameters by value, and write it as a method or function: a lambda's captures do not live long enough.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Coroutine = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : coroutine(std::exchange(other.coroutine, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        std::swap(coroutine, other.coroutine);
        return *this;
    }
    ~Routine() {
        if (coroutine) coroutine.destroy();
    }

    /// Runs to the next wait and gives true, or to the end and gives false. A fault inside is thrown on.
    bool Resume(RoutineWait& wait);

private:
    explicit Routine(Coroutine coroutine = nullptr) : coroutine(coroutine) {}

    Coroutine coroutine;
};

struct Routine::promise_type {
    struct Pause : std::suspend_always {
        bool await_ready() const noexcept { return over; }

        bool over = false;
    };

    // Routines start and end all the time, so their frames are recycled.
    static void* operator new(size_t size) { return Recycler::TakeOrThrow(size); }
    static void operator delete(void* frame) { Recycler::Give(frame); }

    Routine get_return_object() { return Routine(Coroutine::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { fault = std::current_exception(); }

    Pause await_transform(RoutineWait next) {
        wait = next;
        return {};
    }
    Pause await_transform(RoutineHandle other) {
        wait = {RoutineWait::Kind::OtherRoutine, 0.0f, other};
        return {.over = !other.IsRunning()};
    }
    Pause await_transform(Routine routine) {
        inner = std::move(routine);
        return {};
    }

    RoutineWait wait;
    Routine inner;
    std::exception_ptr fault;
};

/// For routines of something that is no component. They end with their owner, or never when it is null.
namespace Routines {

RoutineHandle Start(Ref<const Tracked> owner, Routine routine);
void StopAll(const Tracked& owner);

}  // namespace Routines

}  // namespace qh
