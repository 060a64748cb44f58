#pragma once

#include <memory>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/method_key.h"

namespace qh {

/// A list of handlers, called in the order in which they subscribed. A subscription ends with its owner.
/// A handler added during a raise waits for the next one; a handler removed during a raise is not called.
template <class... Args>
class Event {
public:
    constexpr Event() = default;
    Event(Event&&) = default;
    Event& operator=(Event&&) = default;

    /// `handler` is a method of the owner or a lambda. Subscribing twice calls it twice.
    template <class Owner, class Handler>
    void Subscribe(Owner* owner, Handler handler) {
        MethodKey key;
        if constexpr (std::is_member_function_pointer_v<Handler>) key = MethodKey(handler);
        Add({owner, std::move(handler)}, key);
    }
    void Subscribe(void (*function)(Args...)) { Add(Callback<Args...>::Unowned(function), MethodKey(function)); }

    /// Ends the owner's latest subscription of this method.
    template <class Method>
    void Unsubscribe(const Tracked* owner, Method method) {
        RemoveLatest(owner, MethodKey(method));
    }
    void Unsubscribe(void (*function)(Args...)) { RemoveLatest(nullptr, MethodKey(function)); }

    /// Ends every subscription of the owner.
    void Unsubscribe(const Tracked* owner) {
        RemoveIf([owner](const Entry& entry) { return entry.callback.IsOwnedBy(owner); });
    }
    void Clear() {
        RemoveIf([](const Entry&) { return true; });
    }

    bool HasSubscribers() const {
        if (!list) return false;
        for (const auto& entry : list->entries) {
            if (entry->IsLive()) return true;
        }
        return false;
    }

    void Raise(Args... args) {  // NOLINT(performance-unnecessary-value-param): a handler may end what was raised
        if (!list) return;
        const std::shared_ptr<List> held = list;  // a handler may destroy the event
        ++held->raising;
        for (size_t i = 0, count = held->entries.size(); i < count; ++i) {
            if (const Entry& entry = *held->entries[i]; !entry.removed) entry.callback(args...);
        }
        --held->raising;
        held->Sweep();
    }

private:
    struct Entry {
        bool IsLive() const { return !removed && callback; }

        Callback<Args...> callback;
        MethodKey key;
        bool removed = false;
    };

    struct List {
        void Sweep() {
            if (raising == 0) std::erase_if(entries, [](const auto& entry) { return !entry->IsLive(); });
        }

        std::vector<std::unique_ptr<Entry>> entries;
        int raising = 0;
    };

    void Add(Callback<Args...> callback, MethodKey key) {
        if (!list) list = std::make_shared<List>();
        if (list->entries.size() == list->entries.capacity()) list->Sweep();
        list->entries.emplace_back(new Entry{std::move(callback), key});
    }

    template <class Predicate>
    void RemoveIf(Predicate matches) {
        if (!list) return;
        for (size_t i = list->entries.size(); i-- > 0;) {
            Entry& entry = *list->entries[i];
            entry.removed = entry.removed || matches(entry);
        }
        list->Sweep();
    }

    void RemoveLatest(const Tracked* owner, MethodKey key) {
        RemoveIf([&, found = false](const Entry& entry) mutable {
            if (found) return false;
            return found = entry.key == key && entry.callback.IsOwnedBy(owner);
        });
    }

    std::shared_ptr<List> list;
};

}  // namespace qh
