#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/base/ref.h"

namespace qh {

class Object;

/// At most one deadline for each object. Unlike a routine for each, it allocates nothing once it has grown.
class Deadlines {
public:
    void Set(Ref<Object> object, double due) {
        Cancel(object);
        entries.push_back({object, due});
    }
    /// Room for so many at once, so that the first busy moment allocates nothing either.
    void Reserve(size_t count) { entries.reserve(count); }
    void Cancel(Ref<Object> object) {
        std::erase_if(entries, [&](const Entry& entry) { return entry.object == object; });
    }

    /// Takes out one that is due. Its object may have been destroyed since.
    std::optional<Ref<Object>> TakeDue(double now) {
        const auto entry = std::ranges::find_if(entries, [now](const Entry& each) { return each.due <= now; });
        if (entry == entries.end()) return std::nullopt;
        const Ref<Object> object = entry->object;
        entries.erase(entry);
        return object;
    }

private:
    struct Entry {
        Ref<Object> object;
        double due = 0.0;
    };

    std::vector<Entry> entries;
};

}  // namespace qh
