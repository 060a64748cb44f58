#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class SpawnPoint : public Component {
public:
    struct TagRef {
        std::string Name;
    };

    /// Bodies spawned here stay hidden.
    bool IsAvatarHidden() const {
        Unbuilt();
        return false;
    }

    bool enableChatBubbles = false;  ///< name tags show who is talking
};

}  // namespace qh
