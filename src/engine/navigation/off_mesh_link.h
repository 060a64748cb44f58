#pragma once

#include "engine/scene/component.h"

namespace qh {

/// A way between two places that no ground joins, such as a drop from a roof. It is open while it is enabled.
class OffMeshLink : public Component {
public:
    static void Describe(Type<OffMeshLink>& type) { QH_FIELDS(type, end, bidirectional, costOverride); }

    Vec3 end;  ///< In this object's space. The link starts at the object, and both ends are fixed by the bake.
    bool bidirectional = true;
    float costOverride = -1.0f;  ///< For each metre, where ground costs 1; negative for the same as ground.
};

/// A link as one agent crosses it.
struct OffMeshLinkData {
    Ref<OffMeshLink> link;
    Vec3 start;
    Vec3 end;
};

}  // namespace qh
