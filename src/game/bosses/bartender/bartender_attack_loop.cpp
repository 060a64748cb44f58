/*
 * Runs the Bartender's attack cycle on the authority. UpdateCurrentAttackLoop waits until a timer
 * has run out and m_ReadyToAttack is set, then places him, picks a target and starts an authored
 * state through net_UpdateAttack. When the state machine returns to an idle state,
 * OnCharacterStateChange sets the flag again and the cycle repeats. Choices go out as messages,
 * and m_State and m_CurrentSpawnPoint are read straight after such a send, so the loop counts on
 * the message having run here by then. An enrage swaps random targets for a shuffled list that
 * net_SetNextTarget steps through.
 */
#include <algorithm>

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/net_view.h"
#include "engine/scene/time.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/bartender/bartender_boss_behavior.h"
#include "game/bosses/bartender/bartender_send.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"

namespace qh {

namespace {

std::string_view NameOf(BartenderBossBehavior::EState state) {
    using EState = BartenderBossBehavior::EState;
    switch (state) {
        case EState::Intro: return "Intro";
        case EState::ChooseAttack: return "ChooseAttack";
        case EState::ShotgunAttack: return "ShotgunAttack";
        case EState::BottleAttack: return "BottleAttack";
        case EState::MolotovStagger: return "MolotovStagger";
        case EState::EnragedAttack: return "EnragedAttack";
        case EState::EnragedAttackExit: return "EnragedAttackExit";
        case EState::Hide: return "Hide";
    }
    return "";
}

/// A target that an attack may start at: a bottle target, or a living avatar.
bool CanAttack(const Ref<Damageable>& target) {
    if (!target) return false;
    const Ref<AvatarBase> avatar = target.As<AvatarBase>();
    return !avatar || avatar->IsAlive();
}

}  // namespace

// The loop.

void BartenderBossBehavior::UpdateCurrentAttackLoop() {
    if (!GameUtils::IsNetAuthoritative() || !m_Owner) return;
    // Comes before the death test because OnOwnerDeath can end an enrage by setting the expiry to
    // now, and a dead boss must still get out of the attack state. Once the machine has left that
    // state the condition fails, so the exit is not asked for again.
    if (m_State == EState::EnragedAttack && Time::Now() >= m_EnragedExpireTime &&
        IsState(m_StateMachine ? m_StateMachine->GetCurrentState() : nullptr, EnragedAttackState)) {
        m_ReadyToAttack = false;
        net_UpdateAttack(EState::EnragedAttackExit);
        return;
    }
    if (m_Owner->IsDead()) return;
    // The timer also runs while the attack plays. With a delay of 1 second and a state that is
    // back in idle after 0.8, he waits 0.2 more; after 1.5 he goes on at once.
    m_AttackTimeout -= Time::Delta();
    if (m_AttackTimeout > 0.0f || !m_ReadyToAttack) return;

    switch (m_State) {
        case EState::ChooseAttack:
        case EState::BottleAttack:
            // The order matters: the point's side decides which bottle targets are offered, the
            // choice sets the target to face, and the finished pose is sent last.
            PopUp(true);
            ChooseAttackAndTarget();
            FaceTarget();
            SendSpawnTransform();
            break;
        // Reached when an earlier frame chose the shotgun but its target could not be attacked; he
        // tries another player from a newly drawn point.
        case EState::ShotgunAttack:
            PopUp(false);
            ChoosePlayerTarget();
            if (m_Owner->GetTarget()) {
                FaceTarget();
            } else if (m_CurrentSpawnPoint) {
                GetObject().SetRotation(m_CurrentSpawnPoint->GetRotation());
            }
            SendSpawnTransform();
            break;
        case EState::EnragedAttack: {
            const Ref<Damageable> target = m_Owner->GetTarget();
            if (!target || target->IsDead()) {
                BartenderSend(*this, &BartenderBossBehavior::net_SetNextTarget, To::All);
            }
            break;
        }
        default: break;
    }
    // A target that will not do leaves the flag set and the timer run out, so the next frame tries
    // again. The flag is cleared before the state is entered, so that a state change reported
    // during the entry can set it again.
    if (CanAttack(m_Owner->GetTarget())) {
        m_ReadyToAttack = false;
        net_UpdateAttack(m_State);
    }
}

void BartenderBossBehavior::PopUp(bool warn) {
    Vec3 position = m_BartenderSpawnPosition;
    const int count = static_cast<int>(m_UnhideSpawnPoints.size());
    if (count >= 2) {
        // Sends an index, which each client looks up in its own list. The position is then read
        // from the point that the message set.
        BartenderSend(*this, &BartenderBossBehavior::net_SetCurrentSpawnPoint, To::All, Random::Range(0, count));
        if (m_CurrentSpawnPoint) position = m_CurrentSpawnPoint->GetPosition();
    } else if (warn) {
        Log::Warning("Bartender - missing unhide spawn points");
    }
    GetObject().SetPosition(position);
}

void BartenderBossBehavior::FaceTarget() {
    const Ref<Damageable> target = m_Owner->GetTarget();
    if (!target) return;
    // Without the height he turns but does not tilt. A target straight above or below gives no
    // direction, and he keeps his rotation.
    const Vec3 toTarget = Flattened(target->Position() - GetObject().Position());
    if (!Approximately(toTarget, kZero)) GetObject().SetRotation(LookRotation(toTarget));
}

void BartenderBossBehavior::SendSpawnTransform() {
    BartenderSend(*this, &BartenderBossBehavior::net_SetSpawnTransform, To::All, GetObject().Position(),
                  GetObject().Rotation());
}

void BartenderBossBehavior::SendMolotovType(EDamageType type) {
    BartenderSend(*this, &BartenderBossBehavior::net_SetMolotovType, To::All, static_cast<int>(type));
}

// Choosing.

void BartenderBossBehavior::ChooseAttackAndTarget() {
    m_NextMolotovType = EDamageType::None;
    // The counter rises with each choice that is not flaming, shotgun included. With a threshold
    // of 6 it reaches 7 after seven such choices, and the eighth is forced to be flaming here,
    // ahead of any enrage bottle that is due.
    if (m_AttacksSinceFlamingMolotov > ForceFlamingMolotovThreshold) {
        m_AttacksSinceFlamingMolotov = 0;
        rpc_SetState(EState::BottleAttack);
        m_NextMolotovType = EDamageType::Burning;
        ChoosePlayerTarget();
        SendMolotovType(EDamageType::Burning);
        return;
    }

    // One draw decides the kind. With chances of 0.3 shotgun, 0.2 enrage and 0.4 molotov, 0.25
    // gives the shotgun, 0.45 an enrage bottle, 0.8 a flaming one and 0.95 an empty one. Without a
    // record the chances are 0, 0 and 1, so the draw gives a flaming bottle.
    const float r = Random::Value();
    const SAttackRandomization* record = PhaseRecord();
    if (!record) Log::Error("[BartenderBossBehavior] No attack chances for phase {}", static_cast<int>(m_Phase));
    const float shotgun = record ? record->ShotgunChance : 0.0f;
    const float enrage = record ? record->EnrageBottleChance : 0.0f;
    const float molotov = record ? record->MolotovBottleChance : 1.0f;
    // A due enrage bottle overrides the draw: it rules out the shotgun and takes the enrage branch
    // below. OnSpawned sets the timeout to 0, so one is due until the timeout is moved on.
    const bool due = Time::Now() > m_ThrowEnragedTimeout;

    if (!due && r < shotgun) {
        rpc_SetState(EState::ShotgunAttack);
        ChoosePlayerTarget();
    } else {
        rpc_SetState(EState::BottleAttack);
        if (m_EnrageBottleTargets.empty()) {
            m_NextMolotovType = EDamageType::Burning;
            ChoosePlayerTarget();
            Log::Warning("[BartenderBossBehavior] Couldn't find any Enrage Bottle Targets");
        } else {
            // The lists are used up target by target and refilled when empty. Middle targets stand
            // in both lists and are taken from each separately.
            if (m_AvailableEnrageBottleTargetsL.empty()) {
                GetBottleTargetsForSide(ESide::Left, m_AvailableEnrageBottleTargetsL, true);
            }
            if (m_AvailableEnrageBottleTargetsR.empty()) {
                GetBottleTargetsForSide(ESide::Right, m_AvailableEnrageBottleTargetsR, true);
            }
            std::vector<Ref<HordeSpawnPoint>>* list = nullptr;
            switch (m_CurrentSpawnPoint ? SideOf(m_CurrentSpawnPoint) : ESide::Middle) {
                case ESide::Left:
                    list =
                        ThrowEnrageOppositeSide ? &m_AvailableEnrageBottleTargetsR : &m_AvailableEnrageBottleTargetsL;
                    break;
                case ESide::Right:
                    list =
                        ThrowEnrageOppositeSide ? &m_AvailableEnrageBottleTargetsL : &m_AvailableEnrageBottleTargetsR;
                    break;
                case ESide::Middle:
                    list =
                        Random::Range(0, 2) == 0 ? &m_AvailableEnrageBottleTargetsL : &m_AvailableEnrageBottleTargetsR;
                    break;
            }
            if (due || r < shotgun + enrage) {
                m_NextMolotovType = EDamageType::Enraging;
                // Keeps one target from being used twice running, even just after a refill. From
                // {A, B, C} with B last, the draw is between A and C, and B stays out until the
                // next refill. A list of one is left alone, or nothing would remain to aim at.
                if (list->size() >= 2) std::erase(*list, m_LastEnrageBottleTarget);
                if (!list->empty()) {
                    const size_t index = static_cast<size_t>(Random::Range(0, static_cast<int>(list->size())));
                    const Ref<HordeSpawnPoint> target = (*list)[index];
                    m_LastEnrageBottleTarget = target;
                    // A mark that the room knows by its view goes to every copy, so that each client's bottle, and
                    // the mist it leaves, lands at the same place; one without a view is known here alone.
                    const Ref<Damageable> mark = target ? target->GetComponent<Damageable>() : nullptr;
                    if (mark && mark->ViewID() > 0) {
                        m_Owner->rpc_SetTarget(mark);
                    } else {
                        m_Owner->SetTarget(mark);
                    }
                    list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
                }
            } else {
                m_NextMolotovType = r < shotgun + enrage + molotov ? EDamageType::Burning : EDamageType::None;
                ChoosePlayerTarget();
            }
        }
        SendMolotovType(m_NextMolotovType);
    }
    if (m_NextMolotovType == EDamageType::Burning) {
        m_AttacksSinceFlamingMolotov = 0;
    } else {
        ++m_AttacksSinceFlamingMolotov;
    }
}

void BartenderBossBehavior::ChoosePlayerTarget() {
    std::vector<Ref<AvatarBase>> alive;
    // Both failures below leave the owner's old target in place; UpdateCurrentAttackLoop tests it
    // before it starts an attack.
    if (GetAlivePlayers(alive) == 0) {
        Log::Error(
            "[BartenderBossBehavior] No players could be found in the session while attempting to find a player "
            "target!");
        return;
    }
    const Ref<AvatarBase> chosen = alive[static_cast<size_t>(Random::Range(0, static_cast<int>(alive.size())))];
    if (!chosen) {
        Log::Error("[BartenderBossBehavior] Invalid player found while attempting to find a player target!");
        return;
    }
    m_Owner->rpc_SetTarget(chosen);
}

int BartenderBossBehavior::GetBottleTargetsForSide(ESide side, std::vector<Ref<HordeSpawnPoint>>& list,
                                                   bool includeMiddle) const {
    list.clear();
    for (const auto& [point, pointSide] : m_EnrageBottleTargets) {
        if (pointSide == side || (includeMiddle && pointSide == ESide::Middle)) list.push_back(point);
    }
    return static_cast<int>(list.size());
}

// Starting an attack and the hand-back.

void BartenderBossBehavior::net_UpdateAttack(EState state) {
    // Sets the least wait before the next attack and enters the state. The exit touches neither
    // the timer nor m_State, which stays EnragedAttack until AttackLoopEnraged sees the bottle
    // idle state.
    switch (state) {
        case EState::ShotgunAttack:
            m_AttackTimeout = ShotgunAttackDelay;
            EnterState(ShotgunStartState);
            break;
        case EState::BottleAttack: {
            const SAttackRandomization* record = PhaseRecord();
            m_AttackTimeout =
                record ? Random::Range(record->BottleThrowTimeoutShort, record->BottleThrowTimeoutLong) : 0.0f;
            EnterState(BottleThrowState);
            break;
        }
        case EState::EnragedAttack:
            m_AttackTimeout = EnragedAttackDelay;
            EnterState(EnragedAttackState);
            break;
        case EState::EnragedAttackExit: EnterState(EnragedExitState); break;
        default: Log::Warning("Bartender StartAttack failed. State is: {}", NameOf(m_State)); break;
    }
}

void BartenderBossBehavior::EnterState(const BossStateRef& ref) {
    if (!ref.Enter()) Log::Error("[BartenderBossBehavior] '{}' has no state to enter here", GetObject().Name());
}

void BartenderBossBehavior::OnCharacterStateChange(BossState* current, BossState* previous) {
    if (!GameUtils::IsNetAuthoritative() || !m_Owner) return;
    if (m_Owner->IsDead()) {
        if (IsState(current, BottleIdleState)) m_Owner->rpc_Despawn(0.0f);
        return;
    }
    // In the intro phase a return to idle must not start an attack, so changes are ignored.
    if (current == previous || m_State == EState::Hide || m_Phase == EBossMetaState::Intro) return;
    if (m_State == EState::EnragedAttack) {
        AttackLoopEnraged(current, previous);
    } else {
        AttackLoopNormal(current, previous);
    }
}

void BartenderBossBehavior::AttackLoopNormal(BossState* current, BossState* /*previous*/) {
    if (!IsState(current, BottleIdleState)) return;
    rpc_SetState(EState::ChooseAttack);
    m_ReadyToAttack = true;
}

void BartenderBossBehavior::AttackLoopEnraged(BossState* current, BossState* /*previous*/) {
    if (Time::Now() < m_EnragedExpireTime) {
        if (IsState(current, EnragedIdleState)) m_ReadyToAttack = true;
        return;
    }
    // The attack state is tested too because the time can run out while he waits in the enraged
    // idle state: the loop then still starts one attack, and its entry is turned into the exit
    // here. The bottle idle state afterwards brings back normal choosing.
    if (IsState(current, EnragedIdleState) || IsState(current, EnragedAttackState)) {
        m_ReadyToAttack = false;
        net_UpdateAttack(EState::EnragedAttackExit);
    } else if (IsState(current, BottleIdleState)) {
        rpc_SetState(EState::ChooseAttack);
        m_ReadyToAttack = true;
    }
}

// The enrage.

void BartenderBossBehavior::BuildEnragedTargetList() {
    if (!GameUtils::IsNetAuthoritative()) return;
    std::vector<Ref<AvatarBase>> alive;
    GetAlivePlayers(alive);
    std::vector<int> remaining;
    for (const Ref<AvatarBase>& avatar : alive) {
        if (avatar && avatar->netView) remaining.push_back(avatar->netView->ViewId());
    }
    m_EnrageTargets.clear();
    std::vector<int> targets;
    // Takes the players in random order and writes each view id several times in a row: with 2
    // pairs and the views 11 and 12, the list may be 12, 12, 11, 11.
    while (!remaining.empty()) {
        const size_t index = static_cast<size_t>(Random::Range(0, static_cast<int>(remaining.size())));
        for (int i = 0; i < EnragedShotPairsPerTarget; ++i) targets.push_back(remaining[index]);
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(index));
    }
    BartenderSend(*this, &BartenderBossBehavior::net_SetEnrageTargets, To::AllViaServer, targets);
}

void BartenderBossBehavior::net_SetNextTarget() {
    // Runs from the loop's message or directly from a clip's event, and sets the target on this
    // copy alone, so the copies agree as long as their lists and indices do. With nobody alive,
    // the authority ends the enrage.
    if (GameUtils::IsNetAuthoritative() && GetNumAlivePlayers() == 0) m_EnragedExpireTime = Time::Now();
    const int count = static_cast<int>(m_EnrageTargets.size());
    // The index carries over from the last enrage, whose list may have been longer.
    if (count > 0 && m_EnrageTargetIndex >= count) m_EnrageTargetIndex %= count;
    if (m_EnrageTargetIndex < 0 || m_EnrageTargetIndex >= count) {
        Log::Error("[BartenderBossBehavior] Enrage target index of {} is out of bounds; Aborting!",
                   m_EnrageTargetIndex);
    } else if (const Ref<NetView> view = NetView::Find(m_EnrageTargets[static_cast<size_t>(m_EnrageTargetIndex)])) {
        m_Owner->SetTarget(view->GetComponent<Damageable>());
    } else {
        Log::Error("[BartenderBossBehavior] Failed to set next target");
    }
    // Moves on even if the view was not found, so the next call tries the following entry. In a
    // list of 4, index 3 is followed by 0; an empty list also ends at 0.
    ++m_EnrageTargetIndex;
    if (m_EnrageTargetIndex >= count) m_EnrageTargetIndex = 0;
}

}  // namespace qh
