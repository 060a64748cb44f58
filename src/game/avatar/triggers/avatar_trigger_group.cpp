/*
 * Numbers the triggers below a group and keeps, on each client, the list of those that are taken.
 * A trigger reports through SendTriggerActivated, which sends its index to all clients;
 * OnTriggerActivated updates the list there and calls Check. Check goes on only on the master
 * client, which compares the count with its target and has all clients run the flow through
 * OnTriggersActivated. The used flag then blocks another run until OnEnabled clears it.
 */
#include "game/avatar/triggers/avatar_trigger_group.h"

#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "game/avatar/avatar_base.h"
#include "game/avatar/triggers/avatar_trigger.h"
#include "game/flow/action_flow.h"

namespace qh {

void AvatarTriggerGroup::Describe(Type<AvatarTriggerGroup>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), triggerActions, useLevelGlobalsNumPlayers, numAvatarsToActivate);
    // Levels re-arm a group by name.
    QH_METHODS(type, OnEnabled);
    type
        // Any client tells of its own local player, so anyone may send this one.
        .Remote("OnTriggerActivated", &AvatarTriggerGroup::OnTriggerActivated, Sender::Anyone)
        .Remote("OnTriggersActivated", &AvatarTriggerGroup::OnTriggersActivated, Sender::Master);
}

void AvatarTriggerGroup::OnStart() {
    std::vector<Ref<AvatarTrigger>> found = GetComponentsInChildren<AvatarTrigger>(Inactive::Include);
    // The index in this order is what travels over the network, so clients must sort alike.
    // Triggers that share a name keep the order in which they were found.
    std::ranges::stable_sort(found, {}, [](const Ref<AvatarTrigger>& trigger) { return trigger->Name(); });
    allTriggers.Clear();
    for (const Ref<AvatarTrigger>& trigger : found) {
        trigger->SetTriggerGroup(this);
        allTriggers.Add(trigger);
    }
    numTriggers = allTriggers.Count();

    if (!useLevelGlobalsNumPlayers) return;
    const Ref<Blackboard> globals = Blackboard::FindGlobal("levelGlobals");
    if (!globals) return Log::Error("[AvatarTriggerGroup] could not find !levelGlobals blackboard!");
    // The variable is kept, not its value, so Check reads the number as it stands at that moment.
    numPlayers = globals->GetVariable<int>("numPlayers");
    if (!numPlayers) return Log::Error("[AvatarTriggerGroup] could not find 'numPlayers' in !levelGlobals blackboard!");
    Log::Error("[AvatarTriggerGroup] Setup for {} player(s)", numPlayers->value);
}

void AvatarTriggerGroup::SendTriggerActivated(AvatarTrigger& trigger, Ref<AvatarBase> avatar, bool triggered) {
    const int index = allTriggers.IndexOf(&trigger);
    Log::Error("TRIGGER ACTIVATED: {} triggered: {}", index, triggered ? "True" : "False");
    const int viewID = avatar ? avatar->ViewID() : -1;
    if (netView) netView->Call(&AvatarTriggerGroup::OnTriggerActivated, To::All, index, triggered, viewID);
}

void AvatarTriggerGroup::OnTriggerActivated(int triggerIdx, bool triggered, int avatarViewID) {
    // A trigger may have gone since the group numbered them.
    if (const Ref<AvatarTrigger> trigger =
            triggerIdx >= 0 && triggerIdx < allTriggers.Count() ? allTriggers[triggerIdx] : nullptr) {
        if (triggered) {
            // A repeated report for the same trigger still counts once.
            activatedTriggers.AddUnique(trigger);
        } else {
            activatedTriggers.Remove(trigger);
        }
        trigger->SetCurrentAvatar(avatarViewID);
        trigger->ShowVisuals(triggered);
    }
    Check();
}

void AvatarTriggerGroup::Check() {
    if (!Network::IsMasterClient() || used) return;
    // With a level value of 3 the target is 3, whatever the other fields say. Without one,
    // numAvatarsToActivate = 2 gives 2, and 0 gives the number of triggers found.
    const int target = numPlayers ? numPlayers->value : numAvatarsToActivate >= 1 ? numAvatarsToActivate : numTriggers;
    const int occupied = activatedTriggers.Count();
    // The match is exact: 3 taken triggers do not fire a target of 2. The lower bound keeps a
    // target of 0 from firing with nobody inside.
    if (occupied < 1 || occupied != target) return;
    Log::Error("[AvatarTriggerGroup] Triggering: Count = {} CheckCount = {}", occupied, target);
    netView->Call(&AvatarTriggerGroup::OnTriggersActivated, To::AllViaServer);
}

void AvatarTriggerGroup::OnTriggersActivated() {
    // The master sets used only when this message arrives, so it may send a second one before
    // that; the second ends here.
    if (used) return;
    if (triggerActions) triggerActions->RestartActions();
    used = true;
}

void AvatarTriggerGroup::OnEnabled() {
    used = false;
    // A trigger that is still occupied has to report again before it counts.
    activatedTriggers.Clear();
}

}  // namespace qh
