#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/base/system/fault.h"

namespace qh {

namespace detail {
extern constinit uint32_t* generations;
[[noreturn]] void ThrowNullRef(const std::type_info& pointerType);
}  // namespace detail

/// The identity of one Tracked thing. No other thing ever gets the same.
struct Identity {
    bool IsAlive() const { return detail::generations[slot] == generation; }
    uint64_t Bits() const { return uint64_t{generation} << 32 | slot; }
    auto operator<=>(const Identity&) const = default;

    uint32_t slot = 0;
    uint32_t generation = 0;
};

/// Something that a Ref can point to, and that can own callbacks, routines and tweens. Main thread only.
class Tracked {
public:
    Tracked();
    Tracked(const Tracked&) : Tracked() {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked();

    Identity Id() const { return id; }

    /// How many tracked things there are now: objects, components and all else that a Ref can point to. A count
    /// that climbs from one round or level to the next is a leak.
    static size_t LiveCount();

    /// How a log line names this thing.
    virtual std::string DebugName() const;

protected:
    /// Turns every Ref to this null, ahead of its deletion.
    void Retire();

private:
    Identity id;
};

/// A weak, checked pointer: it tests null once its target is destroyed, and following it then is a fault.
/// T may be incomplete, or an interface that the target implements beside Tracked.
template <class T>
class Ref {
    static void Accepts(T*);

public:
    constexpr Ref() = default;
    constexpr Ref(std::nullptr_t) {}

    template <class U, class = decltype(Accepts(std::declval<U*>()))>
    Ref(U* target) : target(target), id(IdOf(target)) {}

    template <class U, class = decltype(Accepts(std::declval<U*>()))>
    Ref(U& target) : Ref(&target) {}

    template <class U, class = decltype(Accepts(std::declval<U*>()))>
    Ref(const Ref<U>& other) : target(other.Get()), id(other.Id()) {}

    /// The target or null. The pointer stays usable until the end of the frame.
    T* Get() const { return id.IsAlive() ? target : nullptr; }

    T* operator->() const {
        if (!id.IsAlive()) [[unlikely]] {
            detail::ThrowNullRef(typeid(Ref));
        }
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return id.IsAlive(); }

    /// The target seen as a U; null when it is none.
    template <class U>
    Ref<U> As() const {
        return dynamic_cast<U*>(Get());
    }

    Identity Id() const { return id; }

    /// Refs compare by identity, so one stays a valid map key after its target has gone.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return id == other.Id();
    }
    template <class U>
    bool operator==(U* other) const {
        return other ? id == IdOf(other) : !id.IsAlive();
    }
    bool operator==(std::nullptr_t) const { return !id.IsAlive(); }
    bool operator<(const Ref& other) const { return id < other.id; }

private:
    template <class U>
    static Identity IdOf(U* thing) {
        const auto* tracked = dynamic_cast<const Tracked*>(thing);
        return tracked ? tracked->Id() : Identity{};
    }

    T* target = nullptr;
    Identity id;
};

/// Runs `body`. A fault in it is reported against `where`, which may be null, and gives false.
template <class Body>
bool Guarded(Ref<const Tracked> where, Body&& body) {
    try {
        body();
        return true;
    } catch (const std::exception& fault) {
        ReportFault(where ? where->DebugName() : "", fault.what());
        return false;
    }
}

}  // namespace qh

template <class T>
struct std::hash<qh::Ref<T>> {
    size_t operator()(const qh::Ref<T>& ref) const noexcept { return ref.Id().Bits(); }
};
