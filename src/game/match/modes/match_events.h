#pragma once

#include <string_view>
#include <vector>

#include "game/core/types/game_types.h"
#include "game/net/base_network_object.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class GameMode;
class SpawnPoint;

/// The scripted events of a match level, drawn one after another while the round runs: each is a start flow, perhaps
/// a flow while it waits for its spawn points to clear, and an end flow. The master picks, times and ends them; every
/// step travels through the server, so every client runs the same flows in the same order. The kinds of match differ
/// in the remote call, the log's prefix and in whether a running flow starts over.
class MatchEvents : public BaseNetworkObjectWithRoomCallbacks {
public:
    /// The values travel.
    enum class EventMsg { StartEvent = 0, EndEvent = 1, FinishEnd = 2 };

    /// One event of the level.
    struct Event {
        static void Describe(Type<Event>& type);

        std::string name;
        bool runOnce = false;  ///< leaves the available events as it starts
        Ref<ActionFlow> eventStart;
        bool waitForEndAction = true;  ///< runs until EndCurrentEvent; else the master ends it after a while
        bool waitForClearSpawnPoints = true;
        Ref<ActionFlow> waitActions;            ///< while the end waits for the spawn points
        Vec2 delayBeforeEndSecs{10.0f, 20.0f};  ///< a range of its running time, without waiting for an end action
        Ref<ActionFlow> eventEnd;
        std::vector<Ref<SpawnPoint>> spawnPoints;  ///< where no player may stand when it ends
    };

    static void Describe(Type<MatchEvents>& type);

    /// Every client lets events go on; the master schedules the first after a random delay.
    void StartEvents();
    /// No further events; a first start still pending is cancelled when none is running.
    void StopEvents();
    /// Starts the named event, on the master only.
    void StartEvent(std::string_view name);
    /// Draws the next of the available events and starts it everywhere.
    void StartNextEvent();
    /// Asks every client to end the running event; any client may.
    void EndCurrentEvent();

    /// The running event, or null.
    const Event* CurrentEvent() const { return currentEvent >= 0 ? &events[size_t(currentEvent)] : nullptr; }
    int AvailableCount() const { return int(availEvents.size()); }

    bool autoStartEvents = false;
    int startingEventIdx = -1;  ///< in the available events, of the first one; -1 draws it
    Vec2 startDelaySecs{60.0f, 90.0f};
    Vec2 delayBetweenEventsSecs{120.0f, 180.0f};  ///< both 0: no next event by itself
    bool triggerOnKills = false;                  ///< an event after every `numKills` kills
    int numKills = 5;
    std::vector<Event> events;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnMasterClientSwitched(NetPlayer& newMasterClient) override;

    /// The receiver of the kind's remote call.
    void OnEventMsg(EventMsg msg, int eventIdx);
    /// Every event available again, counting and starting afresh, and stopped until started again.
    void ResetEvents();

    virtual std::string_view Prefix() const = 0;
    /// Whether the flows of an event start from the beginning when they are already running.
    virtual bool RestartsFlows() const = 0;
    /// Through the server to all, on the kind's own remote call.
    virtual void Send(EventMsg msg, int eventIdx) = 0;

private:
    void StartNamedEvent(std::string_view name);
    void OnStartEvent(int eventIdx);
    void OnEndEvent();
    void DoEndEvent();
    void OnKilledOther(Ref<AvatarBase> killer, Team team);
    void RunFlow(const Ref<ActionFlow>& flow) const;
    bool SpawnPointsClear() const;

    int currentKillCount = 0;
    std::vector<int> availEvents;  ///< indices into `events`
    int currentEvent = -1;         ///< index into `events`
    bool endRequested = false;     ///< the running event has been asked to end and waits for its spawn points
    bool checkSpawnPoints = false;
    bool firstEvent = true;
    bool continueToNextEvent = true;
};

}  // namespace qh
