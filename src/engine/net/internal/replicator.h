#pragma once

#include "engine/net/internal/level_gate.h"
#include "engine/net/internal/streamer.h"
#include "engine/net/room_client.h"

namespace qh {

/// Keeps the views of the game's connection: who they are, and what is sent to and from them.
class Replicator final : public Tracked, public NetListener {
public:
    using Action = decltype(protocol::ViewRequest::action);

    /// The payload of a creation.
    struct Recipe {
        std::string templateName;
        Vec3 position;
        Quat rotation;
        Value::List data;
        auto Fields() { return std::tie(templateName, position, rotation, data); }
    };

    static Replicator& Get();
    explicit Replicator(RoomClient& client);

    // replicator.cpp
    Ref<NetView> Find(int viewId) const;
    void Register(NetView& view);
    void Unregister(NetView& view);
    /// Makes it a new view, or with id 0 none.
    void Assign(NetView& view, int viewId, Ref<NetPlayer> owner);
    /// The first of so many free ids in a row.
    int AllocateIds(int count);
    void NumberSceneViews(Object& object, uint32_t parentHash = 0);
    void EnterLevel();
    /// Does nothing outside a room, or for a view that the server cannot know.
    void Send(const NetView& view, const Action& action, Delivery delivery = Delivery::Reliable);
    void SendStreams();

    // replicator_objects.cpp
    Ref<Object> Create(const Recipe& recipe, Ref<NetPlayer> owner);
    void Destroy(NetView& view);

    // replicator_calls.cpp
    void SendCall(const NetView& view, protocol::Call call, std::string_view method, std::span<const Value> arguments);
    void RunOwnCall(NetView& view, std::string_view method, std::span<const Value> arguments);
    CallInfo CurrentCall() const;
    const std::map<std::string, int, std::less<>>& CallCounts() const { return callCounts; }
    int CallsSent() const { return callsSent; }

private:
    void OnNotice(const protocol::Notice& notice);
    void OnPlayerEnteredRoom(NetPlayer&) override;
    void OnLeftRoom() override;
    void OnDisconnected(DisconnectCause) override { loadedWhileJoining = false; }

    void Deliver(const protocol::ViewNotice& notice);
    void Apply(const protocol::ViewNotice& notice);
    Ref<NetPlayer> OwnerOf(protocol::Actor actor);
    bool IsCurrent(const NetView& view) const;

    void ReceiveCreation(int rootId, const protocol::Create& create);
    /// The views of a new object from the pool, its root's first; none if there is no such object.
    std::vector<Ref<NetView>> TakeFromPool(const Recipe& recipe);
    void Wake(std::span<const Ref<NetView>> parts, int rootId, Ref<NetPlayer> owner, const Recipe& recipe);
    void Remove(NetView& view);
    static void CollectParts(Object& object, std::vector<Ref<NetView>>& parts);

    void ReceiveCall(NetView& view, protocol::Origin from, protocol::ByteView payload);
    void RunCall(NetView& view, std::string_view method, std::span<const Value> arguments, const CallInfo& info);

    RoomClient& client;
    std::map<int, Ref<NetView>> views;
    std::vector<Ref<NetView>> walk;  ///< a copy of `views` for SendStreams, kept for its capacity
    LevelGate gate;
    Streamer streamer;
    bool loadedWhileJoining = false;
    uint32_t visit = 0;  ///< counts the rooms that this client has left
    int lastSerial = 0;
    std::optional<CallInfo> currentCall;
    std::map<std::string, int, std::less<>> callCounts;
    int callsSent = 0;
};

}  // namespace qh
