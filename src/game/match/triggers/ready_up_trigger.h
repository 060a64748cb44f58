#pragma once

#include "engine/audio/sound.h"
#include "game/core/types/game_types.h"
#include "game/net/base_network_object.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class GameMode;

/// A place in the level where the local player, standing and facing its way for a moment, readies up for a mode. One
/// player takes it at a time, and every client sees who has.
class ReadyUpTrigger : public BaseNetworkObjectWithRoomCallbacks {
public:
    static void Describe(Type<ReadyUpTrigger>& type);

    void ShowVisuals(bool enabled);
    void ResetTrigger() { validWaitTime = -1.0f; }
    void OnClientTriggeredActions();
    /// Whether the trigger is taken, and by which player avatar; -1 for none.
    void SyncTriggerState(bool used, int avatarViewID);

    bool IsTaken() const { return disabled; }
    Ref<AvatarBase> CachedAvatar() const { return cachedAvatar; }

    Ref<GameMode> gameMode;
    Team team = Team::Undefined;         ///< given to whoever readies here
    bool requirePlayerAlignment = true;  ///< the player must face the trigger's forward direction
    float delayBeforeTriggeringSecs = 0.25f;
    bool autoDisableAfterTriggered = false;
    bool syncStateOverNetwork = true;
    Ref<ActionFlow> onMasterTriggeredActions;
    Ref<ActionFlow> onClientTriggeredActions;
    Ref<Object> enabledVisualIndicator;   ///< shown while free
    Ref<Object> disabledVisualIndicator;  ///< shown while taken
    SoundRef readySound;
    SoundRef notReadySound;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnPlayerEnteredRoom(NetPlayer& newPlayer) override;
    void OnPlayerLeftRoom(NetPlayer& otherPlayer) override;

    void OnGameModeRestarted(Ref<GameMode> mode);
    /// To every client, and to those who join later, or here alone.
    void ShareState(bool used, int avatarViewID);

    bool disabled = false;        ///< taken
    float validWaitTime = -1.0f;  ///< game seconds at which the player inside readies; -1 while not counting
    Ref<AvatarBase> cachedAvatar;
    Ref<NetPlayer> cachedOwner;  ///< who took it; their avatar may be gone before the room says they left
};

}  // namespace qh
