#pragma once

#include "game/match/game_mode.h"

namespace qh {

/// A shoot at flights of targets that the level's flows launch. While a round runs the master starts one flight after
/// another on every client; the targets report their hits, and the round ends once more than the limit were hit.
/// Avatars that die count for nothing here.
class FlyingTargets : public GameMode {
public:
    /// The values travel.
    enum class FlyingTargetsMsg { SpawnTargets = 500 };

    /// The flows that each launch a flight.
    struct ActionFlowList {
        static void Describe(Type<ActionFlowList>& type);

        std::vector<Ref<ActionFlow>> list;
    };

    static void Describe(Type<FlyingTargets>& type);

    /// The active mode when it is this one.
    static Ref<FlyingTargets> GetFlyingTargets() { return GameMode::Get<FlyingTargets>(); }
    /// A target was hit by the shooter, whose team scores it. Counted on the master while the round runs.
    void OnTargetKilledOrDied(Ref<AvatarBase> shooter, Team team);

    bool OnGameModeMessage(int msg, int parm0, int parm1, int parm2) override;
    bool IsValidKill(Ref<AvatarBase> /*killer*/, Ref<AvatarBase> /*deadguy*/) override { return false; }
    void OnRoundStart() override;
    void OnRoundOver() override;

    /// The index of a flight to launch now: never one that is running, nor the last one while another is idle; -1
    /// for none.
    int PickTargetAction();

    ActionFlowList targetSpawnActions;
    Vec2 targetSpawnDelaySecs{1.5f, 3.5f};  ///< a range of seconds between flights
    int totalTargetKills = 50;              ///< more hits than this end the round; -1 never
    bool respawnAtEndRound = false;
    SpawnGroup respawnSpawnGroup = SpawnGroup::EndRound;
    float respawnDelaySecs = 0.5f;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    Ref<ActionFlow> FlowAt(int index) const;

    float nextTargetSpawnTime = 0.0f;  ///< game seconds
    int lastActionIdx = -1;
};

}  // namespace qh
