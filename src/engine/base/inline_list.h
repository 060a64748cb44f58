#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/base/recycler.h"

namespace qh {

/// A list of plain records that holds its first N in itself, and more in recycled memory: most lists of this kind
/// stay short, so filling and emptying them asks the system for nothing. Emptying it keeps its storage. It reads like
/// a std::vector, and its items move when it grows.
template <class T, size_t N>
class InlineList {
    static_assert(std::is_trivially_copyable_v<T> && N > 0);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    InlineList() = default;
    InlineList(const InlineList&) = delete;
    InlineList& operator=(const InlineList&) = delete;
    InlineList(InlineList&& other) noexcept { *this = std::move(other); }
    InlineList& operator=(InlineList&& other) noexcept {
        if (this == &other) return *this;
        Release();
        if (other.IsInline()) {
            std::memcpy(static_cast<void*>(local), other.local, other.count * sizeof(T));
            items = local;
        } else {
            items = std::exchange(other.items, other.local);
        }
        count = std::exchange(other.count, 0);
        room = std::exchange(other.room, N);
        return *this;
    }
    ~InlineList() { Release(); }

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    size_t capacity() const { return room; }
    T* data() { return items; }
    const T* data() const { return items; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
    T& operator[](size_t index) { return items[index]; }
    const T& operator[](size_t index) const { return items[index]; }
    T& back() { return items[count - 1]; }
    const T& back() const { return items[count - 1]; }

    /// The item comes by value, so it may be one of this list's own.
    void push_back(T item) {
        if (count == room) Grow(room * 2);
        items[count++] = item;
    }
    T* erase(const T* at) { return erase(at, at + 1); }
    T* erase(const T* first, const T* last) {
        T* const from = items + (first - items);
        std::copy(last, static_cast<const T*>(end()), from);
        count -= size_t(last - first);
        return from;
    }
    void clear() { count = 0; }
    void reserve(size_t wanted) {
        if (wanted > room) Grow(wanted);
    }

private:
    bool IsInline() const { return items == local; }

    void Grow(size_t wanted) {
        T* const grown = static_cast<T*>(Recycler::TakeOrThrow(wanted * sizeof(T)));
        std::memcpy(static_cast<void*>(grown), items, count * sizeof(T));
        Release();
        items = grown;
        room = wanted;
    }
    void Release() {
        if (!IsInline()) Recycler::Give(items);
        items = local;
        room = N;
    }

    T* items = local;
    size_t count = 0;
    size_t room = N;
    T local[N];
};

/// Removes the items that `remove(item)` picks; gives how many.
template <class T, size_t N, class Predicate>
size_t erase_if(InlineList<T, N>& list, Predicate remove) {
    T* const kept = std::remove_if(list.begin(), list.end(), remove);
    const auto removed = size_t(list.end() - kept);
    list.erase(kept, list.end());
    return removed;
}

}  // namespace qh
