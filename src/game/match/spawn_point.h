#pragma once

#include "engine/scene/component.h"

namespace qh {

class SpawnPoint : public Component {
public:
    struct TagRef {
        std::string Name;
    };

    bool enableChatBubbles = false;  ///< name tags show who is talking
};

}  // namespace qh
