#pragma once

#include "engine/net/net_player.h"
#include "engine/net/net_stream.h"
#include "engine/scene/component.h"

namespace qh {

using protocol::Ownership;

/// Who runs a remote call. Where that includes this client, it runs inside the send, except with AllViaServer.
enum class To {
    All,
    Others,
    Master,
    Owner,           ///< the view's controller
    AllBuffered,     ///< and whoever joins later
    OthersBuffered,  ///< and whoever joins later
    AllViaServer,    ///< here too only on its return, so that all clients see one order
};

enum class Synchronization { Off, UnreliableOnChange };

/// Gives its object an identity that all clients share: an id, an owner, remote calls and a stream.
class NetView final : public Component {
public:
    static void Describe(Type<NetView>& type);

    /// A registered view, or null.
    static Ref<NetView> Find(int viewId);

    /// 0 on a local copy, such as one that waits in a pool.
    int ViewId() const { return viewId; }
    /// Placed in a scene, or without an id; not created through the network.
    bool IsSceneView() const { return protocol::ViewCreator(viewId) == protocol::kRoom; }
    /// Null for a scene view or a room object that nobody has taken over.
    Ref<NetPlayer> Owner() const { return owner; }
    /// Who runs the object: its owner, or else the master.
    Ref<NetPlayer> Controller() const;
    bool IsMine() const;
    /// Whether the sender of a call, which may have been to another view, runs this one.
    bool IsControlledBy(const CallInfo& call) const { return owner ? owner == call.sender : call.wasMaster; }
    /// What Network::Instantiate was given; it is there before the object's first hook.
    const Value::List& CreationData() const { return creationData; }

    /// Runs a method that a Describe lists as Remote. Outside a room, nothing happens.
    template <class T, class... Params>
    void Call(void (T::*method)(Params...), To target, const std::decay_t<Params>&... arguments) {
        CallByName(Types::MethodOf(MethodKey(method)).name, target, {ToValue(arguments)...});
    }
    template <class T, class... Params>
    void Call(void (T::*method)(Params...), Ref<NetPlayer> player, const std::decay_t<Params>&... arguments) {
        CallByName(Types::MethodOf(MethodKey(method)).name, player, {ToValue(arguments)...});
    }
    void CallByName(std::string_view method, To target, std::initializer_list<Value> arguments = {}) {
        CallByName(method, target, std::span<const Value>(arguments.begin(), arguments.size()));
    }
    void CallByName(std::string_view method, To target, std::span<const Value> arguments);
    /// A null player is the owner of what the room owns: the master.
    void CallByName(std::string_view method, Ref<NetPlayer> player, std::initializer_list<Value> arguments = {}) {
        CallByName(method, player, std::span<const Value>(arguments.begin(), arguments.size()));
    }
    void CallByName(std::string_view method, Ref<NetPlayer> player, std::span<const Value> arguments);
    /// For the owner, also straight after TakeOver.
    void RemoveBufferedCalls();

    /// Counts here at once; if another client was quicker, the view becomes theirs. False if it is Fixed.
    bool TakeOver();

    /// Components that are NetObservable. A view that streams and has none observes all on its object.
    void Observe(Ref<NetObservable> component) { observed.push_back(component); }
    void ClearObserved() { observed.clear(); }

    /// Stops and resumes this client's finding the view by its id. A view that was destroyed stays gone.
    void Unregister();
    void Register();
    /// Unregisters the view and leaves it without id and owner, as a pool's copy is.
    void ClearId();
    /// Gives the view an id of this client's own, which no other client knows. False outside a room.
    bool AllocateId();

    Ownership ownership = Ownership::Fixed;
    Synchronization synchronization = Synchronization::Off;

private:
    friend class Replicator;
    friend class Streamer;

    struct StreamState {
        Bytes sent;
        int quietTicks = 0;
        bool settled = true;  ///< `sent` has gone out reliably
        int lastSender = 0;
        uint32_t lastTick = 0;
    };

    void OnCreate() override;

    int viewId = 0;
    int rootId = 0;  ///< the first view of the creation that this is part of
    bool createdAsRoot = false;
    bool gone = false;
    uint32_t visit = 0;  ///< to the room in which it got its id
    Ref<NetPlayer> owner;
    Value::List creationData;
    std::vector<Ref<NetObservable>> observed;
    StreamState stream;
};

}  // namespace qh
