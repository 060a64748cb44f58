#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"
#include "game/core/game_types.h"

namespace qh {

class AvatarBase;

class UINameTag : public Component {
public:
    /// Shows the avatar's name, hidden at first; the local player's own tag switches itself off.
    void Init(Ref<Object> /*headTarget*/, Ref<AvatarBase> /*avatar*/) { Unbuilt(); }
    /// Colours the text for the team.
    void SetTeam(Team /*team*/) { Unbuilt(); }

    /// Hides every tag.
    static inline bool disableNameTags = false;
};

}  // namespace qh
