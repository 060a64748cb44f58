#pragma once

#include "protocol/room_messages.h"

namespace qh {

/// Knows which of the room's levels this client is in, and holds back what belongs to another until it gets there.
class LevelGate {
public:
    explicit LevelGate(protocol::LevelId joined = protocol::kPersistentLevel) : level(joined) {}

    /// This client has loaded a scene, and the server has yet to say which level that is.
    void BeginLoad() { ++unansweredLoads; }
    /// The server's answer. Gives the encoded ViewNotices that have waited for this level, oldest first.
    std::vector<Bytes> Enter(protocol::LevelId entered);
    void Close(protocol::LevelId closed);

    bool Passes(const protocol::ViewNotice& notice) const;
    void Hold(const protocol::ViewNotice& notice);

private:
    struct Held {
        protocol::LevelId level;
        int32_t view;
        size_t viewsCreated;
        Bytes notice;
    };

    bool CancelCreation(const protocol::ViewNotice& destruction);
    void Drop(auto matches);

    protocol::LevelId level;
    int unansweredLoads = 0;
    std::vector<Held> held;
    size_t heldBytes = 0;
};

}  // namespace qh
