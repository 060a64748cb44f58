/*
 * Remembers the objects created in a level, the owners of its views and the buffered calls, so
 * that Replay can tell them again. An object covers consecutive view ids from its root on. A view
 * of the room itself gets an entry only once something about it changes. Charge and Refund keep
 * the bytes stored per actor and in total, and HasSpace compares them with the quotas. Adding does
 * not check them, so callers have to ask first.
 */
#include "server/relay/level.h"

#include "server/quotas.h"

namespace qh::server {

using namespace protocol;

namespace {

// Charged on top of the payload, so that empty records use up the quota too: 16384 empty calls
// reach a player's 1 MiB.
constexpr size_t kRecordSize = 64;

}  // namespace

std::optional<Level::View> Level::Find(int32_t view) const {
    if (const auto known = views.find(view); known != views.end()) return known->second;
    // Such a view is still as the level began, hence the default state.
    if (view > 0 && ViewCreator(view) == kRoom) return View{};
    return std::nullopt;
}

bool Level::HasSpace(Actor actor, size_t bytes) const {
    const auto own = storedBy.find(actor);
    return (own == storedBy.end() ? 0 : own->second) + bytes <= quota::kStoredBytesPerPlayer &&
           stored + bytes <= quota::kStoredBytesPerLevel;
}

bool Level::AddCreation(Actor creator, int32_t root, const Create& create) {
    const int32_t count = int32_t(create.views.size());
    const auto next = views.lower_bound(root);
    // All ids of the object must be free. With root 1001 and 3 views, a used 1003 is only 2 away
    // and refuses it, while 1004 does not.
    if (next != views.end() && next->first - root < count) return false;

    for (int32_t i = 0; i < count; ++i) views[root + i] = {create.owner, create.views[i], root};
    creations.push_back(
        {root, creator, create.owner == kRoom, create.views, Bytes(create.payload.begin(), create.payload.end())});
    // Destroy must refund the same sum. A payload of 100 with 3 views costs 100 + 192, and Charge
    // adds 64 to make 356.
    Charge(creator, create.payload.size() + count * kRecordSize);
    return true;
}

void Level::SetOwner(int32_t view, Actor owner) {
    views[view].owner = owner;
}

void Level::Destroy(int32_t view) {
    const auto creation = FindCreation(view);
    if (creation == creations.end()) {
        // No recorded creation starts here, so the entry stays as a mark from which Replay reports
        // the destruction. A whole object is simply forgotten below, as Replay then no longer
        // creates it.
        views[view].destroyed = true;
        return RemoveCallsTo(view);
    }
    const int32_t count = int32_t(creation->views.size());
    for (int32_t i = 0; i < count; ++i) views.erase(view + i);
    RemoveCalls([&](const BufferedCall& call) { return call.view >= view && call.view - view < count; });
    Refund(creation->creator, creation->payload.size() + count * kRecordSize);
    creations.erase(creation);
}

void Level::AddCall(Actor sender, int32_t view, Bytes notice) {
    // The size has to be read before the notice is moved away.
    Charge(sender, notice.size());
    calls.push_back({sender, view, std::move(notice)});
}

void Level::RemoveCallsTo(int32_t view) {
    RemoveCalls([&](const BufferedCall& call) { return call.view == view; });
}

void Level::RemoveCallsFrom(Actor sender) {
    RemoveCalls([&](const BufferedCall& call) { return call.sender == sender; });
}

std::vector<ViewNotice> Level::Release(Actor actor) {
    std::vector<ViewNotice> notices;
    for (const Creation& creation : creations) {
        if (creation.roomOwned || views.at(creation.root).owner != actor) continue;
        notices.push_back({id, creation.root, {}, protocol::Destroy{}});
    }
    // Destroy erases from `creations`, so it has to wait until the loop over them is done.
    for (const ViewNotice& notice : notices) Destroy(notice.view);

    // A root comes before the rest of its object, and so has its new owner by the time they ask for it.
    for (auto& [viewId, view] : views) {
        if (view.owner != actor) continue;
        // A part of an object goes to its root's owner: if actor 3 held a part of an object owned
        // by 2, it passes to 2. Roots and views without one go to the room.
        view.owner = view.root == 0 || view.root == viewId ? kRoom : views.at(view.root).owner;
        notices.push_back({id, viewId, {}, OwnerChanged{view.owner}});
    }
    return notices;
}

void Level::Replay(const std::function<void(ByteView)>& send) const {
    const auto notify = [&](int32_t view, Actor from, auto action) {
        send(Encode(Notice(ViewNotice{id, view, {from}, action})));
    };
    // Creations come first, since the changes and calls that follow refer to their views.
    for (const Creation& creation : creations) {
        const Actor owner = views.at(creation.root).owner;
        notify(creation.root, creation.creator, Create{owner, creation.views, creation.payload});
    }
    for (const auto& [viewId, view] : views) {
        // The owner a receiver assumes after the creations alone. Only views that differ from it
        // need a notice.
        const Actor assumed = view.root == 0 ? kRoom : views.at(view.root).owner;
        if (view.destroyed) {
            notify(viewId, kRoom, protocol::Destroy{});
        } else if (view.owner != assumed) {
            notify(viewId, kRoom, OwnerChanged{view.owner});
        }
    }
    for (const BufferedCall& call : calls) send(call.notice);
}

std::vector<Level::Creation>::iterator Level::FindCreation(int32_t root) {
    return std::ranges::find(creations, root, &Creation::root);
}

void Level::RemoveCalls(const std::function<bool(const BufferedCall&)>& matches) {
    // std::erase_if tests each call exactly once, so each removed call is refunded once.
    std::erase_if(calls, [&](const BufferedCall& call) {
        if (!matches(call)) return false;
        Refund(call.sender, call.notice.size());
        return true;
    });
}

void Level::Charge(Actor actor, size_t bytes) {
    storedBy[actor] += bytes + kRecordSize;
    stored += bytes + kRecordSize;
}

// Takes the same `bytes` as the matching Charge. The totals are unsigned and would wrap around if
// more were refunded than charged.
void Level::Refund(Actor actor, size_t bytes) {
    storedBy[actor] -= bytes + kRecordSize;
    stored -= bytes + kRecordSize;
}

}  // namespace qh::server
