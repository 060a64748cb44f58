#pragma once

#include "engine/audio/sound.h"
#include "game/core/lists/fast_list.h"
#include "game/net/base_network_object.h"

namespace qh {

class ActionFlow;
class AvatarPlayer;
class UIEventState;

/// A hub launch station. Players who step up to its panel join it on every client; a level script's launch sends
/// them together into one match, each client starting its player's launch actions in turn.
class EventLauncher : public BaseNetworkObjectWithRoomCallbacks {
public:
    static void Describe(Type<EventLauncher>& type);

    /// One place only, or the panel's private switch.
    bool IsPrivate() const;
    /// A private station that has none yet gets a new GUID.
    const std::string& GetRoomGUID();
    int GetNumPlayersLaunched() const { return numPlayersLaunched; }
    /// The last launch goes to a room of its own: it took several players who stood here together, or is private.
    bool LaunchesTogether() const { return numPlayersLaunched != 1 || IsPrivate(); }
    int GetNumJoined() const { return joinedPlayers.Count(); }
    bool IsOverFull() const { return joinedPlayers.Count() > maxPlayers; }
    bool IsPendingLaunch() const { return pendingLaunch; }
    /// The local player is on his way from here: the launch is pending, or its actions still run (a search, say).
    bool IsLaunching() const;
    const FastList<Ref<AvatarPlayer>>& JoinedPlayers() const { return joinedPlayers; }
    /// Not while the player teleports, where the station needs locomotion.
    bool CanLaunch() const;

    /// Only the local player joins and leaves.
    void JoinEvent(Ref<AvatarPlayer> avatar);
    void LeaveEvent(Ref<AvatarPlayer> avatar);
    void LaunchEvent();

    int maxPlayers = 6;  ///< 1 makes the station private
    bool requiresLocomotion = false;
    Ref<ActionFlow> launchActions;  ///< on each launched player's client; room nodes read the launcher from there
    Ref<ActionFlow> tooManyActions;
    bool launchWithOthers = true;  ///< joins and launches are shared with the other clients
    SoundRef joinedSound;
    SoundRef unjoinedSound;

protected:
    virtual void OnJoinEvent(int playerViewID, bool joining);
    virtual void OnLaunchEvent(std::string roomName, int numPlayers);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnPlayerEnteredRoom(NetPlayer& newPlayer) override;
    void OnPlayerLeftRoom(NetPlayer& otherPlayer) override;

    void StartLaunchActions();
    Routine ShowPrivateOptionsAfterTooMany();

    Ref<UIEventState> ui;
    std::string roomGUID;
    bool pendingLaunch = false;
    int numPlayersLaunched = 0;
    FastList<Ref<AvatarPlayer>> joinedPlayers;
};

}  // namespace qh
