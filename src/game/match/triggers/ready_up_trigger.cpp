/*
 * Lets the local player ready up by staying in a volume, and keeps who holds it in step between
 * clients. OnTriggerStay checks the player and runs a short wait, then tells the game mode and
 * shares the state; OnTriggerExit takes both back. Either way the change ends in SyncTriggerState,
 * which sets the holder, visuals and sounds. The master client also brings newcomers up to date
 * and frees the trigger when its holder leaves the room.
 */
#include "game/match/triggers/ready_up_trigger.h"

#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {
namespace {

/// About 18 degrees either way.
constexpr float kMinAlignment = 0.95f;

}  // namespace

void ReadyUpTrigger::Describe(Type<ReadyUpTrigger>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), gameMode, team, requirePlayerAlignment, delayBeforeTriggeringSecs,
              autoDisableAfterTriggered, syncStateOverNetwork, onMasterTriggeredActions, onClientTriggeredActions,
              enabledVisualIndicator, disabledVisualIndicator, readySound, notReadySound);
    type
        // Each player shares the trigger that they take or free.
        .Remote("SyncTriggerState", &ReadyUpTrigger::SyncTriggerState, Sender::Anyone);
}

void ReadyUpTrigger::OnCreate() {
    BaseNetworkObjectWithRoomCallbacks::OnCreate();
    GetObject().SetLayer(Layer::AvatarTrigger);
    // Held from creation to destruction, not from enable to disable, so a restart also reaches the
    // trigger while it is inactive.
    GameMode::OnGameModeRestarted.Subscribe(this, &ReadyUpTrigger::OnGameModeRestarted);
}

void ReadyUpTrigger::OnDestroy() {
    // The event belongs to the class GameMode and can outlast this trigger, so the handler must
    // not stay behind.
    GameMode::OnGameModeRestarted.Unsubscribe(this);
}

void ReadyUpTrigger::OnEnable() {
    BaseNetworkObjectWithRoomCallbacks::OnEnable();
    if (!gameMode) {
        Log::Error("[ReadyUpTrigger] gameMode is null, disabling ({})", Name());
        GetObject().SetActive(false);
        return;
    }
    // Enabling counts as a restart of its own mode: the trigger becomes free, shows that, and
    // stops any wait.
    OnGameModeRestarted(gameMode);
}

void ReadyUpTrigger::OnGameModeRestarted(Ref<GameMode> mode) {
    // The event is shared by all game modes, so restarts of the others are passed over.
    if (mode != gameMode) return;
    disabled = false;
    ShowVisuals(true);
    validWaitTime = -1.0f;
}

void ReadyUpTrigger::ShowVisuals(bool enabled) {
    if (enabledVisualIndicator) enabledVisualIndicator->SetActive(enabled);
    if (disabledVisualIndicator) disabledVisualIndicator->SetActive(!enabled);
}

void ReadyUpTrigger::OnClientTriggeredActions() {
    if (onClientTriggeredActions) onClientTriggeredActions->RestartActions();
}

void ReadyUpTrigger::OnTriggerStay(Collider& other) {
    if (disabled || !gameMode) return;
    const Ref<AvatarBase> avatar = other.GetObject().GetComponentInParent<AvatarBase>();
    // Besides other clients' avatars, this turns away a player who is already ready, perhaps
    // through another trigger, and anyone while a holder is recorded.
    if (!avatar || !avatar->IsLocalPlayer() || gameMode->IsReady(avatar) || cachedAvatar) return;
    // A client that has just come into the room cannot ready anyone until the match's state has reached it: the ring
    // waits for that, rather than take a player whose word would never go out.
    if (gameMode->serverState() == GameMode::ServerState::Undefined) return;

    if (requirePlayerAlignment) {
        Vec3 facing = CameraTracker::forward();
        // Taking the trigger's own height leaves the tilt of the head out of the test. For a
        // trigger facing (0, 0, 1), a gaze of (0, -0.6, 0.8) becomes (0, 0, 0.8) and gives 1 once
        // normalised; a level gaze turned 30 degrees aside gives about 0.87 and fails.
        facing.y = Forward().y;
        if (Dot(Normalized(facing), Forward()) < kMinAlignment) {
            // Looking away drops the wait, so the full delay has to run again.
            validWaitTime = -1.0f;
            return;
        }
    }
    // Only the first valid stay sets the deadline. With a delay of 0.25, a wait begun at 10 s ends
    // at the first stay at or after 10.25 s.
    if (validWaitTime < 0.0f) validWaitTime = Time::Now() + delayBeforeTriggeringSecs;
    if (Time::Now() < validWaitTime) return;

    Log::Error("[ReadyUpTrigger] Player READY: {} | {} Team: {} time = {}", Name(), avatar->PlayerName(),
               EnumName(team), Time::Now());
    gameMode->SetPlayerReady(avatar, team, true);
    // The holder and the taken flag are set here before the state is shared, so a further stay
    // cannot ready the player twice, whenever the shared call runs.
    cachedAvatar = avatar;
    OnClientTriggeredActions();
    disabled = true;
    ShareState(true, avatar->ViewID());
    validWaitTime = -1.0f;
}

void ReadyUpTrigger::OnTriggerExit(Collider& other) {
    const Ref<AvatarBase> avatar = other.GetObject().GetComponentInParent<AvatarBase>();
    // Only the avatar that took the trigger frees it; a local player who walks out while someone
    // else holds it changes nothing.
    if (!avatar || !avatar->IsLocalPlayer() || avatar != cachedAvatar) return;
    Log::Error("[ReadyUpTrigger] Player NOT READY {} | {} time = {}", Name(), avatar->PlayerName(), Time::Now());
    if (gameMode) gameMode->SetPlayerReady(cachedAvatar, Team::Undefined, false);
    disabled = false;
    ShareState(false, -1);
    validWaitTime = -1.0f;
    cachedAvatar = nullptr;
}

void ReadyUpTrigger::ShareState(bool used, int avatarViewID) {
    if (syncStateOverNetwork && HasView()) {
        netView->Call(&ReadyUpTrigger::SyncTriggerState, To::AllBuffered, used, avatarViewID);
    } else {
        // Both branches end in the same method, so a trigger without a view gets the same visuals,
        // sounds and flow.
        SyncTriggerState(used, avatarViewID);
    }
}

void ReadyUpTrigger::SyncTriggerState(bool used, int avatarViewID) {
    disabled = used;
    cachedAvatar =
        avatarViewID == -1 ? nullptr : Ref<AvatarBase>(AvatarBase::FindAvatar(avatarViewID).As<AvatarPlayer>());
    // Each client works out the owner for itself, so whichever one is master when the holder
    // leaves can recognise them.
    cachedOwner = cachedAvatar ? cachedAvatar->OwnerPlayer() : nullptr;
    if (!used) {
        ShowVisuals(true);
        notReadySound.PlayAt(Position());
        return;
    }
    ShowVisuals(false);
    // The master's flow runs when the trigger is taken, not when it is freed, and on one client
    // only, whoever took it.
    if (Network::IsMasterClient() && onMasterTriggeredActions) onMasterTriggeredActions->RestartActions();
    readySound.PlayAt(Position());
}

void ReadyUpTrigger::OnPlayerEnteredRoom(NetPlayer& newPlayer) {
    if (!Network::IsMasterClient() || !syncStateOverNetwork || !HasView() || newPlayer.IsLocal()) return;
    // Goes to the newcomer alone. The holder travels as a view ID, which the receiver looks up
    // among its own avatars.
    netView->Call(&ReadyUpTrigger::SyncTriggerState, Ref<NetPlayer>(&newPlayer), disabled,
                  cachedAvatar ? cachedAvatar->ViewID() : -1);
}

void ReadyUpTrigger::OnPlayerLeftRoom(NetPlayer& otherPlayer) {
    // The leaver's avatar has already gone from the registries, so the trigger knows them by the player it kept.
    if (!Network::IsMasterClient() || !disabled || cachedOwner != &otherPlayer) return;
    if (!syncStateOverNetwork || !HasView()) return;
    // Freed before the call goes out, so the test above cannot pass a second time for the same
    // leaver.
    disabled = false;
    netView->Call(&ReadyUpTrigger::SyncTriggerState, To::AllBuffered, false, -1);
}

}  // namespace qh
