#pragma once

#include <deque>
#include <list>

#include "server/client.h"
#include "server/relay/level.h"

namespace qh::server {

/// Why this client may not appear as this player, if there is a reason.
std::optional<std::string_view> ObjectToPlayer(const protocol::PlayerRecord& player, const Client& client);

/// Relays between its members and decides who may do what. It knows no rule of the game.
class Room {
public:
    Room(std::string version, std::string name, protocol::RoomOptions options);

    const std::string& Version() const { return version; }
    const std::string& Name() const { return name; }
    protocol::Millis Age() const { return protocol::Clock::Now() - openedAt; }
    bool IsOpen() const { return options.open; }
    bool IsFull() const;
    bool IsEmpty() const { return members.empty(); }
    /// Whether a random join that wants this capacity and these properties may come here.
    bool Suits(const protocol::RoomOptions& wanted) const;
    /// What a random join may filter on, while one may come; nothing of a hidden or closed room.
    protocol::Properties LobbyProperties() const;

    protocol::Actor Admit(Client& client, protocol::PlayerRecord player, const std::string& scene);
    void Remove(protocol::Actor actor);
    void Handle(protocol::Actor sender, const protocol::RoomRequest& request, protocol::Delivery delivery);

private:
    /// A right that a member has lost but cannot know of yet.
    struct Grace {
        uint32_t change;
        protocol::Millis until;
        protocol::LevelId level;
        int32_t view;  ///< 0 for the master's role
    };
    struct Member {
        Client* client;
        protocol::PlayerRecord player;
        Level* level = nullptr;
        std::deque<Grace> graces;

        protocol::Actor Actor() const { return player.actor; }
    };
    /// A request about a view, with all that is known of its sender's standing.
    struct Errand {
        Member& sender;
        Level& level;
        int32_t id;
        std::optional<Level::View> view;  ///< nothing if it does not exist, or no longer
        protocol::Origin from;
        protocol::Delivery delivery;
    };

    // room.cpp
    void Handle(Member& sender, const protocol::RaiseEvent& event, protocol::Delivery delivery);
    void Handle(Member& sender, const protocol::SetPlayer& change);
    void Handle(Member& sender, const protocol::SetRoom& change);
    void Handle(Member& sender, const protocol::SetMaster& handOff);
    void Handle(Member& sender, const protocol::Acknowledge& acknowledgement);
    Member* Find(protocol::Actor actor);
    void Broadcast(const protocol::Notice& notice, const Member* except = nullptr,
                   protocol::Delivery delivery = protocol::Delivery::Reliable);
    void GrantGrace(Member& member, protocol::LevelId level, int32_t view);
    bool HasGrace(const Member& member, protocol::LevelId level, int32_t view) const;
    bool ActsAsMaster(const Member& member) const;

    // room_levels.cpp
    void Handle(Member& sender, const protocol::EnterLevel& load);
    void Handle(Member& sender, const protocol::RemovePlayerCalls& removal);
    void Handle(Member& sender, const protocol::MoveOn& move);
    Level& ChooseLevel(const std::string& scene);
    void Vacate(Level& level, protocol::Actor actor);

    // room_views.cpp
    void Handle(Member& sender, const protocol::ViewRequest& request, protocol::Delivery delivery);
    void Run(const Errand& errand, const protocol::Call& call);
    void Run(const Errand& errand, const protocol::Create& create);
    void Run(const Errand& errand, const protocol::Destroy& destroy);
    void Run(const Errand& errand, const protocol::Stream& stream);
    void Run(const Errand& errand, const protocol::TakeOver& takeOver);
    void Run(const Errand& errand, const protocol::RemoveViewCalls&);
    /// To the members who are in the level or may yet come to it.
    void Announce(const Level& level, const protocol::ViewNotice& notice, const Member* except = nullptr,
                  protocol::Delivery delivery = protocol::Delivery::Reliable);

    std::string version;
    std::string name;
    protocol::RoomOptions options;
    protocol::Millis openedAt = protocol::Clock::Now();
    std::vector<Member> members;  ///< longest present first
    protocol::Actor master = 0;
    protocol::Actor lastActor = 0;
    uint32_t lastChange = 0;
    Level persistent{protocol::kPersistentLevel, ""};
    std::list<Level> levels;  ///< those that someone is in, oldest first
    protocol::LevelId lastLevel = 0;
    Bytes encoded;  ///< the notice being sent, kept for its capacity
};

}  // namespace qh::server
