#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <span>

#include "engine/net/backend.h"
#include "engine/net/net_listener.h"
#include "protocol/connection.h"

namespace qh {

namespace protocol {
struct Notice;
struct Request;
enum class JoinMode : uint8_t;
}  // namespace protocol

using protocol::Delivery;

enum class ClientState {
    PeerCreated = 0,
    Authenticating = 1,
    Authenticated = 2,
    JoiningLobby = 3,
    JoinedLobby = 4,
    DisconnectingFromMasterserver = 5,
    ConnectingToGameserver = 6,
    ConnectedToGameserver = 7,
    Joining = 8,
    Joined = 9,
    Leaving = 10,
    DisconnectingFromGameserver = 11,
    ConnectingToMasterserver = 12,
    Disconnecting = 13,
    Disconnected = 14,
    ConnectedToMasterserver = 15,
    ConnectingToNameServer = 16,
    ConnectedToNameServer = 17,
    DisconnectingFromNameServer = 18,
};

/// Which part the server is playing for a client: identity, finding a room, or relaying in one.
enum class ServerKind { MasterServer = 0, GameServer = 1, NameServer = 2 };

enum class PeerState {
    Disconnected = 0,
    Connecting = 1,
    Connected = 3,
    Disconnecting = 4,
    InitializingApplication = 10
};

struct EventOptions {
    Delivery delivery = Delivery::Reliable;
    bool echo = false;  ///< to the sender too, by way of the server
};

/// One connection to a relay: the way into a room, its players, properties, master and events.
/// The game's is Network::Client(); voice has another. Its owner calls Dispatch and Flush.
class RoomClient {
public:
    explicit RoomClient(protocol::ServiceKind service);
    ~RoomClient();

    /// Read by Connect.
    Backend::Dialing dialing;
    /// Only clients of the same version meet. Read by each join and search.
    std::string gameVersion;

    /// Listeners hear in the order in which they were added. Adding one twice changes nothing.
    void AddListener(Ref<NetListener> listener);
    void RemoveListener(Ref<NetListener> listener);

    /// Leaves offline mode if need be. False while there is a connection.
    bool Connect();
    /// OnDisconnected comes later, after all that was sent has arrived. In offline mode, it ends that mode at once.
    void Disconnect();
    /// Disconnects, and reports it inside the call.
    void Drop();
    /// Going offline ends any connection and reports OnConnectedToMaster; a join then succeeds inside the call.
    void SetOffline(bool value);

    ClientState State() const { return state; }
    ServerKind Server() const;
    PeerState GetPeerState() const;
    bool IsOffline() const { return offline; }
    /// From Connect until OnDisconnected, and offline.
    bool IsConnected() const { return state != ClientState::PeerCreated && state != ClientState::Disconnected; }
    /// Waiting for nothing: in a room, or free to join one.
    bool IsConnectedAndReady() const { return InRoom() || state == ClientState::ConnectedToMasterserver; }
    bool InRoom() const { return state == ClientState::Joined; }
    /// Always true offline.
    bool IsMasterClient() const { return offline || (InRoom() && local.master); }

    /// Each of these gives whether the request was made. Without a connection, the failure is also reported at once.
    bool JoinRoom(std::string_view name);
    /// The server names a room that is given no name.
    bool CreateRoom(std::string_view name, const RoomOptions& options = {});
    bool JoinOrCreateRoom(std::string_view name, const RoomOptions& options = {});
    /// The oldest visible, open room with space that has these lobby properties and, unless 0, this capacity.
    bool JoinRandomRoom(const Properties& wanted = {}, int maxPlayers = 0);
    bool LeaveRoom();
    bool FindFriends(const std::vector<std::string>& userIds);

    /// A fault outside a room.
    const NetRoom& Room() const;
    void SetRoomProperties(const Properties& changes);
    void SetRoomOpen(bool open);
    void SetRoomVisible(bool visible);

    NetPlayer& LocalPlayer() { return local; }
    /// Longest present first, the local player included; empty outside a room.
    const std::vector<Ref<NetPlayer>>& Players() const { return players; }
    Ref<NetPlayer> FindPlayer(int actorNumber) const;
    Ref<NetPlayer> MasterClient() const;
    /// Only the master may. It stays master until OnMasterClientSwitched.
    bool SetMasterClient(const NetPlayer& player);

    /// Both count here at once, and carry into the next room. Properties merge, and a null value removes one.
    void SetNickname(std::string nickname);
    void SetPlayerProperties(const Properties& changes);

    /// To the other players' listeners. False outside a room.
    bool RaiseEvent(uint8_t code, const Value& content, EventOptions options = {});

    /// Seconds since the room was made, the same on every client; it never runs backwards.
    double SharedTime() const;
    int PingMs() const { return pingMs; }
    /// Message bytes of the current connection, without the transport's headers; 0 without one.
    uint64_t BytesReceived() const { return connection ? connection->ReceivedBytes() : 0; }
    uint64_t BytesSent() const { return connection ? connection->SentBytes() : 0; }
    /// Refreshed with every ping.
    const protocol::Census& Counts() const { return census; }

    /// While paused, messages wait and the connection stays up.
    void SetPaused(bool value) { paused = value; }
    bool IsPaused() const { return paused; }

    /// Handles all that has arrived.
    void Dispatch();
    /// Sends all that is queued.
    void Flush();

    // For the engine's own use.

    /// Sees each notice before the listeners do.
    std::function<void(const protocol::Notice&)> onNotice;
    void Send(const protocol::Request& request, Delivery delivery = Delivery::Reliable);
    /// Handles a packet as the server's. False if it is malformed.
    bool Receive(std::span<const uint8_t> packet);
    /// Also one who has left, or left before this client came.
    NetPlayer& PlayerOf(int actorNumber);

private:
    class Inbox;

    template <class... Params, class... Args>
    void Tell(void (NetListener::*callback)(Params...), Args&&... args) {
        TellEach([&](NetListener& listener) { (listener.*callback)(args...); });
    }
    void TellEach(const std::function<void(NetListener&)>& tell);

    bool RequestJoin(protocol::JoinMode mode, std::string_view name, const RoomOptions& options);
    void ReportFailedJoin(protocol::JoinMode mode, protocol::JoinError error, const std::string& message);
    void FollowHandshake();
    void ReachMaster();
    void ForgetRoom();
    void EndConnection(DisconnectCause cause);
    void AnswerOffline(const protocol::Request& request);
    void PingIfDue();

    ClientState state = ClientState::PeerCreated;
    bool offline = false;
    bool paused = false;
    std::unique_ptr<protocol::Connection> connection;
    uint32_t session = 0;  ///< changes with the connection, so that what is left of an old packet is dropped
    std::deque<Bytes> offlineAnswers;
    Bytes encoded;              ///< the request being sent, kept for its capacity
    protocol::Packet received;  ///< the last packet taken, kept for its capacity
    Bytes eventPayload;         ///< the event being raised, kept for its capacity
    std::vector<Ref<NetListener>> listeners;

    protocol::JoinMode joinMode{};
    NetRoom room;
    NetPlayer local;
    std::map<int, NetPlayer> others;  ///< everyone heard of in this room
    std::vector<Ref<NetPlayer>> players;

    protocol::Census census;
    int pingMs = 0;
    int64_t nextPingAt = 0;
    int64_t roomOpenedAt = 0;    ///< ms on this client's clock
    int64_t clockRoundTrip = 0;  ///< ms, of the ping that `roomOpenedAt` rests on
    mutable int64_t latestRoomAge = 0;
};

}  // namespace qh
