/*
 * Connects views to the room: it keeps the table from ids to views, sends their streams and
 * actions, and applies what arrives. Incoming ViewNotices go through the level gate in Deliver
 * before Apply looks up their view, while the join and level notices steer that gate. Scene views
 * get ids from their place in the hierarchy, others from the local actor's number. `visit` counts
 * departures from rooms, which makes ids given out in an earlier room stale.
 */
#include "engine/net/internal/replicator.h"

#include "engine/scene/loading/scenes.h"

namespace qh {

using protocol::kViewsPerActor;

Replicator::Replicator(RoomClient& client) : client(client) {
    client.onNotice = [this](const protocol::Notice& notice) { OnNotice(notice); };
    client.AddListener(this);
}

Ref<NetView> Replicator::Find(int viewId) const {
    const auto found = views.find(viewId);
    return found == views.end() ? nullptr : found->second;
}

bool Replicator::IsCurrent(const NetView& view) const {
    // A scene view stays valid from room to room, but any other counts only during the visit in
    // which it got its id. An id of 0 means none.
    return view.viewId != 0 && !view.gone && (view.IsSceneView() || view.visit == visit);
}

void Replicator::Register(NetView& view) {
    if (IsCurrent(view) && !Find(view.viewId)) views[view.viewId] = view;
}

void Replicator::Unregister(NetView& view) {
    // Another view may hold this id, as Register leaves a taken one with its first holder; that
    // entry must stay.
    if (Find(view.viewId) == &view) views.erase(view.viewId);
}

void Replicator::Assign(NetView& view, int viewId, Ref<NetPlayer> owner) {
    Unregister(view);
    view.viewId = viewId;
    view.rootId = 0;
    view.owner = owner;
    view.gone = false;
    view.visit = visit;
    view.stream = {};
    Register(view);
}

// Ids are used again as late as possible, so that a message to a view that has gone does not reach a new one.
int Replicator::AllocateIds(int count) {
    const int base = client.LocalPlayer().ActorNumber() * kViewsPerActor;
    // Looks for `count` free ids in a row and returns the first. With lastSerial 10, count 3 and
    // serial 11 taken, the run is 12 to 14, and 14 - 2 gives 12. Serial 0 breaks a run, so none
    // wraps round; the second round finds a run that lies across the starting point.
    for (int tried = 0, run = 0; tried < 2 * kViewsPerActor; ++tried) {
        lastSerial = (lastSerial + 1) % kViewsPerActor;
        run = lastSerial == 0 || Find(base + lastSerial) ? 0 : run + 1;
        if (run == count) return base + lastSerial - (count - 1);
    }
    ThrowFault("this client has no view ids left");
}

// An id follows from the view's path, so a persistent view has the same on every client, whichever scene it came with.
void Replicator::NumberSceneViews(Object& object, uint32_t parentHash) {
    uint32_t hash = parentHash;
    for (const char letter : object.Name()) hash = (hash ^ uint8_t(letter)) * 16777619u + 1;

    if (const Ref<NetView> view = object.GetComponent<NetView>()) {
        // Gives 1 to kViewsPerActor - 1, never 0. On a clash the next free id is taken, wrapping
        // from the last to 1, so among clashing views the order of the walk decides.
        int viewId = int(hash % (kViewsPerActor - 1)) + 1;
        while (Find(viewId)) viewId = viewId % (kViewsPerActor - 1) + 1;
        Assign(*view, viewId, nullptr);
    }
    for (Object& child : object.Children()) NumberSceneViews(child, hash);
}

void Replicator::EnterLevel() {
    std::erase_if(views, [](const auto& entry) { return !entry.second; });
    // A scene loaded before the server has confirmed the join cannot be announced yet; the Joined
    // notice makes up for it.
    loadedWhileJoining = client.State() == ClientState::Joining;
    if (!client.InRoom()) return;
    gate.BeginLoad();
    client.Send(protocol::EnterLevel{Scenes::ActiveName()});
}

void Replicator::Send(const NetView& view, const Action& action, Delivery delivery) {
    if (!client.InRoom() || !IsCurrent(view)) return;
    const bool persistent = view.IsSceneView() && view.GetObject().IsPersistent();
    client.Send(protocol::ViewRequest{view.viewId, persistent, action}, delivery);
}

void Replicator::SendStreams() {
    std::erase_if(views, [](const auto& entry) { return !entry.second; });
    if (!client.InRoom() || client.Players().size() < 2) return;

    walk.clear();
    for (const auto& [viewId, view] : views) walk.push_back(view);
    // Writing may change the table or destroy a view, so the loop goes over a copy and checks each
    // Ref both before and after the write.
    for (const Ref<NetView> view : walk) {
        if (!view) continue;
        if (const auto update = streamer.Write(*view); update && view) Send(*view, update->message, update->delivery);
    }
}

void Replicator::OnNotice(const protocol::Notice& notice) {
    if (const auto* forView = std::get_if<protocol::ViewNotice>(&notice)) {
        Deliver(*forView);
    } else if (const auto* joined = std::get_if<protocol::Joined>(&notice)) {
        gate = LevelGate(joined->level);
        if (!std::exchange(loadedWhileJoining, false)) return;
        gate.BeginLoad();
        client.Send(protocol::EnterLevel{Scenes::ActiveName()});
    } else if (std::holds_alternative<protocol::JoinFailed>(notice)) {
        loadedWhileJoining = false;
    } else if (const auto* closed = std::get_if<protocol::LevelClosed>(&notice)) {
        gate.Close(closed->level);
    } else if (const auto* entered = std::get_if<protocol::LevelEntered>(&notice)) {
        for (const Bytes& held : gate.Enter(entered->level)) {
            // These go through Deliver again and not straight to Apply: if one of them starts
            // another load, the gate holds the rest once more. One may also leave the room, so
            // that is asked each time.
            if (client.InRoom()) Deliver(protocol::Decode<protocol::ViewNotice>(held).value());
        }
    }
}

// A newcomer has heard no stream yet, so each starts afresh, also those at rest.
void Replicator::OnPlayerEnteredRoom(NetPlayer&) {
    for (const auto& [viewId, view] : views) {
        if (!view) continue;
        view->stream.sent.clear();
        view->stream.settled = true;
    }
}

void Replicator::OnLeftRoom() {
    ++visit;
    gate = LevelGate();
    // Works on a copy, since Assign changes the table. Scene views keep their id but lose owner
    // and stream state, a root is removed, and a view without a root gives up its id; those under
    // another root are not touched here.
    for (const auto& [viewId, view] : std::map(views)) {
        if (!view || view->gone) continue;
        if (view->IsSceneView()) {
            Assign(*view, viewId, nullptr);
        } else if (view->rootId == viewId) {
            // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a live Ref always has its target
            Guarded(view, [&] { Remove(*view); });
        } else if (view->rootId == 0) {
            Assign(*view, 0, nullptr);
        }
    }
}

void Replicator::Deliver(const protocol::ViewNotice& notice) {
    if (!gate.Passes(notice)) return gate.Hold(notice);
    Guarded(nullptr, [&] { Apply(notice); });
}

void Replicator::Apply(const protocol::ViewNotice& notice) {
    if (const auto* create = std::get_if<protocol::Create>(&notice.action))
        return ReceiveCreation(notice.view, *create);

    // A notice for a view that is not in the table is dropped silently. Creation is handled before
    // this, as its view does not exist yet.
    const Ref<NetView> view = Find(notice.view);
    if (!view) return;
    if (const auto* stream = std::get_if<protocol::Stream>(&notice.action)) {
        streamer.Read(*view, notice.from.actor, *stream);
    } else if (const auto* call = std::get_if<protocol::Call>(&notice.action)) {
        ReceiveCall(*view, notice.from, call->payload);
    } else if (const auto* change = std::get_if<protocol::OwnerChanged>(&notice.action)) {
        view->owner = OwnerOf(change->owner);
    } else {
        Remove(*view);
    }
}

Ref<NetPlayer> Replicator::OwnerOf(protocol::Actor actor) {
    return actor == protocol::kRoom ? nullptr : &client.PlayerOf(actor);
}

}  // namespace qh
