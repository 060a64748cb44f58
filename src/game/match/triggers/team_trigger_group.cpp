/*
 * Collects the players who have reached their team's triggers and starts one flow on every client
 * when both teams are complete or the time runs out. The lists and the clock are acted on by the
 * master client alone, through CheckTriggers and OnFrame. Both send OnTriggersActivated, which
 * runs the flow and marks the group used; StartTimeout clears that mark for another round.
 */
#include "game/match/triggers/team_trigger_group.h"

#include "engine/base/text/log.h"
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_base.h"
#include "game/flow/action_flow.h"
#include "game/match/triggers/team_trigger.h"

namespace qh {

void TeamTriggerGroup::Describe(Type<TeamTriggerGroup>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), triggerActions, enableTimeout, timeOutSecs, autoStartOnEnable,
              activatedSound, useLevelGlobalsNumPlayers);
    QH_METHODS(type, StartTimeout)
        .Remote("OnAvatarAdded", &TeamTriggerGroup::OnAvatarAdded, Sender::Master)
        .Remote("OnTriggersActivated", &TeamTriggerGroup::OnTriggersActivated, Sender::Master);
}

void TeamTriggerGroup::OnStart() {
    const std::vector<Ref<TeamTrigger>> triggers = GetObject().GetComponentsInChildren<TeamTrigger>(Inactive::Include);
    // Replaces any group set on the trigger. Inactive triggers are linked and counted too, so they
    // raise the number of players needed when no player variable is used.
    for (const Ref<TeamTrigger>& trigger : triggers) trigger->SetTriggerGroup(this);
    numTriggers = int(triggers.size());
    if (!useLevelGlobalsNumPlayers) return;
    const Ref<Blackboard> levelGlobals = Blackboard::FindGlobal("levelGlobals");
    if (!levelGlobals) {
        Log::Error("[TeamTriggerGroup] could not find !levelGlobals blackboard! ({})", Name());
        return;
    }
    // The variable is kept, not its value, so CheckTriggers sees a number of players that changes
    // later.
    numPlayers = levelGlobals->GetVariable<int>("numPlayers");
    if (!numPlayers) {
        Log::Error("[TeamTriggerGroup] could not find 'numPlayers' in !levelGlobals blackboard! ({})", Name());
        return;
    }
    Log::Error("[TeamTriggerGroup] Setup for {} player(s)", numPlayers->value);
}

void TeamTriggerGroup::OnEnable() {
    // A group that starts by itself begins its count each time it is switched on.
    if (autoStartOnEnable) StartTimeout();
}

void TeamTriggerGroup::StartTimeout() {
    used = false;
    redTeam.Clear();
    blueTeam.Clear();
    timeOutTime = 0.0f;
    if (enableTimeout) timeOutTime = Time::Now() + timeOutSecs;
}

void TeamTriggerGroup::OnTriggerActivated(Ref<AvatarBase> avatar) {
    if (!avatar || !Network::IsMasterClient()) return;
    // Entering again does not count twice, and nobody is taken off on leaving: the players need
    // not all stand in their triggers at once.
    if (avatar->CurrentTeam() == Team::Red) redTeam.AddUnique(avatar);
    if (avatar->CurrentTeam() == Team::Blue) blueTeam.AddUnique(avatar);
    if (avatar->CurrentTeam() != Team::Undefined && HasView()) netView->Call(&TeamTriggerGroup::OnAvatarAdded, To::All);
    CheckTriggers();
}

void TeamTriggerGroup::OnAvatarAdded() {
    activatedSound.PlayAt(Position());
}

void TeamTriggerGroup::CheckTriggers() {
    if (!Network::IsMasterClient() || used) return;
    // Without the level's variable, the number of triggers stands in for the number of players.
    const int count = numPlayers ? numPlayers->value : numTriggers;
    // Whole-number division: a count of 4 or 5 needs two on each team, and both lists must hold
    // exactly that many.
    const int perTeam = count / 2;
    if (redTeam.Count() != perTeam || blueTeam.Count() != perTeam) return;
    Log::Error("[TeamTriggerGroup] Triggering: Count = {} CheckCount = {}", perTeam, count);
    if (HasView()) netView->Call(&TeamTriggerGroup::OnTriggersActivated, To::AllViaServer);
    // Stops the clock at once, so OnFrame does not send a time-out as well while the call is on
    // its way.
    timeOutTime = 0.0f;
}

void TeamTriggerGroup::OnFrame() {
    // A time of 0 means that the clock is stopped, not that it has run out.
    if (!Network::IsMasterClient() || used || !enableTimeout || timeOutTime <= 0.0f) return;
    if (Time::Now() < timeOutTime) return;
    Log::Error("[TeamTriggerGroup] TIMED OUT - Triggering actions");
    if (HasView()) netView->Call(&TeamTriggerGroup::OnTriggersActivated, To::AllViaServer);
    timeOutTime = 0.0f;
}

void TeamTriggerGroup::OnTriggersActivated() {
    // More than one call can be sent before the first arrives, since the group is marked used only
    // here; the first runs the flow and the rest do nothing until a new count starts.
    if (used) return;
    if (triggerActions) triggerActions->RestartActions();
    used = true;
    timeOutTime = 0.0f;
}

}  // namespace qh
