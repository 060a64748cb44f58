/*
 * Holds a room's members, settles who is master and who may join, and sends accepted changes to
 * the members. Requests come in through the public Handle, which finds the sender and picks the
 * overload for the message. Changes to a player or to the room are tried on a copy and kept only
 * if they pass. A lost right is softened by a grace: the loser gets a numbered change to
 * acknowledge, and keeps the right until it answers, time runs out or newer graces push this one
 * out.
 */
#include "server/relay/room.h"

namespace qh::server {

using namespace protocol;

namespace {

// The last one whose view ids still fit an int32_t.
constexpr Actor kLastActor = ViewCreator(std::numeric_limits<int32_t>::max()) - 1;

}  // namespace

std::optional<std::string_view> ObjectToPlayer(const PlayerRecord& player, const Client& client) {
    if (player.nickname.size() > quota::kNameLength || Encode(player.properties).size() > quota::kPlayerPropertyBytes) {
        return "The nickname or the player's properties are too large";
    }
    const auto claim = player.properties.find("PlatformID");
    if (claim == player.properties.end()) return std::nullopt;
    // The claim must be the id as text: user 42 may carry "42" and nothing else. A client whose
    // User() is 0 can make no claim at all, not even "0".
    if (client.User() != 0 && claim->second == Value(std::to_string(client.User()))) return std::nullopt;
    return "The PlatformID is not this user's";
}

Room::Room(std::string version, std::string name, RoomOptions options)
    : version(std::move(version)), name(std::move(name)), options(std::move(options)) {}

bool Room::IsFull() const {
    const int count = int(members.size());
    // Actor numbers are never reused, so a room through which very many players have passed counts
    // as full even with few members left.
    return count == options.maxPlayers || count == quota::kPlayersPerRoom || lastActor == kLastActor;
}

bool Room::Suits(const RoomOptions& wanted) const {
    if (!options.visible || !IsOpen() || IsFull()) return false;
    if (wanted.maxPlayers != 0 && wanted.maxPlayers != options.maxPlayers) return false;
    // Each wanted property must be equal here and also be listed for the lobby, so a filter on an
    // unlisted property never matches. With no filters, every room that got this far suits.
    return std::ranges::all_of(wanted.properties, [&](const auto& filter) {
        const auto property = options.properties.find(filter.first);
        return property != options.properties.end() && property->second == filter.second &&
               std::ranges::count(options.lobbyProperties, filter.first) > 0;
    });
}

Properties Room::LobbyProperties() const {
    Properties listed;
    if (!options.visible || !IsOpen()) return listed;
    for (const std::string& name : options.lobbyProperties) {
        if (const auto property = options.properties.find(name); property != options.properties.end())
            listed.insert(*property);
    }
    return listed;
}

Actor Room::Admit(Client& client, PlayerRecord player, const std::string& scene) {
    player.actor = ++lastActor;
    if (members.empty()) master = player.actor;
    // Sent before the newcomer is added, so only the others get it. The newcomer finds itself in
    // the player list of Joined instead.
    Broadcast(PlayerEntered{player});
    members.push_back({&client, player, &ChooseLevel(scene)});

    Joined joined{name, options, player.actor == 1, player.actor, master, members.back().level->id, Age()};
    for (const Member& member : members) joined.players.push_back(member.player);
    client.Send(Encode(Notice(std::move(joined))));

    // The levels come first: a persistent view's buffered call may speak of what was created in one.
    const auto send = [&](ByteView notice) { client.Send(notice); };
    // Every level is replayed, not just the one entered: the newcomer is in no level's departed
    // set, so Announce will send it the reliable notices of them all.
    for (const Level& level : levels) level.Replay(send);
    persistent.Replay(send);
    return player.actor;
}

void Room::Remove(Actor actor) {
    Level& level = *Find(actor)->level;
    // The leaver goes first, so that the notices below skip it and Vacate does not count it as
    // still being in the level. The order of the rest is kept: if master 1 leaves members 1, 2 and
    // 3, then 2 takes over.
    std::erase_if(members, [&](const Member& member) { return member.Actor() == actor; });
    if (members.empty()) return;

    if (master == actor) master = members.front().Actor();
    Broadcast(PlayerLeft{actor, master});
    for (const ViewNotice& notice : persistent.Release(actor)) Announce(persistent, notice);
    Vacate(level, actor);
}

void Room::Handle(Actor actor, const RoomRequest& request, Delivery delivery) {
    Member& sender = *Find(actor);
    std::visit(
        [&](const auto& message) {
            // Picks the overload that takes a delivery where there is one, as for events and view
            // requests. The others are called without it.
            if constexpr (requires { Handle(sender, message, delivery); }) {
                Handle(sender, message, delivery);
            } else {
                Handle(sender, message);
            }
        },
        request);
}

void Room::Handle(Member& sender, const RaiseEvent& event, Delivery delivery) {
    const Origin from{sender.Actor(), ActsAsMaster(sender)};
    Broadcast(EventRaised{from, event.code, event.payload}, event.echo ? nullptr : &sender, delivery);
}

void Room::Handle(Member& sender, const SetPlayer& change) {
    if (change.actor != sender.Actor()) return sender.client->Refuse("writing another player's properties");

    PlayerRecord changed = sender.player;
    changed.nickname = change.nickname.value_or(changed.nickname);
    Merge(changed.properties, change.changes);
    if (const auto objection = ObjectToPlayer(changed, *sender.client)) return sender.client->Refuse(*objection);
    sender.player = std::move(changed);
    Broadcast(change);
}

void Room::Handle(Member& sender, const SetRoom& change) {
    RoomOptions changed = options;
    change.ApplyTo(changed);
    if (Encode(changed).size() > quota::kRoomOptionBytes) return sender.client->Refuse("room properties so large");
    options = std::move(changed);
    Broadcast(change);
}

void Room::Handle(Member& sender, const SetMaster& handOff) {
    if (sender.Actor() != master) return sender.client->Refuse("handing off without being master");
    // The chosen player may have left while the request was on its way, so this is ignored rather
    // than refused.
    if (handOff.actor == master || !Find(handOff.actor)) return;
    master = handOff.actor;
    Broadcast(handOff);
    // Granted after the broadcast, so that the old master is sent the hand-off before the change
    // number it must acknowledge.
    GrantGrace(sender, kPersistentLevel, 0);
}

void Room::Handle(Member& sender, const Acknowledge& acknowledgement) {
    // One answer settles all earlier changes too: with graces for 4, 6 and 7, acknowledging 6
    // leaves only 7. Numbers are shared by the whole room, so a member may see gaps.
    std::erase_if(sender.graces, [&](const Grace& grace) { return grace.change <= acknowledgement.change; });
}

Room::Member* Room::Find(Actor actor) {
    const auto member = std::ranges::find(members, actor, &Member::Actor);
    return member == members.end() ? nullptr : &*member;
}

void Room::Broadcast(const Notice& notice, const Member* except, Delivery delivery) {
    encoded.clear();
    Encoder(encoded).Put(notice);
    for (const Member& member : members) {
        if (&member != except) member.client->Send(encoded, delivery);
    }
}

void Room::GrantGrace(Member& member, LevelId level, int32_t view) {
    if (member.graces.size() == quota::kUnacknowledgedChanges) member.graces.pop_front();
    member.graces.push_back({++lastChange, Clock::Now() + quota::kGraceTimeout, level, view});
    member.client->Send(Encode(Notice(Acknowledge{lastChange})));
}

bool Room::HasGrace(const Member& member, LevelId level, int32_t view) const {
    return std::ranges::any_of(member.graces, [&](const Grace& grace) {
        // An expired grace may still be in the queue, so the time is checked on each use. View 0
        // cannot clash with a real view, as view requests with ids below 1 are refused.
        return grace.view == view && grace.level == level && grace.until >= Clock::Now();
    });
}

bool Room::ActsAsMaster(const Member& member) const {
    return member.Actor() == master || HasGrace(member, kPersistentLevel, 0);
}

}  // namespace qh::server
