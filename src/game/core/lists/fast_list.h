#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "engine/base/math/random.h"
#include "engine/scene/types/codec.h"

namespace qh {

/// The game's growable list. Emptying it keeps its storage, an index is bounded only by that storage, and a
/// range-for reads the count afresh at each step, so the loop's body may add and remove.
template <class T>
class FastList {
public:
    template <class List>
    struct Iterator {
        auto& operator*() const { return list->array[index]; }
        void operator++() { ++index; }
        bool operator==(std::default_sentinel_t) const { return index >= list->size; }

        List* list;
        int index = 0;
    };

    FastList() = default;
    explicit FastList(int capacity) : array(std::max(capacity, 0)) {}
    FastList(std::initializer_list<T> items) { AddRange(items); }
    explicit FastList(std::span<const T> items) { AddRange(items); }
    FastList(const FastList&) = default;
    FastList& operator=(const FastList&) = default;
    FastList(FastList&& other) noexcept { *this = std::move(other); }
    FastList& operator=(FastList&& other) noexcept {
        array = std::exchange(other.array, {});
        size = std::exchange(other.size, 0);
        return *this;
    }

    int Count() const { return size; }
    int Capacity() const { return static_cast<int>(array.size()); }
    bool IsEmpty() const { return size == 0; }
    T& operator[](int index) { return At(array, index); }
    const T& operator[](int index) const { return At(array, index); }
    /// T's default when the list is empty.
    T First() const { return size > 0 ? array[0] : T{}; }
    T Last() const { return size > 0 ? array[size - 1] : T{}; }

    Iterator<FastList> begin() { return {this}; }
    Iterator<const FastList> begin() const { return {this}; }
    std::default_sentinel_t end() const { return {}; }
    /// The items, valid until the list next grows.
    std::span<T> Items() { return std::span(array).first(size); }
    std::span<const T> Items() const { return std::span(array).first(size); }

    /// Gives the new item's index. The item comes by value, so it may be one of this list's own.
    int Add(T item) {
        MakeRoom();
        array[size] = std::move(item);
        return size++;
    }
    void AddUnique(T item) {
        MakeRoom();
        if (!Contains(item)) Add(std::move(item));
    }
    template <class Range>
    void AddRange(const Range& items) {
        for (const auto& item : items) Add(item);
    }
    /// An index past the end appends.
    void Insert(int index, T item) {
        if (index < 0) ThrowFault("cannot insert at index {}", index);
        const int last = Add(std::move(item));
        if (index < last) std::rotate(array.begin() + index, array.begin() + last, array.begin() + size);
    }

    bool Remove(const T& item) { return RemoveFound(IndexOfAny(item), &FastList::RemoveAt); }
    /// Moves the last item into the freed slot.
    bool RemoveFast(const T& item) { return RemoveFound(IndexOfAny(item), &FastList::RemoveAtFast); }
    void RemoveAt(int index) {
        if (index < 0 || index >= size) return;
        std::move(array.begin() + index + 1, array.begin() + size, array.begin() + index);
        RemoveLast();
    }
    void RemoveAtFast(int index) {
        if (index < 0 || index >= size) return;
        if (index != size - 1) array[index] = std::move(array[size - 1]);
        RemoveLast();
    }
    void RemoveLast() {
        if (size > 0) array[--size] = T{};
    }
    T Pop() { return size > 0 ? std::exchange(array[--size], T{}) : T{}; }
    void RemoveNulls() { TrimSize(static_cast<int>(std::ranges::remove_if(Items(), IsNull).size())); }
    /// Removes the last `count` items; nothing when there are fewer.
    void TrimSize(int count) {
        if (count > size) return;
        for (int i = 0; i < count; ++i) RemoveLast();
    }
    void Clear() { size = 0; }
    void Release() { *this = FastList(); }

    /// A null reference is never found.
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }
    int IndexOf(const T& item) const { return IsNull(item) ? -1 : IndexOfAny(item); }
    template <class Predicate>
    int FindIndex(Predicate match) const {
        for (int i = 0; i < size; ++i) {
            if (match(array[i])) return i;
        }
        return -1;
    }
    template <class Predicate>
    T Find(Predicate match) const {
        const int index = FindIndex(match);
        return index >= 0 ? array[index] : T{};
    }
    template <class Predicate>
    void FindAll(FastList& outList, Predicate match) const {
        for (int i = 0, count = size; i < count; ++i) {
            if (match(array[i])) outList.Add(array[i]);
        }
    }

    /// Both sorts are stable; `compare` is positive when its left belongs after its right, and may be approximate.
    /// Each pass starts just before the first pair that the last pass found out of order: everything before that
    /// was in order and stayed untouched, so what moved down meets its neighbour at the next pass's first step.
    template <class CompareFunc>
    void Sort(const CompareFunc& compare) {
        const int last = size - 1;
        int start = 0;
        for (bool changed = true; changed;) {
            changed = false;
            for (int i = start; i < last; ++i) {
                if (compare(array[i], array[i + 1]) > 0) {
                    std::swap(array[i], array[i + 1]);
                    changed = true;
                } else if (!changed) {
                    start = std::max(i - 1, 0);
                }
            }
        }
    }
    template <class CompareFunc>
    void InsertionSort(CompareFunc compare) {
        for (int i = 1; i < size; ++i) {
            for (int j = i; j > 0 && compare(array[j - 1], array[j]) > 0; --j) std::swap(array[j - 1], array[j]);
        }
    }
    void Shuffle() {
        for (int i = size - 1; i > 0; --i) std::swap(array[i], array[Random::Range(0, i + 1)]);
    }

    /// Trims the storage to the items and hands it out.
    std::span<T> ToArray() {
        array.resize(size);
        return array;
    }

    /// Others read these two; only the list writes them.
    std::vector<T> array;
    int size = 0;

private:
    static constexpr int kFirstCapacity = 32;

    static bool IsNull(const T& item) {
        if constexpr (requires { *item, item == nullptr; }) return item == nullptr;
        return false;
    }
    int IndexOfAny(const T& item) const {
        return FindIndex([&](const T& other) { return item == other; });
    }
    bool RemoveFound(int index, void (FastList::*remove)(int)) {
        (this->*remove)(index);
        return index >= 0;
    }
    void MakeRoom() {
        if (size == Capacity()) array.resize(std::max(2 * size, kFirstCapacity));
    }
};

template <class T>
struct Codec<FastList<T>> {
    static void Read(const Reader& reader, FastList<T>& list) {
        list.Release();
        for (const Reader& item : reader.Items()) list.Add(item.As<T>());
    }
    static void Copy(FastList<T>& to, const FastList<T>& from, Remap& remap) {
        Codec<std::vector<T>>::Copy(to.array, from.array, remap);
        to.size = from.size;
    }
    static std::string Name() { return Codec<std::vector<T>>::Name(); }
};

}  // namespace qh
