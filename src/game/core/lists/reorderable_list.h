#pragma once

#include <vector>

#include "engine/scene/object.h"

namespace qh {

/// A list that content fills and orders, and whose length the game leaves alone. A bad index is a fault.
template <class T>
struct ReorderableList {
    static ReorderableList Read(const Reader& reader) { return {reader.As<std::vector<T>>()}; }
    void CopyFrom(const ReorderableList& other, Remap& remap) { Codec<std::vector<T>>::Copy(list, other.list, remap); }

    int Length() const { return static_cast<int>(list.size()); }
    T& operator[](int index) { return At(list, index); }
    const T& operator[](int index) const { return At(list, index); }
    T& First() { return At(list, 0); }
    T& Last() { return At(list, Length() - 1); }

    auto begin() { return list.begin(); }
    auto end() { return list.end(); }
    auto begin() const { return list.begin(); }
    auto end() const { return list.end(); }

    std::vector<T> list;
};

using PrefabList = ReorderableList<Ref<Object>>;

}  // namespace qh
