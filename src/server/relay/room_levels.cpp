#include "server/relay/room.h"

namespace qh::server {

using namespace protocol;

void Room::Handle(Member& sender, const EnterLevel& load) {
    if (!sender.client->Spend(quota::kLookUpCost)) return;
    if (load.scene.size() > quota::kNameLength) {
        return sender.client->Expel(DisconnectCause::Exception, "it named a scene that cannot exist");
    }
    Level& left = *sender.level;
    Level& entered = ChooseLevel(load.scene);
    sender.level = &entered;
    if (&entered == &left) {
        // The member has loaded the scene of the room's load again, and its copy has gone: what it had made there goes
        // for everyone, and it is told the rest afresh, as a newcomer would be, in place of what it may still hold.
        for (const ViewNotice& notice : left.Release(sender.Actor())) Announce(left, notice, &sender);
        sender.client->Send(Encode(Notice(LevelClosed{entered.id})));
        entered.Replay([&](ByteView notice) { sender.client->Send(notice); });
        sender.client->Send(Encode(Notice(LevelEntered{entered.id})));
        return;
    }
    left.departed.insert(sender.Actor());
    entered.departed.erase(sender.Actor());
    sender.client->Send(Encode(Notice(LevelClosed{left.id}), Notice(LevelEntered{entered.id})));
    Vacate(left, sender.Actor());
}

void Room::Handle(Member& sender, const MoveOn& move) {
    if (!ActsAsMaster(sender)) return sender.client->Refuse("sending the room on, which only the master does");
    for (Level& level : levels) {
        if (level.scene == move.scene) level.superseded = true;
    }
}

void Room::Handle(Member& sender, const RemovePlayerCalls& removal) {
    if (!ActsAsMaster(sender) || Find(removal.actor)) {
        return sender.client->Refuse("removing a player's buffered calls, which only the master does, for a leaver");
    }
    persistent.RemoveCallsFrom(removal.actor);
    for (Level& level : levels) level.RemoveCallsFrom(removal.actor);
}

// Whoever loads a scene meets those who are in its latest load, unless the master has sent the room on from there:
// then the first to get to the scene again starts its new load, whoever that is.
Level& Room::ChooseLevel(const std::string& scene) {
    const auto latest =
        std::find_if(levels.rbegin(), levels.rend(), [&](Level& level) { return level.scene == scene; });
    if (latest != levels.rend() && !latest->superseded) return *latest;
    return levels.emplace_back(++lastLevel, scene);
}

void Room::Vacate(Level& level, Actor actor) {
    if (std::ranges::count(members, &level, &Member::level) > 0) {
        for (const ViewNotice& notice : level.Release(actor)) Announce(level, notice);
        return;
    }
    Broadcast(LevelClosed{level.id});
    levels.remove_if([&](const Level& other) { return &other == &level; });
}

}  // namespace qh::server
