#pragma once

#include "engine/scene/component.h"

namespace qh {

class SpawnPoint : public Component {
public:
    struct TagRef {
        std::string Name;
    };
};

}  // namespace qh
