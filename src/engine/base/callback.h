#pragma once

#include <functional>
#include <utility>

#include "engine/base/ref.h"

namespace qh {

/// A function that dies with its owner: `{this, &Door::OnOpened}` or `{this, [this](bool ok) { ... }}`.
/// Calling an empty or dead one does nothing, and a fault inside it stays there.
template <class... Args>
class Callback {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}

    template <class Owner, class Function>
    Callback(Owner* owner, Function function)
        : self(const_cast<void*>(static_cast<const void*>(owner))), owner(owner), owned(true) {
        // The owner travels beside the body, so that a method alone fits in the function's own storage and a
        // callback made every frame costs no memory.
        if constexpr (std::is_member_function_pointer_v<Function>) {
            body = [function](void* self, Args... args) {
                (static_cast<Owner*>(self)->*function)(std::forward<Args>(args)...);
            };
        } else {
            body = [function = std::move(function)](void*, Args... args) { function(std::forward<Args>(args)...); };
        }
    }

    /// For static code, which has no owner and never goes away.
    static Callback Unowned(std::function<void(Args...)> function) {
        Callback callback;
        callback.body = [function = std::move(function)](void*, Args... args) {
            function(std::forward<Args>(args)...);
        };
        return callback;
    }

    explicit operator bool() const { return body && (!owned || owner); }
    bool IsOwnedBy(const Tracked* other) const { return other ? owner == other : !owned; }

    void operator()(Args... args) const {
        if (*this) Guarded(owner, [&] { body(self, std::forward<Args>(args)...); });
    }

    /// Empties this slot and then calls what it held, which may therefore fill it again.
    void CallOnce(Args... args) { std::exchange(*this, nullptr)(std::forward<Args>(args)...); }

private:
    std::function<void(void*, Args...)> body;
    void* self = nullptr;
    Ref<const Tracked> owner;
    bool owned = false;
};

}  // namespace qh
