/*
 * Holds the game's connection and the replicator that works over it, and ties both to the frame
 * loop. InstallNet registers the callbacks; after that, arrived messages are handled in one phase
 * of the frame, streams and queued messages go out in another, and each scene load is passed on
 * through EnterScene. The functions of Network mostly forward to the single State behind Net(),
 * which is built on first use and never freed.
 */
#include "engine/net/network.h"

#include "engine/net/internal/replicator.h"
#include "engine/net/net_pose.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "protocol/quoted.h"

namespace qh {
namespace {

class PlainPool final : public Tracked, public TemplatePool {
public:
    // Hands the copy back posed but not yet active, so that waking it is left to the caller. Null
    // when no template has that name.
    Ref<Object> Instantiate(std::string_view templateName, Vec3 position, Quat rotation) override {
        const Ref<Object> original = Templates::Find(templateName);
        if (!original) return nullptr;
        Object& copy = InstantiateInactive(*original);
        copy.SetPose(position, rotation);
        return copy;
    }
    void Destroy(Object& object) override { qh::Destroy(object); }
};

/// Picks so many frames a second.
class Beat {
public:
    // Rates below 1 count as 1, so a rate of 0 gives one beat a second and not a division by zero.
    explicit Beat(int hz) : period(1.0 / std::max(hz, 1)) {}

    bool IsDue() {
        const double now = Time::PreciseReal();
        if (now < due) return false;
        // Stepping from the old due time keeps the average rate although frames do not line up: at
        // 30 Hz, due at 1.000 and asked at 1.010, the next beat is at 1.033 and not at 1.043.
        // After a long stall the missed beats are dropped, not made up in a burst.
        due = std::max(due + period, now);
        return true;
    }

private:
    double period;
    double due = 0.0;
};

struct State {
    RoomClient client{protocol::ServiceKind::Game};
    // Must stay below the client, from which it is built.
    Replicator replicator{client};
    PlainPool plainPool;
    Ref<TemplatePool> pool;
    Beat sendBeat{45};
    Beat streamBeat{30};
};

State& Net() {
    static State& state = *new State;  // static things of the game may still call in while the process exits
    return state;
}

void Dispatch() {
    Net().client.Dispatch();
}

void Send() {
    // Streams come before the flush, so that what they queue can leave in this same frame when
    // both beats fall due together.
    if (Net().streamBeat.IsDue()) Net().replicator.SendStreams();
    if (Net().sendBeat.IsDue()) Net().client.Flush();
}

void Stop() {
    Net().client.Drop();
}

void EnterScene(Object& holder, LoadMode mode) {
    // Only a replacing load begins a new level; other loads just have their views numbered. The
    // level is entered first, so that the numbers are given out within it.
    if (mode == LoadMode::Replace) Net().replicator.EnterLevel();
    for (Object& root : holder.Children()) Network::NumberSceneViews(root);
}

}  // namespace

void InstallNet() {
    Types::Register<NetView, NetPose>();
    Backend::Install();
    Frame::Add(Phase::NetworkDispatch, Dispatch);
    Frame::Add(Phase::NetworkSend, Send);
    Frame::Add(Phase::Shutdown, Stop);
    Scenes::OnEntering.Subscribe(EnterScene);
}

Replicator& Replicator::Get() {
    return Net().replicator;
}

RoomClient& Network::Client() {
    return Net().client;
}

Ref<Object> Network::Instantiate(std::string_view templateName, Vec3 position, Quat rotation, const Value::List& data) {
    return Net().replicator.Create({std::string(templateName), position, rotation, data}, LocalPlayer());
}

Ref<Object> Network::InstantiateRoomObject(std::string_view templateName, Vec3 position, Quat rotation,
                                           const Value::List& data) {
    if (IsMasterClient())
        return Net().replicator.Create({std::string(templateName), position, rotation, data}, nullptr);
    Log::Error("[Network] Only the master can make the room object {}", protocol::Quoted(templateName));
    return nullptr;
}

std::string Network::NameOf(const Object& original) {
    return Pool()->Caches(original) ? original.Name() : original.TemplateName();
}

void Network::Destroy(Ref<Object> object) {
    // An object that has gone or has no NetView is left as it is, here as well as elsewhere.
    const Ref<NetView> view = object ? object->GetComponent<NetView>() : nullptr;
    if (view) Net().replicator.Destroy(*view);
}

Ref<TemplatePool> Network::Pool() {
    return Net().pool ? Net().pool : Ref<TemplatePool>(Net().plainPool);
}

void Network::SetPool(Ref<TemplatePool> pool) {
    Net().pool = pool;
}

void Network::RemoveBufferedCalls(const NetPlayer& leaver) {
    if (InRoom()) Client().Send(protocol::RemovePlayerCalls{leaver.ActorNumber()});
}

void Network::MoveRoomOn(std::string_view scene) {
    if (InRoom() && IsMasterClient()) Client().Send(protocol::MoveOn{std::string(scene)});
}

CallInfo Network::CurrentCall() {
    return Net().replicator.CurrentCall();
}

const std::map<std::string, int, std::less<>>& Network::CallCounts() {
    return Net().replicator.CallCounts();
}

int Network::CallsSent() {
    return Net().replicator.CallsSent();
}

void Network::SetRates(int sendHz, int streamHz) {
    // A new Beat is due at once, so the next Send phase both writes streams and flushes.
    Net().sendBeat = Beat(sendHz);
    Net().streamBeat = Beat(streamHz);
}

void Network::NumberSceneViews(Object& root) {
    Net().replicator.NumberSceneViews(root);
}

}  // namespace qh
