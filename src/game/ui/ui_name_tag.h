#pragma once

#include "engine/scene/component.h"

namespace qh {

class UINameTag : public Component {
public:
    /// Hides every tag.
    static inline bool disableNameTags = false;
};

}  // namespace qh
