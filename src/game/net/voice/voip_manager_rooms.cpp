/*
 * Runs the voice connection as a state machine: requests such as Connect and JoinRoom set a
 * transitional state and call the client, whose callbacks then move the state on. A request that
 * comes too early is kept in pendingConnect, pendingJoinRoom or pendingLeaveRoom, and
 * CarryOutPendingRequests repeats it once the state fits. Leaving a room and failing to join both
 * lead back to Connecting, and OnConnectedToMaster makes that Connected again.
 */
#include "engine/base/enum.h"
#include "engine/net/network.h"
#include "engine/voice/voice_connection.h"
#include "game/net/voice/voip_manager.h"

namespace qh {

using State = VoipConnectionState;

std::string VoipManager::CurrentRoom() const {
    return InRoom() ? voiceConnection->Client().Room().name : "";
}

void VoipManager::Connect() {
    if (!IsInstanceFor("Connect")) return;
    if (Disconnecting()) {
        LogVerbose("[VoipManager] Pending connect ...");
        pendingConnect = true;
        return;
    }
    if (!NotConnected()) return LogVerbose("[VoipManager] Connect: Already connected");
    LogVerbose("[VoipManager] Connecting ...");
    pendingConnect = false;
    state = State::Connecting;
    voiceConnection->Client().Connect();
}

void VoipManager::Disconnect() {
    if (!IsInstanceFor("Disconnect")) return;
    // What waits for an earlier disconnect to finish is called off too.
    pendingConnect = pendingLeaveRoom = false;
    pendingJoinRoom.clear();
    if (NotConnected() || Disconnecting()) return;
    LogVerbose("[VoipManager] Disconnecting ...");
    state = State::Disconnecting;
    voiceConnection->Client().Disconnect();
}

// A join that fails this test waits in pendingJoinRoom, for instance until the system's own voice
// chat ends.
bool VoipManager::CanJoinNow() const {
    return Connected() && inForeground && !IsSystemVoipActive();
}

void VoipManager::JoinRoom(std::string roomName) {
    if (!IsInstanceFor("JoinRoom")) return;
    if (roomName.empty()) return Log::Error("[VoipManager] JoinRoom: Invalid room name");
    // This only starts the leaving, so CanJoinNow fails below and the new room waits until the
    // client is back at the master server.
    if (InRoom()) LeaveRoom();
    if ((NotConnected() || Disconnecting()) && !pendingConnect) {
        return Log::Warning("[VoipManager] Cannot join room if not connected");
    }

    // The newer request overrides a leave that waited for an earlier join.
    pendingLeaveRoom = false;
    if (!CanJoinNow()) {
        LogVerbose("[VoipManager] Pending join room {} ...", roomName);
        pendingJoinRoom = std::move(roomName);
        return;
    }
    LogVerbose("[VoipManager] Joining room {} ...", roomName);
    // An older request must not pass for one that was made during this join.
    if (pendingJoinRoom != roomName) pendingJoinRoom.clear();
    state = State::JoiningRoom;
    // Two releases may each have a game room of this name.
    voiceConnection->Client().gameVersion = Network::Client().gameVersion;
    voiceConnection->Client().JoinOrCreateRoom(roomName, roomOptions);
}

void VoipManager::LeaveRoom() {
    if (!IsInstanceFor("LeaveRoom")) return;
    // A join in progress is not interrupted: the leave waits until OnJoinedRoom has set InRoom.
    if (JoiningRoom()) {
        LogVerbose("[VoipManager] Pending leave room ...");
        pendingLeaveRoom = true;
    } else if (InRoom()) {
        LogVerbose("[VoipManager] Leaving room ...");
        pendingLeaveRoom = false;
        state = State::LeavingRoom;
        voiceConnection->Client().LeaveRoom();
    } else if (!pendingJoinRoom.empty()) {
        LogVerbose("[VoipManager] LeaveRoom: Pending join room cancelled");
        pendingLeaveRoom = false;
        pendingJoinRoom.clear();
    } else if (!LeavingRoom() && !Disconnecting()) {
        Log::Warning("[VoipManager] Cannot leave room if not in one");
    }
}

// Called from OnFrame. Each test checks the state its request needs, so a request that would only
// be postponed again is not made.
void VoipManager::CarryOutPendingRequests() {
    if (pendingConnect && NotConnected()) Connect();
    if (!pendingJoinRoom.empty() && CanJoinNow()) JoinRoom(pendingJoinRoom);
    if (pendingLeaveRoom && InRoom()) LeaveRoom();
}

// Only Disconnecting rejects a callback, since a late one must not undo it. An unexpected state is
// logged, but the callback still takes effect.
bool VoipManager::Accepts(std::string_view callback, bool isExpected) const {
    if (Disconnecting()) return false;
    if (!isExpected) Log::Warning("[VoipManager] {}: Unexpected connection state {}", callback, EnumName(state));
    return true;
}

void VoipManager::OnConnected() {
    LogVerbose("[VoipManager] OnConnected");
    if (Accepts("OnConnected", Connecting())) state = State::Connecting;
}

void VoipManager::OnConnectedToMaster() {
    LogVerbose("[VoipManager] OnConnectedToMaster");
    if (!Accepts("OnConnectedToMaster", Connecting())) return;
    state = State::Connected;
    if (!autoJoinRoom.empty()) JoinRoom(autoJoinRoom);
}

void VoipManager::OnDisconnected(DisconnectCause cause) {
    LogVerbose("[VoipManager] OnDisconnected");
    DisableMicrophone();
    using enum DisconnectCause;
    if (cause != None && cause != DisconnectByServerLogic && cause != DisconnectByClientLogic) {
        Log::Error("[VoipManager] Disconnected: {}", EnumName(cause));
    }
    // Set without asking Accepts, because this is the callback that ends Disconnecting. A
    // pendingConnect survives it and is carried out in a following OnFrame.
    state = State::NotConnected;
}

void VoipManager::OnCreatedRoom() {
    LogVerbose("[VoipManager] OnCreatedRoom");
    // Creating the room is only half of the join; InRoom waits for OnJoinedRoom.
    if (Accepts("OnCreatedRoom", JoiningRoom())) state = State::JoiningRoom;
}

void VoipManager::OnCreateRoomFailed(int16_t returnCode, const std::string& message) {
    AbandonJoin("OnCreateRoomFailed", returnCode, message);
}

void VoipManager::OnJoinRoomFailed(int16_t returnCode, const std::string& message) {
    AbandonJoin("OnJoinRoomFailed", returnCode, message);
}

void VoipManager::OnJoinRandomFailed(int16_t returnCode, const std::string& message) {
    Log::Error("[VoipManager] OnJoinRandomFailed: returnCode = {}, message = {}", returnCode, message);
    OnJoinRoomFailed(returnCode, message);
}

void VoipManager::AbandonJoin(std::string_view callback, int16_t returnCode, const std::string& message) {
    Log::Error("[VoipManager] {}: returnCode = {}, message = {}", callback, returnCode, message);
    if (!Accepts(callback, JoiningRoom())) return;
    pendingLeaveRoom = false;
    // A carried-out request still has its name here. If it were kept, the refused room would be
    // tried again as soon as CanJoinNow holds.
    pendingJoinRoom.clear();
    state = State::Connecting;
}

void VoipManager::OnJoinedRoom() {
    LogVerbose("[VoipManager] OnJoinedRoom");
    if (!Accepts("OnJoinedRoom", JoiningRoom())) return;
    state = State::InRoom;
    // Lets UpdateRecorder try without waiting out an old delay.
    retryTimer = -1.0f;
    IntroduceLocalPlayer();

    // The player may have moved on to another game room meanwhile.
    const std::string wanted = std::exchange(pendingJoinRoom, {});
    // If "B" was asked for while "A" was being joined, this leaves "A" and queues "B"; a repeated
    // request for "A" is dropped. A set pendingLeaveRoom is newer than the wanted room, because
    // JoinRoom clears it, and so the leave wins.
    if (!wanted.empty() && wanted != CurrentRoom() && !pendingLeaveRoom) JoinRoom(wanted);
}

void VoipManager::IntroduceLocalPlayer() {
    RoomClient& voice = voiceConnection->Client();
    NetPlayer& player = Network::Client().LocalPlayer();
    voice.SetNickname(player.Nickname());

    const std::string id = GetPlayerPlatformIDStr(player);
    if (id.empty()) {
        return Log::Error("[VoipManager] OnJoinedRoom: Local player missing '{}' string property", PLATFORM_ID_KEY);
    }
    // The same key is read from the actors of remote voices, to match a voice with its avatar and
    // its mute.
    voice.SetPlayerProperties({{std::string(PLATFORM_ID_KEY), id}});
    LogVerbose("[VoipManager] Associated local voice player {} with {} ({})", voice.LocalPlayer().ActorNumber(),
               player.Nickname(), id);
}

void VoipManager::OnLeftRoom() {
    LogVerbose("[VoipManager] OnLeftRoom");
    DisableMicrophone();
    // Not Connected yet: the next join has to wait for OnConnectedToMaster.
    if (Accepts("OnLeftRoom", InRoom() || LeavingRoom())) state = State::Connecting;
}

}  // namespace qh
