#pragma once

#include "engine/scene/component.h"

namespace qh {

class AvatarBase;

class UIClientState : public Component {
public:
    /// For FastList::Sort: the local player, the others by name whatever its case, and then empty entries.
    static int SortPlayersByLocalPlayerAlwaysFirst(Ref<AvatarBase> a, Ref<AvatarBase> b);
};

}  // namespace qh
