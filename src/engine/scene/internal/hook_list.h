#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace qh {

/// The running components that override one of the hooks that come every frame, in the order of their enabling.
class HookList {
public:
    static HookList frame;
    static HookList lateFrame;
    static HookList physicsStep;

    static void Enlist(Component& component);
    static void Delist(Component& component);

    /// Removes a component that does not override this hook, and never takes it again.
    void Excuse(Component& component);

    void Run();

private:
    static constexpr int kUnlisted = -1;
    static constexpr int kExcused = -2;

    HookList(size_t index, void (Component::*hook)()) : index(index), hook(hook) {}

    void Add(Component& component);
    void Remove(Component& component);
    void CloseGaps();

    size_t index;  ///< into Component::hookSlots
    void (Component::*hook)();
    std::vector<Component*> members;  ///< null where one has left
    bool hasGaps = false;
};

}  // namespace qh
