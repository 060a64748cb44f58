#pragma once

#include "engine/graph/variable.h"
#include "game/core/lists/fast_list.h"
#include "game/net/base_network_object.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class AvatarTrigger;

/// Triggers that tell every client which of them are taken; once enough are at once, all run one flow.
class AvatarTriggerGroup : public BaseNetworkObject {
public:
    static void Describe(Type<AvatarTriggerGroup>& type);

    /// `avatar` may be null.
    virtual void SendTriggerActivated(AvatarTrigger& trigger, Ref<AvatarBase> avatar, bool triggered);
    /// Arms the group again; content calls it.
    void OnEnabled();
    bool Used() const { return used; }
    /// By name, as every client numbers them.
    const FastList<Ref<AvatarTrigger>>& AllTriggers() const { return allTriggers; }
    const FastList<Ref<AvatarTrigger>>& ActivatedTriggers() const { return activatedTriggers; }

    Ref<ActionFlow> triggerActions;
    bool useLevelGlobalsNumPlayers = false;
    int numAvatarsToActivate = 0;  ///< below 1: every trigger

protected:
    void OnStart() override;

private:
    void OnTriggerActivated(int triggerIdx, bool triggered, int avatarViewID);
    void OnTriggersActivated();
    void Check();

    bool used = false;
    int numTriggers = 0;
    FastList<Ref<AvatarTrigger>> allTriggers;
    FastList<Ref<AvatarTrigger>> activatedTriggers;
    Ref<VariableOf<int>> numPlayers;  ///< of the level's globals
};

}  // namespace qh
