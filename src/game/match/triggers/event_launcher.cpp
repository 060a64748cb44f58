/*
 * Gathers players at a station and launches them together, staggered, into a room named by a GUID.
 * Each client keeps its own `joinedPlayers`, fed by OnJoinEvent when players launch with others.
 * LaunchEvent picks the room name and hands over to OnLaunchEvent, over the network for a group or
 * directly for one player. There each client finds its local player's place in the list, schedules
 * StartLaunchActions and empties the list. `pendingLaunch` bars a second launch in the meantime.
 */
#include "game/match/triggers/event_launcher.h"

#include "engine/base/hash.h"
#include "engine/net/network.h"
#include "engine/scene/routine.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/ui/menus/ui_event_state.h"

namespace qh {

namespace {

constexpr float kFirstLaunchSecs = 0.5f;
constexpr float kOthersWaitSecs = 1.5f;  ///< the first joined player goes ahead alone
constexpr float kLaunchIntervalSecs = 0.25f;

/// A random GUID in its hyphenated text form.
std::string NewGuidText() {
    std::string bytes = SecureRandomBytes(16);
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);  // the standard variant
    // Sixteen bytes make 32 digits, cut as 8-4-4-4-12; with the hyphens that is 36 characters.
    const std::string hex = ToHex(bytes);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

}  // namespace

void EventLauncher::Describe(Type<EventLauncher>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), maxPlayers, requiresLocomotion, launchActions, tooManyActions,
              launchWithOthers, joinedSound, unjoinedSound);
    QH_METHODS(type, LaunchEvent)
        // A player's own client says that they join; any client's level script may launch.
        .Remote("OnJoinEvent", &EventLauncher::OnJoinEvent, Sender::Anyone)
        .Remote("OnLaunchEvent", &EventLauncher::OnLaunchEvent, Sender::Anyone);
}

void EventLauncher::OnCreate() {
    BaseNetworkObjectWithRoomCallbacks::OnCreate();
    ui = GetComponent<UIEventState>();
}

void EventLauncher::OnEnable() {
    BaseNetworkObjectWithRoomCallbacks::OnEnable();
    // A launch left pending when the object was disabled would otherwise make LaunchEvent return
    // at once from then on.
    pendingLaunch = false;
}

bool EventLauncher::IsLaunching() const {
    // The flag covers the wait before the actions, and the running flow covers the time after.
    return pendingLaunch || (launchActions && launchActions->IsRunning());
}

bool EventLauncher::IsPrivate() const {
    return maxPlayers == 1 || (ui && ui->LaunchPrivateRoom());
}

const std::string& EventLauncher::GetRoomGUID() {
    // Made on first request for a private event and kept, so repeated calls give the same name
    // until a launch replaces it.
    if (roomGUID.empty() && IsPrivate()) roomGUID = NewGuidText();
    return roomGUID;
}

bool EventLauncher::CanLaunch() const {
    return !(requiresLocomotion && GameManager::EnableTeleport());
}

// Joining.

void EventLauncher::JoinEvent(Ref<AvatarPlayer> avatar) {
    if (!avatar || !avatar->IsLocalPlayer()) return;
    if (joinedSound) joinedSound.Play();
    if (!launchWithOthers) {
        joinedPlayers.AddUnique(avatar);
    } else if (netView) {
        // The list is not changed here: this client is among the receivers and adds its player in
        // OnJoinEvent like the others.
        netView->Call(&EventLauncher::OnJoinEvent, To::All, avatar->ViewID(), true);
    }
}

void EventLauncher::LeaveEvent(Ref<AvatarPlayer> avatar) {
    if (!avatar || !avatar->IsLocalPlayer()) return;
    if (unjoinedSound) unjoinedSound.Play();
    if (!launchWithOthers) {
        joinedPlayers.RemoveFast(avatar);
    } else if (netView) {
        netView->Call(&EventLauncher::OnJoinEvent, To::All, avatar->ViewID(), false);
    }
}

void EventLauncher::OnJoinEvent(int playerViewID, bool joining) {
    const Ref<AvatarPlayer> avatar = AvatarBase::FindAvatar(playerViewID).As<AvatarPlayer>();
    // Any client may send this call, so a join or leave counts only if the sender controls the
    // avatar. An id with no avatar here just leads to the clean-up of nulls.
    if (avatar && !(avatar->netView && avatar->netView->IsControlledBy(Network::CurrentCall()))) {
        Log::Warning("[EventLauncher] {}: a join for another's avatar {}", Name(), playerViewID);
        return;
    }
    if (avatar) {
        if (joining) {
            joinedPlayers.AddUnique(avatar);
        } else {
            joinedPlayers.RemoveFast(avatar);
        }
    }
    joinedPlayers.RemoveNulls();
}

void EventLauncher::OnPlayerEnteredRoom(NetPlayer& newPlayer) {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local || !joinedPlayers.Contains(local) || !netView) return;
    // Each client speaks for its own player alone, so the newcomer builds the list from one call
    // per joined player.
    netView->Call(&EventLauncher::OnJoinEvent, Ref<NetPlayer>(newPlayer), local->ViewID(), true);
}

void EventLauncher::OnPlayerLeftRoom(NetPlayer& otherPlayer) {
    // The registries have dropped the leaver's avatar by now, so it is known only by the owner of its view.
    for (int i = joinedPlayers.Count() - 1; i >= 0; --i) {
        // Going from the end, a removal does not disturb the indexes still to be visited.
        const Ref<AvatarPlayer> avatar = joinedPlayers[i];
        if (avatar && avatar->netView && avatar->netView->Owner() == &otherPlayer) joinedPlayers.RemoveAtFast(i);
    }
    joinedPlayers.RemoveNulls();
}

// Launching.

void EventLauncher::LaunchEvent() {
    if (pendingLaunch) return;
    if (IsOverFull()) {
        // With no actions for a station that is too full, the launch is simply dropped.
        if (!tooManyActions) return;
        const bool hasOptions = ui && ui->ShowPrivateRoomOptions(false);
        tooManyActions->RestartActions();
        if (hasOptions) StartRoutine(ShowPrivateOptionsAfterTooMany());
        return;
    }

    // Set before the call goes out, so that a second press is ignored while it is under way;
    // OnLaunchEvent then keeps or clears it.
    pendingLaunch = true;
    numPlayersLaunched = joinedPlayers.Count();
    roomGUID.clear();
    // Two players launching together get a new name that the call carries to both. A lone player
    // in an event that is not private launches with an empty name.
    if (IsPrivate() || (launchWithOthers && numPlayersLaunched > 1)) roomGUID = NewGuidText();
    if (numPlayersLaunched > 1 && netView) {
        netView->Call(&EventLauncher::OnLaunchEvent, To::AllViaServer, roomGUID, numPlayersLaunched);
        return;
    }
    // A launch of one is this client's alone: the others hear that its player has gone from the station, or they
    // would count him in with whoever comes next, while he may still stand here (searching for a match, say).
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (launchWithOthers && netView && local && joinedPlayers.Contains(local)) {
        netView->Call(&EventLauncher::OnJoinEvent, To::Others, local->ViewID(), false);
    }
    OnLaunchEvent(roomGUID, numPlayersLaunched);
}

Routine EventLauncher::ShowPrivateOptionsAfterTooMany() {
    while (tooManyActions && tooManyActions->IsRunning()) co_await NextFrame();
    if (ui) ui->ShowPrivateRoomOptions(true);
}

void EventLauncher::OnLaunchEvent(std::string roomName, int numPlayers) {
    roomGUID = std::move(roomName);
    // The count may come from another client, so a negative one is raised to zero.
    numPlayersLaunched = std::max(numPlayers, 0);

    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // Must be read before the list is cleared below; -1 means that the local player is not taking
    // part.
    const int order = local ? joinedPlayers.IndexOf(local) : -1;
    if (order >= 0 && (!ui || ui->InRange(local->Position()))) {
        pendingLaunch = true;
        local->AutoHolsterWeapons();
        if (ui) ui->Hide();
        // The first player starts after 0.5 s, the second after 1.5 + 0.25 + 0.5 = 2.25 s, the
        // third after 2.5 s.
        const float delay =
            (order > 0 ? kOthersWaitSecs : 0.0f) + kLaunchIntervalSecs * static_cast<float>(order) + kFirstLaunchSecs;
        CallAfter(delay, &EventLauncher::StartLaunchActions);
    } else {
        pendingLaunch = false;
    }
    // Cleared on clients that stay behind too, so that the next group starts from an empty list.
    joinedPlayers.Clear();
}

void EventLauncher::StartLaunchActions() {
    // Started before the flag is cleared, so that IsLaunching does not turn false between the two.
    if (launchActions) launchActions->RestartActions();
    pendingLaunch = false;
}

}  // namespace qh
