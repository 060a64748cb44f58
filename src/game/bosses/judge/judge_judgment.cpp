/*
 * Carries a judgment from the podium to the stage and back: the boss takes his place, the judged
 * player is faded out and teleported, the firing squad is started, and UpdateJudgmentLoop then
 * watches the clock until the player is sent back. The net_ methods are the receiving ends of
 * messages. SpawnFiringSquad starts the squad and its clocks only on the network authority, while
 * the teleport effects play on whichever machine runs the step. m_JudgedPlayer ties the steps
 * together, so it is cleared only after the teleports and messages that need it have gone out.
 */
#include <algorithm>

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/ai/monsters/monster_base.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/bosses/judge/judge_boss_behavior.h"
#include "game/core/game_utils.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {

using EState = JudgeBossBehavior::EState;

namespace {

/// A member that has gone back to its pool, or is switched off without being on its way in. A copy waiting in the pool
/// already holds the state of its next arrival, so by its state alone it would seem to be spawning for ever.
bool HasFallen(const Ref<MonsterBase>& monster) {
    if (!monster || !monster->GetObject().IsActive()) return true;
    return !monster->IsActiveAndEnabled() && !monster->IsSpawning();
}

}  // namespace

// Marking the judged player.

void JudgeBossBehavior::rpc_SetJudgedPlayer(Ref<AvatarBase> player) {
    // The player travels as a view id, and no player as -1, which net_SetJudgedPlayer reads as the
    // end of the judgment.
    Send(&JudgeBossBehavior::net_SetJudgedPlayer, player ? player->ViewID() : -1);
}

void JudgeBossBehavior::net_SetJudgedPlayer(int viewID) {
    if (viewID == -1) {
        // The old player must become targetable again before the reference is dropped, as nothing
        // here could reach them afterwards.
        if (m_JudgedPlayer) m_JudgedPlayer->SetCanBeTargeted(true);
        m_JudgedPlayer = nullptr;
        m_JudgedPlayerDied = false;
        if (m_Effects && JudgmentPostFX.ID != 0 && m_JudgmentPostFXHardpoint) m_Effects->StopEffect(JudgmentPostFX);
        return;
    }
    const Ref<AvatarBase> player = AvatarBase::FindAvatar(viewID);
    // An id that matches no avatar is ignored, and whoever was judged before stays so.
    if (!player) return;
    m_JudgedPlayer = player;
    if (m_Effects && JudgmentPostFX.ID != 0 && m_JudgmentPostFXHardpoint) {
        m_Effects->PlayEffect(JudgmentPostFX, {.position = m_JudgmentPostFXHardpoint->Position(),
                                               .rotation = m_JudgmentPostFXHardpoint->Rotation()});
    }
}

// The steps of a judgment, most of them at the frames of the podium animation.

void JudgeBossBehavior::SetPodiumSpawnPoint() {
    if (!m_PodiumBossSpawnPoint) {
        Log::Warning("[The Judge] No spawn point tagged {}; the boss stays where he is", PodiumSpawnpointTag);
        return;
    }
    rpc_SetCurrentSpawnPoint(m_PodiumBossSpawnPoint);
    const Vec3 position = m_PodiumBossSpawnPoint->GetPosition();
    m_OwnerTransform->SetPosition(position);
    if (m_PlatformPlayerSpawnPoint) {
        Vec3 facing = m_PlatformPlayerSpawnPoint->GetPosition() - position;
        // The height difference is dropped so that the boss turns towards the stage without
        // tilting up or down to it.
        facing.y = 0.0f;
        m_OwnerTransform->SetRotation(LookRotation(facing));
    }
    // The pose is set locally first, and the authority then sends the values its own transform
    // ended up with.
    if (GameUtils::IsNetAuthoritative())
        rpc_SetSpawnTransform(m_OwnerTransform->Position(), m_OwnerTransform->Rotation());
}

void JudgeBossBehavior::MovePlayerToStage() {
    if (m_JudgedPlayer) PlayEffectAt(PlayerTeleportOutFX, m_JudgedPlayer->Position());
    if (m_PlatformPlayerSpawnPoint) PlayEffectAt(PlayerTeleportInFX, m_PlatformPlayerSpawnPoint->GetPosition());
    // The two effects start at once and the move follows a quarter of a second later, so the
    // player vanishes and arrives inside them.
    if (GameUtils::IsNetAuthoritative()) CallAfter(0.25f, &JudgeBossBehavior::DelayedTeleportPlayerToStage);
}

void JudgeBossBehavior::DelayedTeleportPlayerToStage() {
    // The player is checked again because they may have died or been released during the quarter
    // second since MovePlayerToStage.
    if (!m_JudgedPlayer || m_JudgedPlayer->IsDead()) return;
    rpc_TeleportPlayer(m_JudgedPlayer, SpawnGroup::Tagged);
    SendToPlayer(m_JudgedPlayer, &JudgeBossBehavior::net_ClutToNormal);
    m_JudgedPlayer->SetCanBeTargeted(true);
}

void JudgeBossBehavior::StartJudgment() {
    if (GameUtils::IsNetAuthoritative() && m_JudgedPlayer)
        SendToPlayer(m_JudgedPlayer, &JudgeBossBehavior::net_ClutToBlack);
}

void JudgeBossBehavior::SpawnFiringSquad() {
    // The squad needs a judged player to aim at, so without one the state stays as it is and no
    // clock starts.
    if (!GameUtils::IsNetAuthoritative() || !m_JudgedPlayer) return;
    EnableFiringSquad(true);
    const SAttackRandomization& timing = PhaseTiming();
    // Both clocks are set from the same moment and the second builds on the first. With a
    // JudgmentDuration of 20 and a JudgmentTimeout of 30, a squad started at 100 is dismissed
    // after 120, and m_JudgmentAttackTimeout is 150.
    m_JudgedPlayerTimeout = Time::Now() + timing.JudgmentDuration;
    m_JudgmentAttackTimeout = m_JudgedPlayerTimeout + timing.JudgmentTimeout;
    ResetAttackTimeout(false);
    m_State = EState::JudgmentLoop;
}

void JudgeBossBehavior::PlayGavelSFX() {
    if (GameUtils::IsNetAuthoritative() && m_JudgedPlayer)
        SendToPlayer(m_JudgedPlayer, &JudgeBossBehavior::net_PlayGavelSFX);
}

void JudgeBossBehavior::UpdateJudgmentLoop() {
    const float now = Time::Now();
    if (now > m_JudgedPlayerTimeout) {
        // The player is moved only once FadeToBlackDuration has passed, so MovePlayerFromStage
        // still needs m_JudgedPlayer then. The squad is dismissed at once, without waiting for the
        // move.
        SendToPlayer(m_JudgedPlayer, &JudgeBossBehavior::net_ClutToBlack);
        CallAfter(FadeToBlackDuration, &JudgeBossBehavior::MovePlayerFromStage);
        EnableFiringSquad(false);
        ResetAttackTimeout(true);
        return;
    }
    // A timeout of zero or less means that no direct attack is pending, which is how the line
    // below the attack disarms it.
    if (m_AttackTimeout <= 0.0f || now < m_AttackTimeout || m_GavelDirectAttackSpawnPoints.empty()) return;
    // A direct attack during the judgment leaves the state as it is, so that the judgment's clock runs on.
    if (!DirectGavelAttack()) return;
    m_AttackTimeout = 0.0f;
    EnterBehaviorState(EState::DirectGavelAttack);
}

void JudgeBossBehavior::MovePlayerFromStage() {
    // The call comes after a delay, and the player may have been lost and cleared in the meantime.
    if (!m_JudgedPlayer) return;
    if (m_PlatformPlayerSpawnPoint) PlayEffectAt(PlayerTeleportOutFX, m_PlatformPlayerSpawnPoint->GetPosition());
    rpc_TeleportPlayer(m_JudgedPlayer, SpawnGroup::Team);
    SendToPlayer(m_JudgedPlayer, &JudgeBossBehavior::net_ClutToNormal);
    m_JudgedPlayer->SetCanBeTargeted(true);
    // This comes last because the teleport and the fade above still name the player through
    // m_JudgedPlayer.
    rpc_SetJudgedPlayer(nullptr);
}

void JudgeBossBehavior::rpc_TeleportPlayer(Ref<AvatarBase> player, SpawnGroup spawnGroup) {
    if (!player) return;
    // The spawn group is switched just for this request and is then put back to Team, whatever it
    // was before, so that later spawns do not land on the stage.
    SpawnManager::SetSpawnGroup(spawnGroup);
    SpawnManager::RequestRespawnPosition(player->ViewID(), player->CurrentTeam(), spawnGroup, JudgedPlayerSpawnpointTag,
                                         false);
    SpawnManager::SetSpawnGroup(SpawnGroup::Team);
    // A boss that has left play has no view that could carry the message, so the master respawns a player there as
    // it does a bot: after the place it has just given, which reaches every client first.
    if (player->IsBot() || !m_Owner->IsActive()) {
        player->OnForcedRespawn(true, 0.0f);
    } else {
        SendToPlayer(player, &JudgeBossBehavior::net_TeleportPlayer);
    }
}

void JudgeBossBehavior::net_TeleportPlayer() {
    // It respawns the receiver's own avatar and carries no id, so it has to be sent to the
    // teleported player alone.
    if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) local->OnForcedRespawn(true, 0.0f);
}

void JudgeBossBehavior::net_PlayGavelSFX() {
    if (m_Effects && PlayerGavelSFX.ID != 0) m_Effects->PlayEffect(PlayerGavelSFX);
}

// Losing the judged player.

void JudgeBossBehavior::OnPlayerDied(Ref<AvatarBase> player, Vec3 /*hitVector*/) {
    if (!player) return;
    // Two separate things happen here. A local player who dies holding a team's spectator point
    // starts the delay that UpdateLocalJudgedPlayer waits for, and the authority notes the death
    // of the judged player, but only while the judgment loop runs.
    const Ref<SpawnPoint> spawn = player->GetSpawnPoint();
    if (player == Ref<AvatarBase>(AvatarPlayer::GetLocalAvatar()) && spawn &&
        spawn->pointType == SpawnPoint::SpawnType::Spectator && spawn->team != Team::Undefined) {
        m_LocalPlayerSpectatorTimeout = Time::Now() + JudgedPlayerToSpectatorDelay;
    }
    if (GameUtils::IsNetAuthoritative() && player == m_JudgedPlayer && m_State == EState::JudgmentLoop) {
        m_JudgedPlayerDied = true;
    }
}

void JudgeBossBehavior::OnJudgedPlayerLost() {
    if (m_JudgedPlayer) {
        // The place is asked for with the Team group and no stage tag, so the player's next spawn
        // is away from the stage.
        SpawnManager::RequestRespawnPosition(m_JudgedPlayer->ViewID(), m_JudgedPlayer->CurrentTeam(), SpawnGroup::Team,
                                             "", false);
        SendToPlayer(m_JudgedPlayer, &JudgeBossBehavior::net_ClutReset);
        // The flag is restored here and not left to EnableFiringSquad, which may find
        // m_JudgedPlayer already cleared by the message below.
        m_JudgedPlayer->SetCanBeTargeted(true);
    }
    rpc_SetJudgedPlayer(nullptr);
    m_JudgedPlayerDied = false;
    if (m_State == EState::JudgmentLoop) EnableFiringSquad(false);
    ResetAttackTimeout(true);
}

void JudgeBossBehavior::UpdateLocalJudgedPlayer() {
    if (!m_LocalPlayerCamera) return;
    if (m_LocalPlayerSpectatorTimeout <= 0.0f || Time::Now() <= m_LocalPlayerSpectatorTimeout) return;
    // The timer is cleared before the checks, so one death gives one attempt, even if the player
    // has respawned by now or holds a point without the stage's tag.
    m_LocalPlayerSpectatorTimeout = 0.0f;
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local || !local->IsDead()) return;
    const Ref<SpawnPoint> spawn = local->GetSpawnPoint();
    if (!spawn || !spawn->IsTagged(JudgedPlayerSpawnpointTag)) return;
    // Lifted once, as the delay runs out, so that the fallen player looks down on the stage.
    Object& camera = m_LocalPlayerCamera->GetObject();
    // The camera is detached first, or it would go on following its parent after being lifted.
    camera.SetParent(nullptr);
    camera.SetPosition(camera.Position() + Vec3(0.0f, 2.0f, 0.0f));
}

// The firing squad.

void JudgeBossBehavior::EnableFiringSquad(bool enable) {
    if (!enable) {
        EndWave();
        // Places still waiting and returns still asked for would otherwise fill a squad that has been dismissed.
        m_FiringSquadSpawnPoints.clear();
        CancelCalls(&JudgeBossBehavior::DelaySpawnFiringSquadMember);
        CancelCalls(&JudgeBossBehavior::RespawnFiringSquadMember);
        if (m_JudgedPlayer) m_JudgedPlayer->SetCanBeTargeted(true);
        return;
    }
    m_FiringSquadSpawnPoints.clear();
    const bool advanced = m_Phase == EBossMetaState::Phase2 || m_Phase == EBossMetaState::Phase3;
    const std::string tag = advanced ? "FiringSquadAdvanced" : "FiringSquad";
    for (const Ref<HordeSpawnPoint>& point : Scenes::FindAll<HordeSpawnPoint>()) {
        if (!point || std::ranges::find(point->Tags, tag) == point->Tags.end()) continue;
        const Ref<MonsterSpawn> place = point->GetComponent<MonsterSpawn>();
        if (!place) continue;
        m_FiringSquadSpawnPoints.push_back(place);
        // One call is queued for each place, but no call is tied to a particular one. With three
        // places, three calls fire at separate moments between 2 and 4 seconds from now, and each
        // takes the place then at the front.
        CallAfter(Random::Range(2.0f, 4.0f), &JudgeBossBehavior::DelaySpawnFiringSquadMember);
    }
    // While the squad is up the judged player is kept from being targeted in the ordinary way; the
    // squad's members get them through an explicit override instead.
    if (m_JudgedPlayer) m_JudgedPlayer->SetCanBeTargeted(false);
}

void JudgeBossBehavior::EndWave() {
    // The loop runs over a copy, so a death that changes m_SpawnedFiringLine cannot upset the
    // iteration.
    for (const SquadMember& member : std::vector<SquadMember>(m_SpawnedFiringLine)) {
        if (member.monster && !member.monster->IsDead()) member.monster->KillMonster(true, false);
    }
    m_SpawnedFiringLine.clear();
}

void JudgeBossBehavior::DelaySpawnFiringSquadMember() {
    if (m_FiringSquadSpawnPoints.empty()) return;
    const Ref<MonsterSpawn> place = m_FiringSquadSpawnPoints.front();
    // The place leaves the queue before the spawn, so no second call can fill it.
    m_FiringSquadSpawnPoints.erase(m_FiringSquadSpawnPoints.begin());
    SpawnFiringSquadMember(place);
}

void JudgeBossBehavior::SpawnFiringSquadMember(Ref<MonsterSpawn> place) {
    if (!place || !m_JudgedPlayer) return;
    if (place->monsterPrefabs.empty()) {
        Log::Error("SpawnFiringSquadMember: monsterSpawn.monsterPrefabs is empty");
        return;
    }
    // The target is set on the place before the spawn and again on the monster after it, so the
    // member has it from both sides.
    place->overrideTarget = &m_JudgedPlayer->GetObject();
    place->spawnDelaySecs = 0.0f;
    const Ref<Object> prefab = place->monsterPrefabs[size_t(Random::Index(place->monsterPrefabs))];
    const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode();
    const Ref<MonsterBase> monster = mode ? mode->SpawnMonster(prefab, nullptr, place) : nullptr;
    if (!monster) {
        Log::Error("SpawnFiringSquadMember: Failed to spawn firing squad member");
        return;
    }
    monster->SetTargetOverride(m_JudgedPlayer);
    // The place is kept with the monster so that RespawnFiringSquadMember can send a replacement
    // to the same spot.
    m_SpawnedFiringLine.push_back({monster, place});
}

void JudgeBossBehavior::UpdateFiringSquad() {
    if (!GameUtils::IsNetAuthoritative() || m_State == EState::Intro || !m_JudgedPlayer) return;
    for (size_t i = 0; i < m_SpawnedFiringLine.size(); ++i) {
        SquadMember& member = m_SpawnedFiringLine[i];
        const Ref<MonsterBase> monster = member.monster;
        // A member that is still arriving meets neither condition and is left alone until it is
        // active or has fallen.
        if (monster && monster->IsActiveAndEnabled()) {
            if (!m_JudgedPlayer->IsDead()) monster->SetTargetOverride(m_JudgedPlayer);
        } else if (HasFallen(monster) && !member.respawnRequested) {
            // One return for each fallen member, not one each frame.
            member.respawnRequested = true;
            CallAfter(Random::Range(5.0f, 8.0f), &JudgeBossBehavior::RespawnFiringSquadMember);
        }
    }
}

void JudgeBossBehavior::RespawnFiringSquadMember() {
    // This takes the first fallen member in the list, not necessarily the one whose fall asked for
    // the call. If A and then B fall, two calls are queued; the first to fire replaces whichever
    // stands earlier, the second the other, so the numbers still match.
    const auto fallen =
        std::ranges::find_if(m_SpawnedFiringLine, [](const SquadMember& member) { return HasFallen(member.monster); });
    if (fallen == m_SpawnedFiringLine.end()) return;
    // The place is copied out first because erasing the entry invalidates the iterator.
    const Ref<MonsterSpawn> place = fallen->place;
    m_SpawnedFiringLine.erase(fallen);
    SpawnFiringSquadMember(place);
}

// The judged player's screen, which this game leaves as it is: the routines only keep their slots and timing.

void JudgeBossBehavior::net_ClutToBlack() {
    // Both fades use the Transition slot, so a newer one stops an older one that is still running.
    StartClutRoutine(EClutTypes::Transition, nullptr, FadeFromBlackDuration, 0.0f);
}

void JudgeBossBehavior::net_ClutToNormal() {
    StartClutRoutine(EClutTypes::Transition, nullptr, FadeFromBlackDuration, 0.0f);
}

void JudgeBossBehavior::net_ClutReset() {
    [[maybe_unused]] const Routine idle = SetCLUT(nullptr, 0.0f, 0.0f);
}

void JudgeBossBehavior::StartClutRoutine(EClutTypes slot, std::shared_ptr<Texture> table, float blendTime,
                                         float delay) {
    StopCLUTRoutine(slot);
    // A Judge leaving play, whose object has gone out, has no screen of the judged player's to fade.
    if (!GetObject().IsActive()) return;
    m_ClutRoutines[size_t(slot)] = StartRoutine(SetCLUT(std::move(table), blendTime, delay));
}

void JudgeBossBehavior::StopCLUTRoutine(EClutTypes slot) {
    // The slot is emptied as its routine is taken out, so no stopped routine stays behind in it.
    std::exchange(m_ClutRoutines[size_t(slot)], {}).Stop();
}

Routine JudgeBossBehavior::SetCLUT(std::shared_ptr<Texture> /*table*/, float /*blendTime*/, float delay) {
    if (delay > 0.0f) co_await Seconds(delay);
}

}  // namespace qh
