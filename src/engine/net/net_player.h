#pragma once

#include "engine/base/ref.h"
#include "protocol/room_types.h"

namespace qh {

using protocol::FriendInfo;
using protocol::Properties;
using protocol::RoomOptions;

/// The property, if there is one and it is a T.
template <class T>
std::optional<T> FindProperty(const Properties& properties, std::string_view name) {
    const auto found = properties.find(name);
    return found == properties.end() ? std::nullopt : FromValue<T>(found->second);
}

/// "{level=saloon, round=2}"
std::string ToString(const Properties& properties);

/// A member of a room. One who has left can still be read, until this client leaves too; the local one never goes.
class NetPlayer : public Tracked {
public:
    /// From 1 in the order of arrival; -1 for the local player outside a room.
    int ActorNumber() const { return actor; }
    const std::string& Nickname() const { return nickname; }
    const Properties& GetProperties() const { return properties; }
    template <class T>
    std::optional<T> Property(std::string_view name) const {
        return FindProperty<T>(properties, name);
    }
    bool IsLocal() const { return local; }
    bool IsMaster() const { return master; }

    std::string ToString() const;

private:
    friend class RoomClient;

    int actor = -1;
    std::string nickname;
    Properties properties;
    bool local = false;
    bool master = false;
};

struct NetRoom : RoomOptions {
    std::string ToString() const;

    std::string name;
};

/// Who sent a call or an event, and with which rights as the server saw them when it relayed it.
struct CallInfo {
    Ref<NetPlayer> sender;
    bool wasMaster = false;
    bool wasOwner = false;  ///< of the view that was called
};

}  // namespace qh
