#pragma once

#include "engine/audio/sound.h"
#include "engine/graph/variable.h"
#include "game/core/lists/fast_list.h"
#include "game/net/base_network_object.h"

namespace qh {

class ActionFlow;
class AvatarBase;

/// Fires its flow once both teams have filled their triggers below it, or when its time runs out.
class TeamTriggerGroup : public BaseNetworkObject {
public:
    static void Describe(Type<TeamTriggerGroup>& type);

    /// Starts a new count, and the time-out when that is on.
    void StartTimeout();
    /// On the master, for a player who entered a trigger of their team.
    void OnTriggerActivated(Ref<AvatarBase> avatar);
    void CheckTriggers();
    void OnAvatarAdded();
    void OnTriggersActivated();

    bool IsUsed() const { return used; }

    Ref<ActionFlow> triggerActions;
    bool enableTimeout = false;
    float timeOutSecs = 15.0f;
    bool autoStartOnEnable = false;  ///< empties the lists and starts the time-out when enabled
    SoundRef activatedSound;
    bool useLevelGlobalsNumPlayers = false;  ///< count the players of the level's "numPlayers"

private:
    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;

    bool used = false;
    int numTriggers = 0;
    Ref<VariableOf<int>> numPlayers;
    float timeOutTime = 0.0f;  ///< game seconds; 0 while not running
    FastList<Ref<AvatarBase>> redTeam;
    FastList<Ref<AvatarBase>> blueTeam;
};

}  // namespace qh
