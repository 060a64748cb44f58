#pragma once

#include <algorithm>
#include <vector>

#include "engine/scene/component.h"

namespace qh {

/// The components of one type that the frame steps. One leaves the list by being disabled or destroyed.
template <class T>
class StepList {
public:
    static void Add(T& component) {
        if (std::ranges::count(members, Ref<T>(component)) == 0) members.push_back(component);
    }

    static void StepAll() {
        std::erase_if(members, IsIdle);
        // An event's handler may add to the list.
        for (size_t i = 0; i < members.size(); ++i) {
            const Ref<T> member = members[i];
            if (!IsIdle(member)) Guarded(member, [&] { member->Step(Time::Delta()); });
        }
    }

private:
    static bool IsIdle(Ref<T> member) { return !member || !member->IsActiveAndEnabled(); }

    static inline std::vector<Ref<T>> members;
};

}  // namespace qh
