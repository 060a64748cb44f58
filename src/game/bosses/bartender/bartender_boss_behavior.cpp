/*
 * Sets the Bartender up from the scene, handles his damage and death, and applies the messages
 * that keep his copies alike. OnCreate sorts the tagged spawn points and the phase records, and
 * OnSpawned puts timers, counters and scale back to their start and refills the bottle targets
 * from those lists. Each frame OnUpdate eases the model's scale, then runs the attack loop and the
 * bottles. A hit is altered in OnBeforeDamaged, which also prepares an enrage, and OnDamaged then
 * changes m_State and enters the matching authored state. The component at the end forwards the
 * clips' events to the behaviour.
 */
#include "game/bosses/bartender/bartender_boss_behavior.h"

#include <algorithm>
#include <ranges>

#include "engine/base/text/log.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/render/assets/material.h"
#include "engine/render/assets/shader.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/bartender/bartender_molotov.h"
#include "game/bosses/bartender/bartender_send.h"
#include "game/bosses/bartender/molotov_volume_trigger.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/hands/attach_point.h"

namespace qh {

namespace {

const PropertyId& EnrageProperty() {
    static const PropertyId id("_EnrageDissolve");
    return id;
}

bool HasTag(const HordeSpawnPoint& point, std::string_view tag) {
    return std::ranges::find(point.Tags, tag) != point.Tags.end();
}

// Holds as long as the enum runs without gaps from Intro to Hide; a new state must go between
// those two, or this range must change with it.
bool IsKnownState(int state) {
    return state >= static_cast<int>(BartenderBossBehavior::EState::Intro) &&
           state <= static_cast<int>(BartenderBossBehavior::EState::Hide);
}

}  // namespace

void BartenderBossBehavior::SAttackRandomization::Describe(Type<SAttackRandomization>& type) {
    QH_FIELDS(type, Phase, MolotovBottleChance, EnrageBottleChance, ShotgunChance, BottleThrowTimeoutShort,
              BottleThrowTimeoutLong, ThrowEnrageBottleTimeout);
}

void BartenderBossBehavior::Describe(Type<BartenderBossBehavior>& type) {
    // What he does and where he stands only the authority decides; a bottle burst by a shot is announced by whoever
    // fired it.
    QH_FIELDS(type.Base<BossBehavior>(), NonBurningDamageCapPerPlayer, BurningDamagePerPlayer, UnhideSpawnpointTag,
              EnrageBottleTargetTag, FlamingMolotovPrefab, EnrageMolotovPrefab, EmptyBottlePrefab,
              BartenderMolotovAttachPoint, ThrowEnrageOppositeSide, DelaySecBeforeArmingBottle,
              ForceFlamingMolotovThreshold, PhaseAttackRandomization, EnragedSpoolUpTime, EnragedDurationPerPlayer,
              EnragedAttackDelay, EnragedShotPairsPerTarget, EnragedModelScale, EnrageScaleUpTime, EnrageScaleDownTime,
              EnragedMaterial, ShotgunAttackDelay, IntroState, DeathStateStagger, DeathStateShotgun, DeathStateBottle,
              BottleIdleState, BottleThrowState, BottleExitState, ShotgunIdleState, ShotgunStartState, ShotgunExitState,
              BottleToEnragedState, EnragedIdleState, EnragedAttackState, EnragedExitState, StaggerRightState,
              StaggerLeftState);
    type.Remote("net_SetState", &BartenderBossBehavior::net_SetState, Sender::Master)
        .Remote("net_SetCurrentSpawnPoint", &BartenderBossBehavior::net_SetCurrentSpawnPoint, Sender::Master)
        .Remote("net_SetSpawnTransform", &BartenderBossBehavior::net_SetSpawnTransform, Sender::Master)
        .Remote("net_SetMolotovType", &BartenderBossBehavior::net_SetMolotovType, Sender::Master)
        .Remote("net_SetEnrageTargets", &BartenderBossBehavior::net_SetEnrageTargets, Sender::Master)
        .Remote("net_SetNextTarget", &BartenderBossBehavior::net_SetNextTarget, Sender::Master)
        .Remote("net_OnBottleDestroyed", &BartenderBossBehavior::net_OnBottleDestroyed, Sender::Anyone);
}

// Set-up.

void BartenderBossBehavior::OnCreate() {
    BossBehavior::OnCreate();
    if (!m_Owner) return;
    m_StateMachine = m_Owner->GetStateMachine();
    m_ModelTransform = GameUtils::FindChild(&GetObject(), "Model");
    if (!m_ModelTransform) Log::Warning("[BartenderBossBehavior] '{}' has no 'Model'; he does not grow.", Name());
    // A reference that already names an owner keeps it; the others are resolved on this boss's own
    // machine.
    for (BossStateRef* ref :
         {&IntroState, &DeathStateStagger, &DeathStateShotgun, &DeathStateBottle, &BottleIdleState, &BottleThrowState,
          &BottleExitState, &ShotgunIdleState, &ShotgunStartState, &ShotgunExitState, &BottleToEnragedState,
          &EnragedIdleState, &EnragedAttackState, &EnragedExitState, &StaggerRightState, &StaggerLeftState}) {
        if (!ref->Owner) ref->Owner = m_StateMachine;
    }

    if (EnragedMaterial) {
        // The renderers' own materials are matched by name: for an authored material "Skin", the
        // slot must be called "Skin (Instance)".
        const std::string instanceName = EnragedMaterial->name + " (Instance)";
        for (const Ref<SkinnedMeshRenderer>& renderer :
             GetComponentsInChildren<SkinnedMeshRenderer>(Inactive::Include)) {
            for (const std::shared_ptr<Material>& slot : renderer->OwnMaterials()) {
                if (slot && slot->name == instanceName) m_MaterialsToEnrage.push_back(renderer->OwnMaterial());
            }
        }
    }

    for (const Ref<HordeSpawnPoint>& point : Scenes::FindAll<HordeSpawnPoint>()) {
        if (!point || point->Tags.empty()) continue;
        const ESide side = SideFromTags(*point);
        // The bottle tag is tested first, so a point that carries both tags serves as a bottle
        // target and not as a place to pop up.
        if (HasTag(*point, EnrageBottleTargetTag)) {
            m_EnrageBottleTargets.emplace_back(point, side);
        } else if (HasTag(*point, UnhideSpawnpointTag)) {
            m_UnhideSpawnPoints.emplace_back(point, side);
        }
    }
    // The first entry for a phase wins; try_emplace ignores later ones for the same phase.
    for (const SAttackRandomization& entry : PhaseAttackRandomization)
        m_PhaseAttackRandomization.try_emplace(entry.Phase, entry);
}

void BartenderBossBehavior::OnSpawned() {
    BossBehavior::OnSpawned();
    m_CurrentSpawnPoint = nullptr;
    m_NextMolotovType = EDamageType::Enraging;
    m_BartenderSpawnPosition = GetObject().Position();
    m_AttackTimeout = 0.0f;
    m_MolotovIndex = -1;
    m_ReadyToAttack = false;
    m_ThrowEnragedTimeout = 0.0f;
    m_EnragedExpireTime = 0.0f;
    m_EnrageTargetIndex = 0;
    m_EnrageTargets.clear();
    m_LastEnrageBottleTarget = nullptr;
    m_AttacksSinceFlamingMolotov = 0;
    m_StaggerRight = true;
    m_BartenderScale = m_BartenderTargetScale = 1.0f;
    RefillBottleTargets();
    // In the intro the ready flag stays false, so no attack starts. A boss spawned straight into a
    // fighting phase gets the flag here, as he has no earlier attack whose return to idle would
    // set it.
    if (m_Phase == EBossMetaState::Intro) {
        m_State = EState::Intro;
        IntroState.EnterLocal();
    } else if (m_Phase == EBossMetaState::Phase1 || m_Phase == EBossMetaState::Phase2 ||
               m_Phase == EBossMetaState::Phase3) {
        m_State = EState::ChooseAttack;
        m_AttackTimeout = 0.0f;
        m_ReadyToAttack = true;
    }
    m_Owner->SetCanBeTargeted(false);
}

void BartenderBossBehavior::RefillBottleTargets() {
    GetBottleTargetsForSide(ESide::Right, m_AvailableEnrageBottleTargetsR, true);
    GetBottleTargetsForSide(ESide::Left, m_AvailableEnrageBottleTargetsL, true);
}

void BartenderBossBehavior::OnEnter() {
    BossBehavior::OnEnter();
    UpdatePhaseBossDefaultHeath();
}

void BartenderBossBehavior::OnExit() {
    // Scale and materials are set directly, because SetBartenderScale only sets a goal that later
    // updates would have to reach.
    m_BartenderScale = m_BartenderTargetScale = 1.0f;
    if (m_ModelTransform) m_ModelTransform->SetLocalScale(Vec3(1.0f));
    UpdateEnrageMaterials(0.0f);
    // The ids are collected first, so the map is not being walked while DespawnMolotov runs; an
    // erase from it there would break the loop.
    std::vector<int> ids;
    for (const auto& [id, molotov] : m_MolotovList) {
        if (molotov) ids.push_back(id);
    }
    for (const int id : ids) DespawnMolotov(id);
    m_MolotovList.clear();
    m_ProjectileList.clear();
    m_VolumeTriggerList.clear();
    m_AvailableEnrageBottleTargetsR.clear();
    m_AvailableEnrageBottleTargetsL.clear();
    BossBehavior::OnExit();
}

// Every frame.

void BartenderBossBehavior::OnUpdate() {
    // He leaves once he is back behind the bar dead; one who dies there already would otherwise wait for ever.
    if (GameUtils::IsNetAuthoritative() && IsDead() && !m_Owner->IsDespawning() && m_StateMachine &&
        IsState(m_StateMachine->GetCurrentState(), BottleIdleState)) {
        m_Owner->rpc_Despawn(0.0f);
        return;
    }
    // These three run on every client; the attack loop itself returns at once where this copy is
    // not the authority.
    UpdateGrowth(Time::Delta());
    UpdateCurrentAttackLoop();
    UpdateMolotov();
}

void BartenderBossBehavior::UpdateGrowth(float dt) {
    // The exact comparison works because the steps below are clamped to the target or assigned
    // from it, so the scale lands on it and the work stops.
    if (m_BartenderScale == m_BartenderTargetScale) return;
    float a = 0.0f;
    if (m_BartenderTargetScale != 1.0f) {
        if (m_BartenderScale < m_BartenderTargetScale && EnrageScaleUpTime > 0.0f) {
            // The rate is in scale units, not in shares of the growth: from 1 to 1.4 with a time
            // of 3 seconds takes 0.4 * 3 = 1.2 seconds. A time of 0 or less jumps to the target.
            m_BartenderScale = std::min(m_BartenderScale + dt / EnrageScaleUpTime, m_BartenderTargetScale);
        } else if (m_BartenderScale < m_BartenderTargetScale) {
            m_BartenderScale = m_BartenderTargetScale;
        }
        // The share of the growth still to come. At 1.2 on the way to 1.4 it is 0.2 / 0.4 = 0.5,
        // so the materials get 1 - 0.5 = 0.5; at full size they get 1. Shrinking measures against
        // EnragedModelScale, so the same size gives the same value.
        a = (m_BartenderTargetScale - m_BartenderScale) / (m_BartenderTargetScale - 1.0f);
    } else {
        if (m_BartenderScale > 1.0f && EnrageScaleDownTime > 0.0f) {
            m_BartenderScale = std::max(m_BartenderScale - dt / EnrageScaleDownTime, 1.0f);
        } else if (m_BartenderScale > 1.0f) {
            m_BartenderScale = 1.0f;
        }
        // A target scale that is the normal one gives no span to measure the shrink by.
        a = EnragedModelScale != 1.0f ? (EnragedModelScale - m_BartenderScale) / (EnragedModelScale - 1.0f) : 1.0f;
    }
    // A share that is not a finite number counts as normal size, which gives the materials 0.
    if (!IsFinite(a)) a = 1.0f;
    UpdateEnrageMaterials(1.0f - std::clamp(a, 0.0f, 1.0f));
    if (m_ModelTransform) m_ModelTransform->SetLocalScale(Vec3(m_BartenderScale));
}

void BartenderBossBehavior::SetBartenderScale(bool grow) {
    // Only the goal changes here; UpdateGrowth moves the scale and the materials towards it frame
    // by frame.
    m_BartenderTargetScale = grow ? EnragedModelScale : 1.0f;
}

void BartenderBossBehavior::UpdateEnrageMaterials(float value) {
    for (const std::shared_ptr<Material>& material : m_MaterialsToEnrage) {
        if (material) material->SetFloat(EnrageProperty(), value);
    }
}

bool BartenderBossBehavior::IsDead() const {
    return m_Owner && m_Owner->IsDead();
}

// Damage and death.

bool BartenderBossBehavior::CanDamage(const DamageParams& /*dmg*/) const {
    return m_Phase != EBossMetaState::Intro;
}

void BartenderBossBehavior::OnBeforeDamaged(DamageParams& dmg) {
    switch (dmg.type) {
        case EDamageType::Acid: dmg.damage = 0.0f; break;
        case EDamageType::Enraging:
            // An enraging hit does no damage but starts the clock: with 3 seconds of spool-up, 3
            // per player and 2 players, the enrage lasts 9 seconds. Further hits during an enrage
            // do not extend it. The test relies on OnDamaged, which sets m_State, running after
            // this; the other way round, no target list would be built.
            dmg.damage = 0.0f;
            if (m_State != EState::EnragedAttack) {
                BuildEnragedTargetList();
                m_EnragedExpireTime =
                    Time::Now() + EnragedSpoolUpTime + EnragedDurationPerPlayer * static_cast<float>(GetNumPlayers());
                m_AttackTimeout = 0.0f;
            }
            break;
        case EDamageType::Burning:
            if (dmg.cause == m_Owner) dmg.cause = AvatarPlayer::GetLocalAvatar();
            break;
        default:
            // Fire has its own case above and so escapes this cap. With a cap of 1 per player and
            // 4 players, a hit of 50 does 4; a negative one does 0.
            dmg.damage =
                std::clamp(dmg.damage, 0.0f, NonBurningDamageCapPerPlayer * static_cast<float>(GetNumPlayers()));
            break;
    }
}

void BartenderBossBehavior::OnDamaged(const DamageParams& dmg) {
    if (dmg.type == EDamageType::Enraging) {
        // A second enraging hit must not restart the transition while he is already enraged.
        if (m_State != EState::EnragedAttack) {
            m_State = EState::EnragedAttack;
            BottleToEnragedState.EnterLocal();
        }
    } else if (dmg.type == EDamageType::Burning && m_State != EState::MolotovStagger) {
        // Fire also breaks an enrage: with m_State changed, later state changes go to
        // AttackLoopNormal. Burning again during the stagger does not restart it.
        m_State = EState::MolotovStagger;
        // From a side point he staggers the opposite way; from the middle, or with no point, the
        // two directions take turns, beginning with the right after a spawn.
        switch (SideOf(m_CurrentSpawnPoint)) {
            case ESide::Middle:
                (m_StaggerRight ? StaggerRightState : StaggerLeftState).EnterLocal();
                m_StaggerRight = !m_StaggerRight;
                break;
            case ESide::Left: StaggerRightState.EnterLocal(); break;
            case ESide::Right: StaggerLeftState.EnterLocal(); break;
        }
    }
    // A bottle still in his hand would never be thrown, so it goes with him; one that has already
    // been thrown is left alone.
    if (IsDead()) {
        const auto found = m_MolotovList.find(m_MolotovIndex);
        if (found != m_MolotovList.end() && found->second && !found->second->HasBeenThrown) {
            DespawnMolotov(m_MolotovIndex);
        }
    }
    BossBehavior::OnDamaged(dmg);
}

bool BartenderBossBehavior::OnOwnerDeath(const DamageParams& /*dmg*/) {
    for (const auto& [id, volume] : m_VolumeTriggerList) {
        if (volume) Destroy(Ref<Object>(&volume->GetObject()));
    }
    // In the first two phases, expiring the enrage lets UpdateCurrentAttackLoop move him out of
    // the attack state even though he is dead. He is despawned when he reaches the bottle idle
    // state.
    switch (m_Phase) {
        case EBossMetaState::Phase1:
        case EBossMetaState::Phase2:
            // The authored states carry the defeat: he goes once he is back behind the bar.
            if (m_State == EState::EnragedAttack) m_EnragedExpireTime = Time::Now();
            break;
        case EBossMetaState::Phase3:
            if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) {
                profile->UnlockAchievement(Achievement::zqv_patron);
            }
            // FaceTarget may have turned him towards a player; the death state starts from the
            // point's own direction again.
            if (m_CurrentSpawnPoint) GetObject().SetRotation(m_CurrentSpawnPoint->GetRotation());
            // The death state follows from what he was doing: shotgun and enrage share one, the
            // stagger has its own, and the rest use the bottle one.
            if (m_State == EState::ShotgunAttack || m_State == EState::EnragedAttack) {
                DeathStateShotgun.EnterLocal();
            } else if (m_State == EState::MolotovStagger) {
                DeathStateStagger.EnterLocal();
            } else {
                DeathStateBottle.EnterLocal();
            }
            break;
        default: break;
    }
    return true;
}

// Helpers.

BartenderBossBehavior::ESide BartenderBossBehavior::SideOf(Ref<HordeSpawnPoint> point) const {
    if (!point) return ESide::Middle;
    for (const auto& [candidate, side] : m_UnhideSpawnPoints) {
        if (candidate == point) return side;
    }
    return ESide::Middle;
}

BossState* BartenderBossBehavior::StateOf(const BossStateRef& ref) const {
    return ref.State();
}

bool BartenderBossBehavior::IsState(BossState* state, const BossStateRef& ref) const {
    // Without the null test, having no current state would match a reference that itself gives
    // null.
    return state && state == StateOf(ref);
}

const BartenderBossBehavior::SAttackRandomization* BartenderBossBehavior::PhaseRecord() const {
    // Null for a phase without a record; callers must bring their own defaults, as the attack loop
    // does for chances and throw delays.
    const auto found = m_PhaseAttackRandomization.find(m_Phase);
    return found != m_PhaseAttackRandomization.end() ? &found->second : nullptr;
}

// Messages.

void BartenderBossBehavior::rpc_SetState(EState state) {
    BartenderSend(*this, &BartenderBossBehavior::net_SetState, To::All, static_cast<int>(state));
}

void BartenderBossBehavior::net_SetState(int state) {
    // Checked before the cast, so a number from the network cannot put m_State outside the enum.
    if (!IsKnownState(state)) {
        Log::Warning("[BartenderBossBehavior] dropped an unknown state {}", state);
        return;
    }
    m_State = static_cast<EState>(state);
}

void BartenderBossBehavior::net_SetCurrentSpawnPoint(int index) {
    // The index is checked against this client's own list, which may be shorter than the sender's
    // if their scenes differ.
    if (index < 0 || index >= static_cast<int>(m_UnhideSpawnPoints.size())) {
        Log::Warning("[BartenderBossBehavior] dropped the unknown spawn point {}", index);
        return;
    }
    m_CurrentSpawnPoint = m_UnhideSpawnPoints[static_cast<size_t>(index)].first;
}

void BartenderBossBehavior::net_SetSpawnTransform(Vec3 position, Quat rotation) {
    if (!IsPose(position, rotation)) {
        Log::Warning("[BartenderBossBehavior] dropped a pose that is not one");
        return;
    }
    if (!m_Owner) return;
    m_Owner->GetObject().SetPosition(position);
    m_Owner->GetObject().SetRotation(Normalized(rotation));
}

void BartenderBossBehavior::net_SetMolotovType(int type) {
    const EDamageType kind = static_cast<EDamageType>(type);
    // A bottle is empty (None), flaming or enraging; other damage types have no bottle, and the
    // kind chosen before is kept.
    if (kind != EDamageType::None && kind != EDamageType::Burning && kind != EDamageType::Enraging) {
        Log::Warning("[BartenderBossBehavior] dropped an unknown bottle kind {}", type);
        return;
    }
    m_NextMolotovType = kind;
}

void BartenderBossBehavior::net_SetEnrageTargets(std::vector<int> viewIds) {
    // The index is not reset here; net_SetNextTarget brings it into the range of the new list.
    m_EnrageTargets = std::move(viewIds);
}

// Animation events.

void BartenderBossAnimEvents::Describe(Type<BartenderBossAnimEvents>& type) {
    QH_FIELDS(type, m_EventListener);
    QH_METHODS(type, AE_SpawnMolotov, AE_ThrowMolotov, AE_SetNextTarget_BB, AE_IncreaseBossScale_BB,
               AE_ResetBossScale_BB);
}

void BartenderBossAnimEvents::OnCreate() {
    // A listener set in the data is kept; otherwise the nearest behaviour up the hierarchy is
    // used. Without one the component has nothing to serve and removes itself.
    if (!m_EventListener) m_EventListener = GetComponentInParent<BartenderBossBehavior>();
    if (m_EventListener) return;
    Log::Error("[BartenderBossAnimEvents] missing BartenderBossBehavior component on: {}", GetObject().Name());
    Destroy(Ref<Component>(this));
}

void BartenderBossAnimEvents::AE_SpawnMolotov() {
    if (m_EventListener) m_EventListener->SpawnMolotov();
}

void BartenderBossAnimEvents::AE_ThrowMolotov() {
    if (m_EventListener) m_EventListener->ThrowMolotov();
}

void BartenderBossAnimEvents::AE_SetNextTarget_BB() {
    // Called directly and not sent: each client that plays the clip advances its own index, so a
    // message here would advance it once more for every sender.
    if (m_EventListener) m_EventListener->net_SetNextTarget();
}

void BartenderBossAnimEvents::AE_IncreaseBossScale_BB() {
    if (m_EventListener) m_EventListener->SetBartenderScale(true);
}

void BartenderBossAnimEvents::AE_ResetBossScale_BB() {
    if (m_EventListener) m_EventListener->SetBartenderScale(false);
}

}  // namespace qh
