/*
 * Turns a request about a view into an Errand, which fixes the level, the view as it stood and the
 * sender's standing, and then runs the requested action on it. Actions that change something
 * update the stored level before they tell the members, as latecomers are rebuilt from what is
 * stored. Standing is generous after a change of hands: a former owner or master still counts as
 * one while its grace lasts.
 */
#include "server/relay/room.h"

namespace qh::server {

using namespace protocol;

void Room::Handle(Member& sender, const ViewRequest& request, Delivery delivery) {
    if (request.view <= 0 || (request.persistent && ViewCreator(request.view) != kRoom)) {
        return sender.client->Refuse("naming a view that cannot exist");
    }
    Level& level = request.persistent ? persistent : *sender.level;
    std::optional<Level::View> view = level.Find(request.view);
    // A destroyed scene view stays on record so that newcomers can be told, but for requests it
    // counts as missing.
    if (view && view->destroyed) view.reset();

    // A view that was given an id but never created is known to its maker alone.
    const Actor owner = view ? view->owner : ViewCreator(request.view);
    Origin from{sender.Actor(), ActsAsMaster(sender)};
    // The room's views answer to whoever acts as master, others to their owner. If player 3 takes
    // a view from player 2, requests that 2 sent before hearing of it still pass through the
    // grace.
    from.owner = (owner == kRoom ? from.master : owner == from.actor) || HasGrace(sender, level.id, request.view);

    const Errand errand{sender, level, request.view, view, from, delivery};
    std::visit([&](const auto& action) { Run(errand, action); }, request.action);
}

void Room::Run(const Errand& errand, const Call& call) {
    const ViewNotice notice{errand.level.id, errand.id, errand.from, call};
    if (call.audience == Audience::Master || call.audience == Audience::Player) {
        const Member* target = Find(call.audience == Audience::Master ? master : call.player);
        // A call to one member ends here and is never buffered. It is dropped if that member has
        // left the room or moved on from the level.
        if (target && !errand.level.departed.contains(target->Actor())) target->client->Send(Encode(Notice(notice)));
        return;
    }
    Announce(errand.level, notice, call.audience == Audience::Everyone ? nullptr : &errand.sender);

    // A call to a view unknown here is still passed on, but not stored. Likewise, running out of
    // space below costs only the storing, as the call has already gone out.
    if (!call.buffered || !errand.view) return;
    if (!errand.level.HasSpace(errand.from.actor, call.payload.size())) {
        return errand.sender.client->Refuse("buffering so many calls");
    }
    errand.level.AddCall(errand.from.actor, errand.id, Encode(Notice(notice)));
}

void Room::Run(const Errand& errand, const Create& create) {
    Client& client = *errand.sender.client;
    const Actor creator = errand.from.actor;
    if (create.owner == kRoom && !errand.from.master) return client.Refuse("making a room object without being master");
    if (create.owner != kRoom && create.owner != creator) return client.Refuse("making an object for another player");
    if (create.views.size() > quota::kViewsPerObject || !errand.level.HasSpace(creator, create.payload.size())) {
        return client.Refuse("making so many objects");
    }
    // A creation takes consecutive ids: three views from root n use n to n + 2, and both ends must
    // belong to the creator. An empty list is turned down first, as it has no last id.
    const bool ownIds = !create.views.empty() && ViewCreator(errand.id) == creator &&
                        ViewCreator(errand.id + int32_t(create.views.size()) - 1) == creator;
    if (!ownIds || !errand.level.AddCreation(creator, errand.id, create)) {
        return client.Refuse("making an object with ids that are not free");
    }
    Announce(errand.level, {errand.level.id, errand.id, errand.from, create}, &errand.sender);
}

void Room::Run(const Errand& errand, const Destroy& destroy) {
    // Two members may destroy the same view at about the same time; the later request finds
    // nothing and is no offence.
    if (!errand.view) return;
    if (!errand.from.owner && !errand.from.master) return errand.sender.client->Refuse("destroying another's view");
    errand.level.Destroy(errand.id);
    Announce(errand.level, {errand.level.id, errand.id, errand.from, destroy}, &errand.sender);
}

void Room::Run(const Errand& errand, const Stream& stream) {
    // Dropped without a refusal, since a former owner may still be streaming when its grace has
    // ended.
    if (!errand.view || !errand.from.owner) return;
    Announce(errand.level, {errand.level.id, errand.id, errand.from, stream}, &errand.sender, errand.delivery);
}

void Room::Run(const Errand& errand, const TakeOver& takeOver) {
    if (!errand.view) return;
    const Actor former = errand.view->owner;
    const bool fixed = errand.view->ownership != Ownership::TakeOver;
    if (fixed) errand.sender.client->Refuse("taking over a view whose owner is fixed");

    // The taker counts itself the owner already, so one who loses must be told who is.
    if (fixed || (former != takeOver.from && former != kRoom)) {
        return errand.sender.client->Send(
            Encode(Notice(ViewNotice{errand.level.id, errand.id, {}, OwnerChanged{former}})));
    }
    errand.level.SetOwner(errand.id, errand.from.actor);
    Announce(errand.level, {errand.level.id, errand.id, errand.from, OwnerChanged{errand.from.actor}});

    // During a hand-off, two members may count what the room owns as theirs.
    for (Member& member : members) {
        const bool loses = former == kRoom ? ActsAsMaster(member) : member.Actor() == former;
        // Comes after the announcement, so that the loser is sent the new owner before the number
        // it must acknowledge.
        if (loses && &member != &errand.sender) GrantGrace(member, errand.level.id, errand.id);
    }
}

// A take-over is sent first, so whoever is taking a view over owns it by now, unless they lost the race for it.
void Room::Run(const Errand& errand, const RemoveViewCalls&) {
    if (!errand.view) return;
    if (!errand.from.owner) return errand.sender.client->Refuse("removing the buffered calls of another's view");
    // Nobody is told, as this changes only what later newcomers will be sent.
    errand.level.RemoveCallsTo(errand.id);
}

void Room::Announce(const Level& level, const ViewNotice& notice, const Member* except, Delivery delivery) {
    encoded.clear();
    Encoder(encoded).Put(Notice(notice));
    for (const Member& member : members) {
        const bool present = member.level == &level || &level == &persistent;
        // Reliable notices also go to members who have not been in the level yet, so that their
        // picture of it is complete when they come. Unreliable ones, such as most streams, reach
        // only those present.
        const bool expected = delivery == Delivery::Reliable && !level.departed.contains(member.Actor());
        if (&member != except && (present || expected)) member.client->Send(encoded, delivery);
    }
}

}  // namespace qh::server
