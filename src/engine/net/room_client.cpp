/*
 * Runs one client's side of a relay connection: it dials, follows the handshake, asks for rooms,
 * and keeps a local picture of the room and its players. Requests leave through Send and wait for
 * Flush; Dispatch polls the connection and passes each packet to Receive, whose notices change the
 * state and tell the listeners. Listeners run in the middle of these steps and may join, leave or
 * disconnect, so the code sets its state before it tells them and checks state or session
 * afterwards. Offline, Send is answered locally and no connection exists.
 */
#include "engine/net/room_client.h"

#include <utility>

#include "engine/base/enum.h"
#include "engine/base/text/log.h"
#include "engine/scene/loading/scenes.h"
#include "protocol/connection.h"
#include "protocol/room_messages.h"

namespace qh {

using protocol::Connection;
using protocol::JoinMode;

namespace {

constexpr protocol::Millis kPingInterval = 1000;

}  // namespace

RoomClient::RoomClient(protocol::ServiceKind service) : dialing{.service = service} {
    local.local = true;
}

// Hangs up without telling any listener; call Drop first if they should hear of it.
RoomClient::~RoomClient() {
    Backend::HangUp(std::move(connection));
}

void RoomClient::AddListener(Ref<NetListener> listener) {
    if (!listener) ThrowFault("a listener must be Tracked");
    // The entry of a listener that has gone reads as null. TellEach only skips such entries, so
    // they are swept out here.
    std::erase(listeners, nullptr);
    if (std::count(listeners.begin(), listeners.end(), listener) == 0) listeners.push_back(listener);
}

void RoomClient::RemoveListener(Ref<NetListener> listener) {
    std::erase(listeners, listener);
}

void RoomClient::TellEach(const std::function<void(NetListener&)>& tell) {
    // Works on a copy, because a callback may add or remove listeners. One that is added meanwhile
    // is not called in this round, and one that is removed before its turn is skipped.
    for (const Ref<NetListener> listener : std::vector(listeners)) {
        if (!listener || std::count(listeners.begin(), listeners.end(), listener) == 0) continue;
        Guarded(listener.As<Tracked>(), [&] { tell(*listener); });
    }
}

bool RoomClient::Connect() {
    // Has to come before the check below, since offline mode counts as connected. It may report
    // OnDisconnected inside this call, and if a listener connects from there, this call returns
    // false.
    SetOffline(false);
    if (IsConnected()) return false;
    connection = Backend::Connect(dialing);
    state = dialing.address ? ClientState::ConnectingToMasterserver : ClientState::ConnectingToNameServer;
    return true;
}

void RoomClient::Disconnect() {
    if (offline) return Drop();
    if (!connection) return;
    connection->Close();
    // The rest happens in Dispatch, which ends the session once the connection reports itself
    // closed.
    state = ClientState::Disconnecting;
}

void RoomClient::Drop() {
    if (IsConnected()) EndConnection(DisconnectCause::DisconnectByClientLogic);
}

void RoomClient::SetOffline(bool value) {
    if (offline == value) return;
    // EndConnection clears the offline flag, so switching offline mode off needs nothing more, and
    // switching it on must set the flag after this line.
    Drop();
    if (!value || IsConnected()) return;  // a listener may have connected again
    offline = true;
    ReachMaster();
}

ServerKind RoomClient::Server() const {
    if (offline) return ServerKind::MasterServer;
    switch (state) {
        case ClientState::ConnectingToNameServer:
        case ClientState::Authenticating: return ServerKind::NameServer;
        case ClientState::Joined:
        case ClientState::Leaving: return ServerKind::GameServer;
        default: return ServerKind::MasterServer;
    }
}

PeerState RoomClient::GetPeerState() const {
    // No connection counts as a closed one, so offline mode gives Disconnected here although
    // IsConnected is true.
    switch (connection ? connection->GetState() : Connection::State::Closed) {
        case Connection::State::Connecting: return PeerState::Connecting;
        case Connection::State::Authenticating: return PeerState::InitializingApplication;
        case Connection::State::Ready: return PeerState::Connected;
        case Connection::State::Closing: return PeerState::Disconnecting;
        case Connection::State::Closed: break;
    }
    return PeerState::Disconnected;
}

bool RoomClient::JoinRoom(std::string_view name) {
    return RequestJoin(JoinMode::Join, name, {});
}

bool RoomClient::CreateRoom(std::string_view name, const RoomOptions& options) {
    return RequestJoin(JoinMode::Create, name, options);
}

bool RoomClient::JoinOrCreateRoom(std::string_view name, const RoomOptions& options) {
    return RequestJoin(JoinMode::JoinOrCreate, name, options);
}

bool RoomClient::JoinRandomRoom(const Properties& wanted, int maxPlayers) {
    return RequestJoin(JoinMode::Random, "", {.maxPlayers = maxPlayers, .properties = wanted});
}

bool RoomClient::RequestJoin(JoinMode mode, std::string_view name, const RoomOptions& options) {
    // The two refusals differ: without a connection the listeners are told, while a request in the
    // wrong state, such as a second join during the first, is only logged.
    if (!IsConnected()) {
        ReportFailedJoin(mode, protocol::JoinError::Refused, "Not connected");
        return false;
    }
    if (state != ClientState::ConnectedToMasterserver) {
        Log::Error("[Network] Cannot ask for a room in the state {}", EnumName(state));
        return false;
    }
    // State and mode are set before the request goes out, because offline the answer arrives
    // inside Send, and the inbox accepts Joined only in the state Joining.
    state = ClientState::Joining;
    joinMode = mode;
    const protocol::PlayerRecord player{0, local.nickname, local.properties};
    Send(protocol::JoinRoom{mode, gameVersion, std::string(name), options, player, Scenes::ActiveName()});
    return true;
}

void RoomClient::ReportFailedJoin(JoinMode mode, protocol::JoinError error, const std::string& message) {
    // Join and JoinOrCreate share this callback; the other two modes replace it.
    auto callback = &NetListener::OnJoinRoomFailed;
    if (mode == JoinMode::Create) callback = &NetListener::OnCreateRoomFailed;
    if (mode == JoinMode::Random) callback = &NetListener::OnJoinRandomFailed;
    Tell(callback, int16_t(error), message);
}

bool RoomClient::LeaveRoom() {
    if (!InRoom()) return false;
    // InRoom is false from here on, so setters and events do nothing more. Room and Players stay
    // readable until the Left notice comes.
    state = ClientState::Leaving;
    Send(protocol::LeaveRoom{});
    return true;
}

bool RoomClient::FindFriends(const std::vector<std::string>& userIds) {
    if (offline || !IsConnectedAndReady()) return false;
    Send(protocol::FindFriends{gameVersion, userIds});
    return true;
}

const NetRoom& RoomClient::Room() const {
    if (players.empty()) ThrowFault("this client is in no room");
    return room;
}

void RoomClient::SetRoomProperties(const Properties& changes) {
    if (!InRoom()) return;
    // Counts here at once but tells nobody; listeners hear of it when a SetRoom notice comes in.
    protocol::Merge(room.properties, changes);
    Send(protocol::SetRoom{.changes = changes});
}

void RoomClient::SetRoomOpen(bool open) {
    if (!InRoom()) return;
    room.open = open;
    Send(protocol::SetRoom{.open = open});
}

void RoomClient::SetRoomVisible(bool visible) {
    if (!InRoom()) return;
    room.visible = visible;
    Send(protocol::SetRoom{.visible = visible});
}

Ref<NetPlayer> RoomClient::FindPlayer(int actorNumber) const {
    const auto found = std::ranges::find(players, actorNumber, [](Ref<NetPlayer> player) { return player->actor; });
    return found == players.end() ? nullptr : *found;
}

NetPlayer& RoomClient::PlayerOf(int actorNumber) {
    if (actorNumber == local.actor) return local;
    // Makes an entry for a number not seen before, without adding it to players. A map keeps its
    // elements in place, so the reference stays good while others are added.
    NetPlayer& player = others[actorNumber];
    player.actor = actorNumber;
    return player;
}

Ref<NetPlayer> RoomClient::MasterClient() const {
    // Offline but outside a room, no player carries the master flag, yet this client counts as
    // master.
    if (offline) return const_cast<NetPlayer&>(local);
    const auto found = std::ranges::find_if(players, [](Ref<NetPlayer> player) { return player->master; });
    return found == players.end() ? nullptr : *found;
}

bool RoomClient::SetMasterClient(const NetPlayer& player) {
    if (!InRoom() || !local.master || player.local) return false;
    Send(protocol::SetMaster{player.actor});
    return true;
}

void RoomClient::SetNickname(std::string nickname) {
    local.nickname = std::move(nickname);
    // Nothing is sent while a join is under way. The inbox compares the local player with what the
    // join carried and sends the difference once it is in.
    if (InRoom()) Send(protocol::SetPlayer{.actor = local.actor, .nickname = local.nickname});
}

void RoomClient::SetPlayerProperties(const Properties& changes) {
    protocol::Merge(local.properties, changes);
    if (InRoom()) Send(protocol::SetPlayer{.actor = local.actor, .changes = changes});
}

bool RoomClient::RaiseEvent(uint8_t code, const Value& content, EventOptions options) {
    if (!InRoom()) return false;
    // Taken out of its slot while it is sent, so that an event raised from inside the send gets a buffer of its own.
    Bytes payload = std::exchange(eventPayload, {});
    // The buffer still holds the last event; this empties it and keeps its memory.
    payload.clear();
    // Room at once for the largest that a game usually raises, so that one a little longer than the last does not
    // allocate in the middle of play.
    constexpr size_t kUsualLargestEvent = 1024;
    payload.reserve(kUsualLargestEvent);
    protocol::Encoder(payload).Put(content);
    Send(protocol::RaiseEvent{code, options.echo, payload}, options.delivery);
    eventPayload = std::move(payload);
    return true;
}

double RoomClient::SharedTime() const {
    if (players.empty()) return 0.0;
    // A better ping may move roomOpenedAt later and so make the room look younger. If 5000 ms were
    // given out and the new estimate says 4980, this stays at 5000 until the estimate has caught
    // up.
    latestRoomAge = std::max(latestRoomAge, protocol::Clock::Now() - roomOpenedAt);
    return double(latestRoomAge) / 1000.0;
}

void RoomClient::Send(const protocol::Request& request, Delivery delivery) {
    if (offline) return AnswerOffline(request);
    // Without a connection the request is dropped silently.
    if (!connection) return;
    encoded.clear();
    protocol::Encoder(encoded).Put(request);
    connection->Send(encoded, delivery);
}

void RoomClient::Flush() {
    if (connection) connection->Flush();
}

void RoomClient::Dispatch() {
    const uint32_t current = session;
    const auto mayGoOn = [&] { return session == current && !paused; };

    // The count is taken once, so answers queued during the loop wait for the next Dispatch.
    // Otherwise a listener that raises an echoed event for each one it hears would never let the
    // loop end.
    for (size_t due = offlineAnswers.size(); due > 0 && mayGoOn(); --due) {
        // Taken out of the queue before it is handled, because handling it may end the session and
        // clear the queue.
        const Bytes answer = std::move(offlineAnswers.front());
        offlineAnswers.pop_front();
        Receive(answer);
    }
    if (!connection || session != current) return;

    connection->Poll();
    FollowHandshake();
    // The buffer is borrowed for the loop, so that a message that dispatches again cannot overwrite it.
    protocol::Packet packet = std::move(received);
    const auto giveBack = [&] { received = std::move(packet); };
    while (mayGoOn()) {
        if (!connection->Receive(packet)) break;
        // A packet that fails to decode is a fault only while its session lasts. If handling it
        // ended the session, the loop condition stops the work.
        if (Receive(packet.bytes) || session != current) continue;
        Log::Error("[Network] The server sent a malformed message");
        giveBack();
        return EndConnection(DisconnectCause::Exception);
    }
    giveBack();
    // Must come before the connection is used again: a listener may have ended it, which leaves
    // the pointer empty, or dialled a new one.
    if (session != current) return;
    // Looked at after the loop, so that messages which came before the close are still handled,
    // unless the client is paused.
    if (connection->GetState() == Connection::State::Closed) return EndConnection(connection->Cause());
    PingIfDue();
}

void RoomClient::FollowHandshake() {
    const bool dialled = state == ClientState::ConnectingToNameServer || state == ClientState::ConnectingToMasterserver;
    // Read once, before any listener runs, because OnConnected may end the connection and the
    // pointer with it. If the connection got from dialling to Ready between two polls, both
    // callbacks come in this one call.
    const Connection::State reached = connection->GetState();
    if (dialled && (reached == Connection::State::Authenticating || reached == Connection::State::Ready)) {
        state = ClientState::Authenticating;
        Tell(&NetListener::OnConnected);
    }
    if (state == ClientState::Authenticating && reached == Connection::State::Ready) ReachMaster();
}

void RoomClient::ReachMaster() {
    state = ClientState::ConnectedToMasterserver;
    Tell(&NetListener::OnConnectedToMaster);
}

void RoomClient::ForgetRoom() {
    if (players.empty()) return;
    // A listener may join another room, whose players must not be swept away with these.
    const std::map<int, NetPlayer> former = std::exchange(others, {});
    players.clear();
    local.actor = -1;
    local.master = false;
    // The former players live until this function returns, so references to them still hold inside
    // the callback, although players is already empty.
    Tell(&NetListener::OnLeftRoom);
}

void RoomClient::EndConnection(DisconnectCause cause) {
    Backend::HangUp(std::move(connection));
    offlineAnswers.clear();
    // Tells the loops in Dispatch and Receive further up the stack to stop.
    ++session;
    offline = false;
    pingMs = 0;
    nextPingAt = 0;
    // All is reset before the first listener hears, so that one may connect again from OnLeftRoom
    // or OnDisconnected without its new state being overwritten here.
    state = ClientState::Disconnected;
    ForgetRoom();
    if (cause == DisconnectCause::InvalidAuthentication) {
        Tell(&NetListener::OnCustomAuthenticationFailed, "The user id is not that of this installation's key");
    }
    Tell(&NetListener::OnDisconnected, cause);
}

void RoomClient::PingIfDue() {
    const protocol::Millis now = protocol::Clock::Now();
    // While paused, the pong would lie unread and the wait would count as round trip.
    if (paused || !IsConnectedAndReady() || now < nextPingAt) return;
    nextPingAt = now + kPingInterval;
    Send(protocol::Ping{now}, Delivery::Unreliable);
    // Sent off at once, because time spent waiting for the next regular flush would be measured as
    // part of the round trip.
    Flush();
}

}  // namespace qh
