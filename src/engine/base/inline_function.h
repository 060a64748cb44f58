#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace qh {

template <class Signature, size_t N = 96>
class InlineFunction;

/// A function that keeps what it calls inside itself, in N bytes, so that making, moving and calling one never asks
/// for memory; one that is too large does not compile. It can be moved, not copied. Calling an empty one is a fault
/// of the caller's, so test it first.
template <class R, class... Args, size_t N>
class InlineFunction<R(Args...), N> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}

    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, InlineFunction> &&
                 std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
    InlineFunction(F&& function) {
        using Stored = std::decay_t<F>;
        static_assert(sizeof(Stored) <= N, "the function is larger than the room kept for it");
        static_assert(alignof(Stored) <= alignof(std::max_align_t));
        static_assert(std::is_nothrow_move_constructible_v<Stored>);
        new (storage) Stored(std::forward<F>(function));
        invoke = [](void* stored, Args... args) -> R {
            return (*static_cast<Stored*>(stored))(std::forward<Args>(args)...);
        };
        relocate = [](void* from, void* to) {
            if (to) new (to) Stored(std::move(*static_cast<Stored*>(from)));
            static_cast<Stored*>(from)->~Stored();
        };
    }

    InlineFunction(InlineFunction&& other) noexcept { Take(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            Take(other);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~InlineFunction() { Reset(); }

    explicit operator bool() const { return invoke != nullptr; }

    R operator()(Args... args) { return invoke(storage, std::forward<Args>(args)...); }

private:
    void Reset() {
        if (relocate) relocate(storage, nullptr);
        invoke = nullptr;
        relocate = nullptr;
    }
    void Take(InlineFunction& other) {
        if (!other.invoke) return;
        other.relocate(other.storage, storage);
        invoke = std::exchange(other.invoke, nullptr);
        relocate = std::exchange(other.relocate, nullptr);
    }

    alignas(std::max_align_t) std::byte storage[N];
    R (*invoke)(void*, Args...) = nullptr;
    void (*relocate)(void* from, void* to) = nullptr;  ///< moves into `to` unless it is null, then destroys
};

}  // namespace qh
