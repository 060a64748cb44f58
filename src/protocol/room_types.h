#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/value.h"

namespace qh::protocol {

/// A player's number in a room: from 1, in the order of arrival, and never used again there.
using Actor = int32_t;
/// In place of an owner: the view is the room's, and whoever is master runs it.
constexpr Actor kRoom = 0;

/// Views of a scene have the ids below this. Each player numbers their own from `actor * kViewsPerActor` up.
constexpr int32_t kViewsPerActor = 1 << 16;
constexpr Actor ViewCreator(int32_t view) {
    return view / kViewsPerActor;
}

using Properties = std::map<std::string, Value, std::less<>>;

/// Writes each change over the property of that name; a null value removes it.
inline void Merge(Properties& properties, const Properties& changes) {
    for (const auto& [name, value] : changes) {
        if (value.IsNull()) {
            properties.erase(name);
        } else {
            properties[name] = value;
        }
    }
}

struct RoomOptions {
    int maxPlayers = 0;   ///< 0 is as many as the server allows
    bool visible = true;  ///< to a random join
    bool open = true;
    Properties properties;
    std::vector<std::string> lobbyProperties;  ///< the names that a random join may filter on
    auto Fields() { return std::tie(maxPlayers, visible, open, properties, lobbyProperties); }
};

/// The return codes of a failed join or creation.
enum class JoinError : int16_t { Refused = 1, NoSuchRoom, RoomExists, RoomFull, RoomClosed, NoMatch };

struct FriendInfo {
    bool IsInRoom() const { return !room.empty(); }

    std::string userId;
    bool online = false;
    std::string room;
    Properties properties;  ///< those a random join may filter on, of a room that one may come to; else none
    auto Fields() { return std::tie(userId, online, room, properties); }
};

/// Counts over the whole service.
struct Census {
    int PlayersOutsideRooms() const { return players - playersInRooms; }

    uint16_t players = 0;
    uint16_t playersInRooms = 0;
    uint16_t rooms = 0;
    auto Fields() { return std::tie(players, playersInRooms, rooms); }
};

/// Whether a view may change hands.
enum class Ownership : uint8_t { Fixed, TakeOver };

}  // namespace qh::protocol
