#pragma once

#include "engine/scene/component.h"

namespace qh {

/// A marker on a character's skeleton that says where to aim at it.
class AimingTransform : public Component {
public:
    enum class Location { Any = -1, Chest = 0, Head = 1 };

    static void Describe(Type<AimingTransform>& type) { QH_FIELDS(type, location); }

    /// The first marker under `parent` (inactive ones too, in hierarchy order) at `loc`, or the very first for Any.
    static Ref<Object> FindLocation(const Object& parent, Location loc) {
        for (const Ref<AimingTransform>& marker : parent.GetComponentsInChildren<AimingTransform>(Inactive::Include)) {
            if (loc == Location::Any || marker->location == loc) return &marker->GetObject();
        }
        return nullptr;
    }

    Location location = Location::Chest;
};

}  // namespace qh
