#pragma once

#include <functional>
#include <map>
#include <set>

#include "protocol/room_messages.h"

namespace qh::server {

/// What a late joiner must be told of one level load: its creations, owners, destroyed views and buffered calls.
class Level {
public:
    struct View {
        protocol::Actor owner = protocol::kRoom;
        protocol::Ownership ownership = protocol::Ownership::TakeOver;  ///< of a scene view, only the clients know
        int32_t root = 0;  ///< the first view of its creation; 0 for a scene view
        bool destroyed = false;
    };

    Level(protocol::LevelId id, std::string scene) : id(id), scene(std::move(scene)) {}

    /// Scene views always exist; a created one, from its creation until the whole object is destroyed.
    std::optional<View> Find(int32_t view) const;

    /// Whether the player may have this much more stored here.
    bool HasSpace(protocol::Actor actor, size_t bytes) const;

    /// False if one of the ids is in use.
    bool AddCreation(protocol::Actor creator, int32_t root, const protocol::Create& create);
    void SetOwner(int32_t view, protocol::Actor owner);
    void Destroy(int32_t view);
    void AddCall(protocol::Actor sender, int32_t view, Bytes notice);
    void RemoveCallsTo(int32_t view);
    void RemoveCallsFrom(protocol::Actor sender);

    /// Destroys the objects of a player who goes, and hands back what they had taken over. Returns what to announce.
    std::vector<protocol::ViewNotice> Release(protocol::Actor actor);
    /// Rebuilds the level for a newcomer, one encoded Notice at a time.
    void Replay(const std::function<void(protocol::ByteView)>& send) const;

    const protocol::LevelId id;
    const std::string scene;
    std::set<protocol::Actor> departed;  ///< members who were here and have moved on
    bool superseded = false;             ///< the master has sent the room on to a new load of the scene

private:
    struct Creation {
        int32_t root;
        protocol::Actor creator;
        bool roomOwned;
        std::vector<protocol::Ownership> views;
        Bytes payload;
    };
    struct BufferedCall {
        protocol::Actor sender;
        int32_t view;
        Bytes notice;
    };

    std::vector<Creation>::iterator FindCreation(int32_t root);
    void RemoveCalls(const std::function<bool(const BufferedCall&)>& matches);
    void Charge(protocol::Actor actor, size_t bytes);
    void Refund(protocol::Actor actor, size_t bytes);

    std::map<int32_t, View> views;  ///< all created views, and the scene views that were taken over or destroyed
    std::vector<Creation> creations;
    std::vector<BufferedCall> calls;
    std::map<protocol::Actor, size_t> storedBy;
    size_t stored = 0;
};

}  // namespace qh::server
