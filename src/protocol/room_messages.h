#pragma once

#include "protocol/clock.h"
#include "protocol/delivery.h"
#include "protocol/room_types.h"
#include "protocol/wire.h"

/// What the game and voice connections carry. A client sends Requests and the server sends Notices.
/// A `payload` means nothing to the server, which passes it on as it is.
namespace qh::protocol {

/// One load of a scene that members of a room share, numbered by the server.
using LevelId = uint32_t;
/// Holds the scene views that survive loads. Every member is always in it.
constexpr LevelId kPersistentLevel = 0;

/// Who sent something, and with which rights as the server saw them when it relayed it.
struct Origin {
    Actor actor = kRoom;
    bool master = false;
    bool owner = false;
    auto Fields() { return std::tie(actor, master, owner); }
};

enum class Audience : uint8_t { Others, Everyone, Master, Player };

struct Call {
    Audience audience = Audience::Others;
    Actor player = 0;
    bool buffered = false;
    ByteView payload;
    auto Fields() { return std::tie(audience, player, buffered, payload); }
};

struct Create {
    Actor owner = kRoom;
    std::vector<Ownership> views;  ///< of the object and its children, whose ids follow one another
    ByteView payload;
    auto Fields() { return std::tie(owner, views, payload); }
};

struct Destroy {};

struct Stream {
    uint32_t tick = 0;  ///< counts up at each sender, so that a value never replaces a newer one
    ByteView payload;
    auto Fields() { return std::tie(tick, payload); }
};

struct TakeOver {
    Actor from = kRoom;  ///< the owner that the taker knows of; if another has come since, the taker has lost
    auto Fields() { return std::tie(from); }
};

struct OwnerChanged {
    Actor owner = kRoom;
    auto Fields() { return std::tie(owner); }
};

struct RemoveViewCalls {};

/// Concerns a view of the level that the sender is in, or a persistent one.
struct ViewRequest {
    int32_t view = 0;
    bool persistent = false;
    std::variant<Call, Create, Destroy, Stream, TakeOver, RemoveViewCalls> action;
    auto Fields() { return std::tie(view, persistent, action); }
};

struct ViewNotice {
    LevelId level = kPersistentLevel;
    int32_t view = 0;
    Origin from;
    std::variant<Call, Create, Destroy, Stream, OwnerChanged> action;
    auto Fields() { return std::tie(level, view, from, action); }
};

struct Ping {
    Millis sentAt = 0;
    auto Fields() { return std::tie(sentAt); }
};

struct Pong {
    Millis sentAt = 0;
    Millis roomAge = 0;
    Census census;
    auto Fields() { return std::tie(sentAt, roomAge, census); }
};

struct PlayerRecord {
    Actor actor = 0;
    std::string nickname;
    Properties properties;
    auto Fields() { return std::tie(actor, nickname, properties); }
};

enum class JoinMode : uint8_t { Join, Create, JoinOrCreate, Random };

struct JoinRoom {
    JoinMode mode = JoinMode::Join;
    std::string version;  ///< clients of different versions never see each other's rooms
    std::string name;     ///< the server names a room that is created without one
    RoomOptions options;  ///< of a new room; for a random join, the capacity and the properties wanted
    PlayerRecord player;
    std::string scene;
    auto Fields() { return std::tie(mode, version, name, options, player, scene); }
};

struct Joined {
    std::string name;
    RoomOptions options;
    bool created = false;
    Actor you = 0;
    Actor master = 0;
    LevelId level = 0;
    Millis roomAge = 0;
    std::vector<PlayerRecord> players;
    auto Fields() { return std::tie(name, options, created, you, master, level, roomAge, players); }
};

struct JoinFailed {
    JoinError error = JoinError::Refused;
    std::string message;
    auto Fields() { return std::tie(error, message); }
};

struct LeaveRoom {};
struct Left {};

struct FindFriends {
    std::string version;
    std::vector<std::string> userIds;
    auto Fields() { return std::tie(version, userIds); }
};

struct FriendsFound {
    std::vector<FriendInfo> friends;
    auto Fields() { return std::tie(friends); }
};

struct PlayerEntered {
    PlayerRecord player;
    auto Fields() { return std::tie(player); }
};

struct PlayerLeft {
    Actor actor = 0;
    Actor master = 0;  ///< from now on
    auto Fields() { return std::tie(actor, master); }
};

/// Both ways. From a client, it must name that client.
struct SetPlayer {
    Actor actor = 0;
    std::optional<std::string> nickname;
    Properties changes;
    auto Fields() { return std::tie(actor, nickname, changes); }
};

/// Both ways.
struct SetRoom {
    std::optional<bool> open;
    std::optional<bool> visible;
    Properties changes;

    void ApplyTo(RoomOptions& options) const {
        options.open = open.value_or(options.open);
        options.visible = visible.value_or(options.visible);
        Merge(options.properties, changes);
    }
    auto Fields() { return std::tie(open, visible, changes); }
};

/// Both ways: the master hands off, and the server announces it.
struct SetMaster {
    Actor actor = 0;
    auto Fields() { return std::tie(actor); }
};

/// Follows the notice that takes a right from a client, which sends it straight back. The right lasts until then.
struct Acknowledge {
    uint32_t change = 0;
    auto Fields() { return std::tie(change); }
};

struct RemovePlayerCalls {
    Actor actor = 0;
    auto Fields() { return std::tie(actor); }
};

struct RaiseEvent {
    uint8_t code = 0;
    bool echo = false;  ///< to the sender too
    ByteView payload;
    auto Fields() { return std::tie(code, echo, payload); }
};

struct EventRaised {
    Origin from;
    uint8_t code = 0;
    ByteView payload;
    auto Fields() { return std::tie(from, code, payload); }
};

/// What the client sends after this belongs to the scene that it has just loaded.
struct EnterLevel {
    std::string scene;
    auto Fields() { return std::tie(scene); }
};

/// From the master, before it sends the room to its next level: whoever enters this scene from now on meets in a new
/// load of it, not in one that the room is leaving.
struct MoveOn {
    std::string scene;
    auto Fields() { return std::tie(scene); }
};

struct LevelEntered {
    LevelId level = 0;
    auto Fields() { return std::tie(level); }
};

/// This client will never reach that level, or will hear it again from the start: it can drop what it holds of it.
struct LevelClosed {
    LevelId level = 0;
    auto Fields() { return std::tie(level); }
};

/// What only a member of a room may send.
using RoomRequest = std::variant<ViewRequest, RaiseEvent, SetPlayer, SetRoom, SetMaster, Acknowledge, RemovePlayerCalls,
                                 EnterLevel, MoveOn>;

// Structs in place of aliases, so that headers can declare them without including this one.
struct Request : std::variant<RoomRequest, Ping, JoinRoom, LeaveRoom, FindFriends> {
    using variant::variant;
};

struct Notice : std::variant<ViewNotice, EventRaised, Pong, Joined, JoinFailed, Left, FriendsFound, PlayerEntered,
                             PlayerLeft, SetPlayer, SetRoom, SetMaster, Acknowledge, LevelEntered, LevelClosed> {
    using variant::variant;
};

}  // namespace qh::protocol
