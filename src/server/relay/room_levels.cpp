#include "server/relay/room.h"

namespace qh::server {

using namespace protocol;

void Room::Handle(Member& sender, const EnterLevel& load) {
    if (!sender.client->Spend(quota::kLookUpCost)) return;
    if (load.scene.size() > quota::kNameLength) {
        return sender.client->Expel(DisconnectCause::Exception, "it named a scene that cannot exist");
    }
    Level& left = *sender.level;
    left.departed.insert(sender.Actor());
    sender.level = &ChooseLevel(sender.Actor(), load.scene);
    sender.client->Send(Encode(Notice(LevelClosed{left.id}), Notice(LevelEntered{sender.level->id})));
    Vacate(left, sender.Actor());
}

void Room::Handle(Member& sender, const RemovePlayerCalls& removal) {
    if (!ActsAsMaster(sender) || Find(removal.actor)) {
        return sender.client->Refuse("removing a player's buffered calls, which only the master does, for a leaver");
    }
    persistent.RemoveCallsFrom(removal.actor);
    for (Level& level : levels) level.RemoveCallsFrom(removal.actor);
}

// Whoever loads a scene meets those who are in its latest load, unless that is the very load they have left:
// then the room is playing the same scene again, and they are the first to get there.
Level& Room::ChooseLevel(Actor actor, const std::string& scene) {
    const auto latest =
        std::find_if(levels.rbegin(), levels.rend(), [&](Level& level) { return level.scene == scene; });
    if (latest != levels.rend() && !latest->departed.contains(actor)) return *latest;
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
