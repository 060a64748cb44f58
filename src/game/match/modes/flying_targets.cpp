/*
 * Launches flights on a timer that the master client runs, and counts hits there until the limit
 * is passed. OnFrame asks PickTargetAction for an idle flow and sends its index as a mode message;
 * OnGameModeMessage then starts the flow at that index, so the flow list must have the same order
 * on every client. Hits change only the master's record, and they end the round through
 * EndTheRound.
 */
#include "game/match/modes/flying_targets.h"

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/spawning/spawn_manager.h"

namespace qh {
namespace {

float Draw(Vec2 range) {
    return Random::Range(range.x, range.y);
}

}  // namespace

void FlyingTargets::ActionFlowList::Describe(Type<ActionFlowList>& type) {
    QH_FIELDS(type, list);
}

void FlyingTargets::Describe(Type<FlyingTargets>& type) {
    QH_FIELDS(type.Base<GameMode>(), targetSpawnActions, targetSpawnDelaySecs, totalTargetKills, respawnAtEndRound,
              respawnSpawnGroup, respawnDelaySecs);
}

void FlyingTargets::OnCreate() {
    GameMode::OnCreate();
    if (targetSpawnActions.list.empty()) {
        Log::Warning("[FlyingTargets] WARNING: there are no targetSpawnActions defined! No ducks will be flying.");
    }
}

// Also looks up indices that arrive in messages, so one outside the list yields null instead of a
// read out of bounds.
Ref<ActionFlow> FlyingTargets::FlowAt(int index) const {
    const auto& flows = targetSpawnActions.list;
    return index >= 0 && index < int(flows.size()) ? flows[size_t(index)] : nullptr;
}

void FlyingTargets::OnFrame() {
    GameMode::OnFrame();
    if (Get() != this || !Network::IsMasterClient() || serverState() != ServerState::RoundStarted) return;
    if (Time::Now() < nextTargetSpawnTime) return;
    const int index = PickTargetAction();
    if (index < 0) {
        // With no flow to start, the next try waits half a second instead of coming every frame.
        nextTargetSpawnTime = Time::Now() + 0.5f;
        return;
    }
    AdvanceGameMode(int(FlyingTargetsMsg::SpawnTargets), index);
    // The delay runs from the launch, not from the end of the flow, so flights can overlap.
    nextTargetSpawnTime = Time::Now() + Draw(targetSpawnDelaySecs);
}

int FlyingTargets::PickTargetAction() {
    const int count = int(targetSpawnActions.list.size());
    if (count == 0) return -1;
    int index = Random::Range(0, count);
    // A single flow skips the redraw, since barring the last index would leave it nothing to draw.
    if (count >= 2) {
        const auto busy = [this](int i) { return i == lastActionIdx || !FlowAt(i) || FlowAt(i)->IsRunning(); };
        // The number of redraws is bounded so that a list of running flows cannot hang the frame:
        // 3 flows allow at most 4.
        for (int tries = 0; tries < count + 1 && busy(index); ++tries) index = Random::Range(0, count);
    }
    const Ref<ActionFlow> flow = FlowAt(index);
    // The redraws can run out on a running or null flow, so the result is tested once more.
    if (!flow || flow->IsRunning()) return -1;
    lastActionIdx = index;
    return index;
}

bool FlyingTargets::OnGameModeMessage(int msg, int parm0, int parm1, int parm2) {
    if (GameMode::OnGameModeMessage(msg, parm0, parm1, parm2)) return true;
    if (FlyingTargetsMsg(msg) != FlyingTargetsMsg::SpawnTargets) {
        Log::Error("[FlyingTargets] ERROR - unhandled game mode message = {}", msg);
        return false;
    }
    // A dropped message still returns true, because it was recognised and needs no further
    // handling.
    if (!SentByMaster("SpawnTargets")) return true;
    if (const Ref<ActionFlow> flow = FlowAt(parm0)) flow->StartActions();
    return true;
}

void FlyingTargets::OnRoundStart() {
    GameMode::OnRoundStart();
    nextTargetSpawnTime = Time::Now() + Draw(targetSpawnDelaySecs);
}

void FlyingTargets::OnRoundOver() {
    GameMode::OnRoundOver();
    if (!Network::IsMasterClient()) return;
    if (respawnAtEndRound) SpawnManager::rpc_SetSpawnGroup(respawnSpawnGroup);
    for (const AvatarPlayer::PlayerDef& player : AvatarPlayer::Get()) {
        if (player.avatar) player.avatar->OnEndRound(respawnAtEndRound, respawnDelaySecs);
    }
}

// A hit for a team other than Blue or Red raises only the total.
void FlyingTargets::OnTargetKilledOrDied(Ref<AvatarBase> shooter, Team team) {
    if (!Network::IsMasterClient() || serverState() == ServerState::RoundOver) return;
    if (team == Team::Blue) ++Data().blueTeamKills;
    if (team == Team::Red) ++Data().redTeamKills;
    ++Data().totalKills;
    Log::Info("[FlyingTargets] {} hit a target: {} in all", shooter ? shooter->PlayerName() : "nobody",
              Data().totalKills);
    // With a limit of 50, the 51st hit ends the round. The test for -1 is needed because every
    // total is greater than -1.
    if (totalTargetKills != -1 && Data().totalKills > totalTargetKills) EndTheRound();
}

}  // namespace qh
