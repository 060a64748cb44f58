#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace qh {

/// Tells a system which of its components have moved in the world, been reparented or changed layer, so that what
/// stands still costs nothing. It must outlive the components that it watches.
class MoveWatch {
public:
    /// Reports changes from now on, until Remove or the component's end.
    void Add(Component& component);
    void Remove(Component& component);

    bool IsEmpty() const { return moved.empty(); }

    /// Calls `visit(Component&)` once for each that has changed since the last call.
    template <class Visit>
    void Drain(Visit visit) {
        for (size_t i = 0; i < moved.size(); ++i) {
            Component* component = moved[i].Get();
            if (component && Acknowledge(*component)) visit(*component);
        }
        moved.clear();
    }

private:
    friend class Object;

    bool Acknowledge(Component& component);

    std::vector<Ref<Component>> moved;
};

}  // namespace qh
