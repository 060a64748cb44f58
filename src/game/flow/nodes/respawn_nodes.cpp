#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"
#include "game/core/types/spawn_types.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/weapons/props/breakable.h"

// Nodes that move another player act on the master only; those that move the local player act where they run,
// and only in a room. None of them fails: without a room, an avatar or a parent they complete and do nothing.

namespace qh::ActionFlowData {
namespace {

/// The local player's avatar, in a room.
Ref<AvatarPlayer> LocalAvatarInRoom() {
    return Network::InRoom() ? AvatarPlayer::GetLocalAvatar() : nullptr;
}

struct RespawnNow : ActionNode {
    Status OnExecute() override {
        if (const Ref<AvatarPlayer> local = LocalAvatarInRoom()) local->RespawnNow();
        return MarkCompleted();
    }
};

/// To the next random spawn point, or in place, in the group that the master's mode has chosen.
struct RespawnPlayer : ActionNode {
    static void Describe(Type<RespawnPlayer>& type) { QH_FIELDS(type.Base<ActionNode>(), respawnInPlace, spawnGroup); }

    Status OnExecute() override {
        if (const Ref<AvatarPlayer> local = LocalAvatarInRoom()) {
            local->ForceRespawnPlayer(1.0f, true, respawnInPlace, spawnGroup);
        }
        return MarkCompleted();
    }

    bool respawnInPlace = false;
    SpawnGroup spawnGroup = SpawnGroup::Undefined;  ///< the mode's current group
};

struct RespawnAdvance : ActionNode {
    static void Describe(Type<RespawnAdvance>& type) { QH_FIELDS(type.Base<ActionNode>(), direction, delaySecs); }

    Status OnExecute() override {
        if (!Network::InRoom()) return MarkCompleted();
        Log::Info("[RespawnAdvance] === Respawning local player {0} ===", EnumName(direction));
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) GameMode::RequestAdvance(local, direction);
        return MarkCompleted();
    }

    SpawnDirection direction = SpawnDirection::Forward;
    float delaySecs = 1.0f;  ///< kept for stored flows; the move is the mode's
};

struct RespawnTeam : ActionNode {
    static void Describe(Type<RespawnTeam>& type) { QH_FIELDS(type.Base<ActionNode>(), team, direction, delaySecs); }

    Status OnExecute() override {
        if (!Network::InRoom()) return MarkCompleted();
        Log::Info("[RespawnTeam] === Respawning {0} team {1} ===", EnumName(team), EnumName(direction));
        GameMode::RequestTeamAdvance(team, direction, delaySecs);
        return MarkCompleted();
    }

    Team team = Team::Undefined;
    SpawnDirection direction = SpawnDirection::Forward;
    float delaySecs = 1.0f;
};

/// Every avatar that plays, bots too, in the group that the master's mode has chosen.
struct RespawnAvatars : ActionNode {
    static void Describe(Type<RespawnAvatars>& type) {
        QH_FIELDS(type.Base<ActionNode>(), respawnInPlace, spawnGroup, delaySecs);
    }

    Status OnExecute() override {
        if (!Network::InRoom() || !Network::IsMasterClient()) return MarkCompleted();
        // A respawn may change the list.
        const FastList<Ref<AvatarBase>> avatars = AvatarBase::allAvatars;
        for (const Ref<AvatarBase>& avatar : avatars) {
            if (avatar && !avatar->IsSpectator()) {
                avatar->ForceRespawnPlayer(delaySecs, true, respawnInPlace, spawnGroup);
            }
        }
        return MarkCompleted();
    }

    bool respawnInPlace = true;
    SpawnGroup spawnGroup = SpawnGroup::Undefined;
    float delaySecs = 1.0f;
};

/// The master switches every client to a spawn group and sends each player to a place of it; every client waits
/// alike, so that the flows stay in step.
struct RespawnAllPlayers : ActionWaitNode {
    static void Describe(Type<RespawnAllPlayers>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), spawnGroup, assignTeams, delaySecs);
    }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        if (Network::InRoom() && Network::IsMasterClient()) {
            SpawnManager::rpc_SetSpawnGroup(spawnGroup);
            // A respawn may change the list.
            const FastList<AvatarPlayer::PlayerDef> players = AvatarPlayer::Get();
            if (assignTeams) CheckTeams(players);
            for (const AvatarPlayer::PlayerDef& player : players) {
                if (player.avatar) player.avatar->ForceRespawnPlayer(delaySecs, false, false, SpawnGroup::Undefined);
            }
        }
        return WaitFor(delaySecs + 0.5f);
    }

    /// Only logs, and once the teams are even it stops checking.
    void CheckTeams(const FastList<AvatarPlayer::PlayerDef>& players) {
        Log::Info("Checking teams ---------------------");
        int missing = 0;
        int red = 0;
        int blue = 0;
        for (const AvatarPlayer::PlayerDef& player : players) {
            const Team team = player.avatar ? player.avatar->CurrentTeam() : Team::Undefined;
            Log::Info("player = {0}  team = {1}", player.netPlayer ? player.netPlayer->Nickname() : std::string(),
                      EnumName(team));
            if (team == Team::Blue) {
                ++blue;
            } else if (team == Team::Red) {
                ++red;
            } else {
                ++missing;
                Log::Info("    -> Invalid or undefined Team");
            }
        }
        Log::Info("missing = {0}  red = {1} blue = {2}", missing, red, blue);
        if (blue == red && missing == 0) {
            Log::Info("[RespawnAllPlayers] Using existing teams!!!");
            assignTeams = false;
        }
    }

    SpawnGroup spawnGroup = SpawnGroup::Team;
    bool assignTeams = true;
    float delaySecs = 2.0f;
};

/// Fills an area's breakables again.
struct RespawnBreakables : ActionNode {
    static void Describe(Type<RespawnBreakables>& type) {
        QH_FIELDS(type.Base<ActionNode>(), respawnerParent, refreshShootableGroup, playFX);
    }

    Status OnExecute() override {
        if (!respawnerParent) return MarkCompleted();
        for (const Ref<BreakableRespawner>& respawner :
             respawnerParent->GetComponentsInChildren<BreakableRespawner>(Inactive::Include)) {
            if (respawner) respawner->TriggerRespawn(playFX);
        }
        if (refreshShootableGroup) {
            if (const Ref<ShootableGroup> group = respawnerParent->GetComponent<ShootableGroup>()) group->ResetGroup();
        }
        return MarkCompleted();
    }

    Ref<Object> respawnerParent;
    bool refreshShootableGroup = true;
    bool playFX = true;
};

}  // namespace

void RegisterRespawnNodes() {
    RegisterNodes<RespawnNow, RespawnPlayer, RespawnAdvance, RespawnTeam, RespawnAvatars, RespawnAllPlayers,
                  RespawnBreakables>();
}

}  // namespace qh::ActionFlowData
