#pragma once

#include "engine/net/net_player.h"
#include "protocol/delivery.h"

namespace qh {

using protocol::DisconnectCause;

/// Hears what happens to a RoomClient, from AddListener until RemoveListener or its own end. It must also be Tracked.
class NetListener {
public:
    virtual ~NetListener() = default;

    virtual void OnConnected() {}
    /// Ready to join: after connecting, after going offline, and after leaving a room.
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
    /// The server did not believe who this client is. OnDisconnected follows.
    virtual void OnCustomAuthenticationFailed(const std::string& /*message*/) {}

    virtual void OnFriendListUpdate(const std::vector<FriendInfo>& /*friends*/) {}
    /// OnJoinedRoom follows.
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(int16_t /*returnCode*/, const std::string& /*message*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(int16_t /*returnCode*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(int16_t /*returnCode*/, const std::string& /*message*/) {}
    /// Also when the connection ends in a room.
    virtual void OnLeftRoom() {}

    virtual void OnPlayerEnteredRoom(NetPlayer& /*newPlayer*/) {}
    /// The player is off the list, and their objects are still there.
    virtual void OnPlayerLeftRoom(NetPlayer& /*otherPlayer*/) {}
    virtual void OnRoomPropertiesUpdate(const Properties& /*changed*/) {}
    virtual void OnPlayerPropertiesUpdate(NetPlayer& /*player*/, const Properties& /*changed*/) {}
    /// When the master has left, this comes before OnPlayerLeftRoom.
    virtual void OnMasterClientSwitched(NetPlayer& /*newMaster*/) {}

    virtual void OnEvent(uint8_t /*code*/, const Value& /*content*/, const CallInfo& /*info*/) {}
};

}  // namespace qh
