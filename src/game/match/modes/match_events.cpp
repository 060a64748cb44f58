/*
 * Runs a level's scripted events by messages: the master decides when an event starts, and every
 * client moves from one step to the next only when the message arrives through the server. A start
 * message picks the event and runs its start flow, an end message finishes it at once or opens a
 * wait for its spawn points, and a finish message closes that wait. The master alone acts on the
 * timers and the watch, while the other clients keep the state they need to take over. The
 * deathmatch and shootout kinds send the same messages on their own remote calls.
 */
#include "game/match/modes/match_events.h"

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/base/text/text.h"
#include "engine/net/network.h"
#include "engine/scene/object_log.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/modes/deathmatch_events.h"
#include "game/match/modes/shootout_events.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {
namespace {

float Draw(Vec2 range) {
    return Random::Range(range.x, range.y);
}

/// A time taken over by a new master, whose old master may have taken the end of the event with it.
constexpr float kTakenOverEndSecs = 30.0f;

}  // namespace

void MatchEvents::Event::Describe(Type<Event>& type) {
    QH_FIELDS(type, name, runOnce, eventStart, waitForEndAction, waitForClearSpawnPoints, waitActions,
              delayBeforeEndSecs, eventEnd, spawnPoints);
}

void MatchEvents::Describe(Type<MatchEvents>& type) {
    QH_FIELDS(type, autoStartEvents, startingEventIdx, startDelaySecs, delayBetweenEventsSecs, triggerOnKills, numKills,
              events);
    QH_METHODS(type, StartEvents, StopEvents, StartNextEvent, EndCurrentEvent);
}

void DeathmatchEvents::Describe(Type<DeathmatchEvents>& type) {
    // Level content may end an event from any client; starts and finishes are the master's, checked on receipt.
    type.Base<MatchEvents>().Remote("OnDeathmatchEventMsg", &DeathmatchEvents::OnDeathmatchEventMsg, Sender::Anyone);
}

void DeathmatchEvents::Send(EventMsg msg, int eventIdx) {
    if (HasView()) netView->Call(&DeathmatchEvents::OnDeathmatchEventMsg, To::AllViaServer, msg, eventIdx);
}

void ShootoutEvents::Describe(Type<ShootoutEvents>& type) {
    QH_FIELDS(type.Base<MatchEvents>(), resetOnRoundStart);
    type.Remote("OnShootoutEventMsg", &ShootoutEvents::OnShootoutEventMsg, Sender::Anyone);
}

void ShootoutEvents::Send(EventMsg msg, int eventIdx) {
    if (HasView()) netView->Call(&ShootoutEvents::OnShootoutEventMsg, To::AllViaServer, msg, eventIdx);
}

void ShootoutEvents::OnEnable() {
    MatchEvents::OnEnable();
    // Unsubscribing first keeps a single subscription however often the object is enabled.
    GameMode::OnRoundFinished.Unsubscribe(this);
    GameMode::OnRoundFinished.Subscribe(this, &ShootoutEvents::OnRoundFinished);
}

void ShootoutEvents::OnDisable() {
    GameMode::OnRoundFinished.Unsubscribe(this);
    MatchEvents::OnDisable();
}

void ShootoutEvents::OnRoundFinished(Ref<GameMode> /*mode*/) {
    if (resetOnRoundStart) ResetEvents();
}

// Life cycle.

void MatchEvents::OnCreate() {
    BaseNetworkObjectWithRoomCallbacks::OnCreate();
    // Without a view no message could be sent, so the object disables itself before it starts a
    // timer or subscribes to kills.
    if (!HasView()) {
        Log::Error("{} {} is missing its replicated view", Prefix(), Name());
        SetEnabled(false);
        return;
    }
    availEvents.clear();
    for (int i = 0; i < int(events.size()); ++i) availEvents.push_back(i);
    if (autoStartEvents) {
        StartEvents();
    } else if (triggerOnKills) {
        AvatarBase::OnKilledOther.Subscribe(this, &MatchEvents::OnKilledOther);
    }
}

void MatchEvents::OnDestroy() {
    if (triggerOnKills) AvatarBase::OnKilledOther.Unsubscribe(this);
}

void MatchEvents::ResetEvents() {
    availEvents.clear();
    for (int i = 0; i < int(events.size()); ++i) availEvents.push_back(i);
    currentKillCount = 0;
    firstEvent = true;
    continueToNextEvent = false;
    // Pending calls are dropped only between events. A running event keeps its end timer, and
    // DoEndEvent schedules nothing after it because continueToNextEvent is now false.
    if (currentEvent < 0) CancelCalls();
}

void MatchEvents::RunFlow(const Ref<ActionFlow>& flow) const {
    if (!flow) return;
    RestartsFlows() ? flow->RestartActions() : flow->StartActions();
}

// Starting.

void MatchEvents::StartEvents() {
    if (Network::IsMasterClient()) CallAfter(Draw(startDelaySecs), &MatchEvents::StartNextEvent);
    continueToNextEvent = true;
}

void MatchEvents::StopEvents() {
    continueToNextEvent = false;
    if (currentEvent < 0) CancelCalls();
}

void MatchEvents::StartEvent(std::string_view name) {
    if (Network::IsMasterClient()) StartNamedEvent(name);
}

// Sends the position in availEvents, not in events, as OnStartEvent looks it up there: with
// availEvents {0, 2, 3}, the name of event 2 sends 1. A run-once event that has started is not
// found again until a reset.
void MatchEvents::StartNamedEvent(std::string_view name) {
    const auto found = std::ranges::find_if(
        availEvents, [&](int index) { return EqualsIgnoreCase(events[size_t(index)].name, name); });
    if (found == availEvents.end()) {
        Log::Error(GetObject(), "{} Couldn't find event named: {}", Prefix(), name);
        return;
    }
    Send(EventMsg::StartEvent, int(found - availEvents.begin()));
}

void MatchEvents::StartNextEvent() {
    if (availEvents.empty()) return;
    int index = Random::Range(0, int(availEvents.size()));
    // Replaces the draw once, and once more after each ResetEvents. The value is not checked here;
    // OnStartEvent ignores a position outside the list.
    if (firstEvent && startingEventIdx != -1) index = startingEventIdx;
    firstEvent = false;
    Send(EventMsg::StartEvent, index);
}

void MatchEvents::OnKilledOther(Ref<AvatarBase> /*killer*/, Team /*team*/) {
    if (GameMode::RoundOver()) return;
    // With numKills at 5, four kills return here and the fifth asks for an event. Clients other
    // than the master count too, so a new master goes on from its own count.
    if (++currentKillCount < numKills) return;
    if (Network::IsMasterClient()) StartNextEvent();
    currentKillCount = 0;
}

// Messages.

void MatchEvents::OnEventMsg(EventMsg msg, int eventIdx) {
    const CallInfo call = Network::CurrentCall();
    // The remote call accepts any sender, so each message is checked here: starts and finishes
    // need the master, an end does not. A refused message breaks out to the warning and changes
    // nothing.
    const bool fromMaster = call.wasMaster;
    switch (msg) {
        case EventMsg::StartEvent:
            if (fromMaster) return OnStartEvent(eventIdx);
            break;
        case EventMsg::EndEvent: return OnEndEvent();
        case EventMsg::FinishEnd:
            if (fromMaster) return DoEndEvent();
            break;
        default: Log::Error("{} ERROR - unhandled message: {}", Prefix(), EnumName(msg)); return;
    }
    Log::Warning("{} {} from {}, who is not the master, was dropped", Prefix(), EnumName(msg),
                 call.sender ? call.sender->Nickname() : "nobody");
}

// The position is turned into an index of events before the list shrinks: with availEvents {0, 2,
// 3}, position 1 runs event 2, and if that runs once the list becomes {0, 3}. Later positions
// shift, so clients must handle starts in the same order to agree on what a position means.
void MatchEvents::OnStartEvent(int eventIdx) {
    if (eventIdx < 0 || eventIdx >= int(availEvents.size())) return;
    currentEvent = availEvents[size_t(eventIdx)];
    endRequested = false;
    const Event& event = events[size_t(currentEvent)];
    if (event.runOnce) availEvents.erase(availEvents.begin() + eventIdx);
    RunFlow(event.eventStart);
    if (!event.waitForEndAction && Network::IsMasterClient()) {
        // A timer left by an earlier event that was ended ahead of time would cut this one short.
        CancelCalls(&MatchEvents::EndCurrentEvent);
        CallAfter(Draw(event.delayBeforeEndSecs), &MatchEvents::EndCurrentEvent);
    }
}

void MatchEvents::EndCurrentEvent() {
    Send(EventMsg::EndEvent, -1);
}

void MatchEvents::OnEndEvent() {
    const Event* event = CurrentEvent();
    if (!event) return;
    if (!event->waitForClearSpawnPoints) return DoEndEvent();
    // Set on every client, so that a new master can tell an event waiting for its spawn points
    // from one still running.
    endRequested = true;
    RunFlow(event->waitActions);
    if (Network::IsMasterClient()) checkSpawnPoints = true;
}

// A player without an avatar or a spawn point does not hold up the end, and an event that lists no
// spawn points is clear at once.
bool MatchEvents::SpawnPointsClear() const {
    const Event* event = CurrentEvent();
    if (!event) return true;
    for (const AvatarPlayer::PlayerDef& player : AvatarPlayer::Get()) {
        const Ref<SpawnPoint> at = player.avatar ? player.avatar->GetSpawnPoint() : nullptr;
        if (at && std::ranges::find(event->spawnPoints, at) != event->spawnPoints.end()) return false;
    }
    return true;
}

void MatchEvents::OnFrame() {
    if (!checkSpawnPoints || !Network::IsMasterClient() || !SpawnPointsClear()) return;
    // Cleared before sending, or every frame until the message came back would send another
    // FinishEnd.
    checkSpawnPoints = false;
    Send(EventMsg::FinishEnd, -1);
}

void MatchEvents::DoEndEvent() {
    if (const Event* event = CurrentEvent()) {
        RunFlow(event->eventEnd);
        // One bound other than 0 is enough: {0, 5} schedules a next event, {0, 0} does not.
        const bool timed = delayBetweenEventsSecs.x != 0.0f || delayBetweenEventsSecs.y != 0.0f;
        if (Network::IsMasterClient() && continueToNextEvent && timed) {
            CallAfter(Draw(delayBetweenEventsSecs), &MatchEvents::StartNextEvent);
        }
    }
    // Reset only after the end flow, which needs the current event; a repeated finish then finds
    // none and runs nothing.
    currentEvent = -1;
    endRequested = false;
    checkSpawnPoints = false;
}

void MatchEvents::OnMasterClientSwitched(NetPlayer& newMasterClient) {
    if (!newMasterClient.IsLocal()) return;
    // The old master's timers and watch went with it. Between events, the next start was one of them.
    if (currentEvent < 0) {
        const bool timed = delayBetweenEventsSecs.x != 0.0f || delayBetweenEventsSecs.y != 0.0f;
        if (continueToNextEvent && timed) CallAfter(Draw(delayBetweenEventsSecs), &MatchEvents::StartNextEvent);
        return;
    }
    // A wait is resumed by watching the spawn points again. An event still running gets the fixed
    // 30 seconds, even one that waits for an end action.
    if (endRequested) {
        checkSpawnPoints = true;
    } else {
        CallAfter(kTakenOverEndSecs, &MatchEvents::EndCurrentEvent);
    }
}

}  // namespace qh
