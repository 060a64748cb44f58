#pragma once

#include <iterator>
#include <vector>

namespace qh {

/// Walks a list of pointers by index, so that the loop's body may change the list.
template <class T, class List = std::vector<T*>>
class LiveRange {
public:
    struct Iterator {
        T& operator*() const { return *(*items)[index]; }
        void operator++() { ++index; }
        bool operator==(std::default_sentinel_t) const { return index >= items->size(); }

        const List* items;
        size_t index;
    };

    explicit LiveRange(const List& items) : items(&items) {}

    Iterator begin() const { return {items, 0}; }
    std::default_sentinel_t end() const { return {}; }
    size_t size() const { return items->size(); }

private:
    const List* items;
};

template <class T>
LiveRange(const std::vector<T*>&) -> LiveRange<T>;

}  // namespace qh
