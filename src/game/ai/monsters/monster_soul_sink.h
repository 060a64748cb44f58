#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// Where a player carries the souls of the monsters it has slain.
class MonsterSoulSink : public Component {
public:
    int GetNumSouls() const {
        Unbuilt();
        return 0;
    }
};

}  // namespace qh
