/*
 * Runs the Judge's fight as a loop on the authority: after a timed pause it picks a gavel strike
 * or a judgment, places him at a tagged spawn point and sends the new state. Entering the matching
 * authored state plays its animation, whose events come back through calls such as ShowModel and
 * EnableGavelCollider. The judgment steps wait on the visibility those events set, and a gavel
 * strike ends when the state machine returns to the ready state, which starts the next pause.
 * Damage, death and the bots' behaviour read the same m_State. Spawn points travel as numbers
 * given out in OnCreate.
 */
#include "game/bosses/judge/judge_boss_behavior.h"

#include <algorithm>

#include "engine/base/enum.h"
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {

using EState = JudgeBossBehavior::EState;

void JudgeBossBehavior::SAttackRandomization::Describe(Type<SAttackRandomization>& type) {
    QH_FIELDS(type, Phase, HiddenTimeoutShort, HiddenTimeoutLong, JudgmentTimeout, JudgmentDuration,
              DirectGavelAttackChance);
}

void JudgeBossBehavior::Describe(Type<JudgeBossBehavior>& type) {
    // A hit on the gavel is decided by the shooter's client, and the podium's number by every client that plays the
    // podium animation; what follows from the authority's decisions must come from the master.
    QH_FIELDS(type.Base<BossBehavior>(), DamageMitigation, DefeatedVO, GavelDamage, GavelInvulnerable, GavelCollider,
              GavelAttackCollider, GavelDestroyedFX, PlayerGavelSFX, PlayerTeleportInFX, PlayerTeleportOutFX,
              FadeToBlackDuration, FadeFromBlackDuration, JudgedPlayerToSpectatorDelay, JudgmentPostFX,
              DisableJudgementPostFX, GavelAttackSpawnpointTag, GavelDirectAttackSpawnpointTag, JudgmentSpawnpointTag,
              PodiumSpawnpointTag, JudgedPlayerSpawnpointTag, PhaseAttackRandomization, IntroState, ReadyState,
              DefeatedState, DeathState, JudgmentAppearState, JudgmentPodiumAppearState, GavelAttackTargetState,
              GavelAttackFrontState, GavelAttackBackState, GavelInterruptedState);
    QH_METHODS(type, StartJudgment, PlayGavelSFX, SetPodiumSpawnPoint, MovePlayerToStage, DelayedTeleportPlayerToStage,
               SpawnFiringSquad, DelaySpawnFiringSquadMember, RespawnFiringSquadMember, MovePlayerFromStage)
        .Remote("net_SetState", &JudgeBossBehavior::net_SetState, Sender::Anyone)
        .Remote("net_SetCurrentSpawnPoint", &JudgeBossBehavior::net_SetCurrentSpawnPoint, Sender::Anyone)
        .Remote("net_SetSpawnTransform", &JudgeBossBehavior::net_SetSpawnTransform, Sender::Master)
        .Remote("net_SetJudgedPlayer", &JudgeBossBehavior::net_SetJudgedPlayer, Sender::Master)
        .Remote("net_GavelDestroyed", &JudgeBossBehavior::net_GavelDestroyed, Sender::Anyone)
        .Remote("net_TeleportPlayer", &JudgeBossBehavior::net_TeleportPlayer, Sender::Master)
        .Remote("net_PlayGavelSFX", &JudgeBossBehavior::net_PlayGavelSFX, Sender::Master)
        .Remote("net_ClutToBlack", &JudgeBossBehavior::net_ClutToBlack, Sender::Master)
        .Remote("net_ClutToNormal", &JudgeBossBehavior::net_ClutToNormal, Sender::Master)
        .Remote("net_ClutReset", &JudgeBossBehavior::net_ClutReset, Sender::Master);
}

// Set-up.

void JudgeBossBehavior::OnCreate() {
    BossBehavior::OnCreate();
    const Ref<BossStateMachine> machine = GetComponent<BossStateMachine>();
    for (BossStateRef* ref :
         {&IntroState, &ReadyState, &DefeatedState, &DeathState, &JudgmentAppearState, &JudgmentPodiumAppearState,
          &GavelAttackTargetState, &GavelAttackFrontState, &GavelAttackBackState, &GavelInterruptedState}) {
        // A reference that already names an owner keeps it; the rest get the state machine on this
        // object.
        if (!ref->Owner) ref->Owner = machine;
    }
    m_ModelTransform = GameUtils::FindChild(&GetObject(), "Model");
    m_Effects = GetComponent<EffectDefinitions>();
    if (!m_Effects) Log::Warning("[The Judge] '{}' has no effect table; his effects do not play.", Name());
    if (GavelAttackCollider) GavelAttackCollider->SetEnabled(false);

    // Every client numbers the same scene alike, since the numbers travel.
    int number = 0;
    for (const Ref<HordeSpawnPoint>& point : Scenes::FindAll<HordeSpawnPoint>()) {
        // Points with no tags are skipped before they can take a number, while a point with some
        // other tag still takes one. If the scene yields an untagged point, then a podium point,
        // then a judgment point, the podium is 0 and the judgment point 1. Where several points
        // share the podium, player or gavel tag the last one found wins; direct-attack and
        // judgment points are all kept.
        if (!point || point->Tags.empty()) continue;
        const auto tagged = [&](const std::string& tag) {
            return std::ranges::find(point->Tags, tag) != point->Tags.end();
        };
        if (tagged(PodiumSpawnpointTag)) m_PodiumBossSpawnPoint = point;
        if (tagged(JudgedPlayerSpawnpointTag)) m_PlatformPlayerSpawnPoint = point;
        if (tagged(GavelAttackSpawnpointTag)) m_GavelAttackSpawnPoint = point;
        if (tagged(GavelDirectAttackSpawnpointTag)) m_GavelDirectAttackSpawnPoints.push_back(point);
        if (tagged(JudgmentSpawnpointTag)) m_JudgmentSpawnPoints.push_back(point);
        m_AllSpawnPointsBySP[point] = number;
        m_AllSpawnPointsByValue[number] = point;
        ++number;
    }
    // The first entry for a phase counts; try_emplace ignores a later one for the same phase.
    for (const SAttackRandomization& entry : PhaseAttackRandomization) m_PhaseTable.try_emplace(entry.Phase, entry);
}

void JudgeBossBehavior::OnSpawned() {
    if (!m_LocalPlayerCamera) {
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) {
            m_LocalPlayerCamera = local->GetComponentInChildren<SceneCamera>();
        }
    }
    if (!m_JudgmentPostFXHardpoint) {
        for (const Ref<SpawnPoint>& point : SpawnManager::AllPoints()) {
            if (point && point->IsTagged(JudgedPlayerSpawnpointTag)) {
                m_JudgmentPostFXHardpoint = &point->GetObject();
                break;
            }
        }
    }
    if (DisableJudgementPostFX) JudgmentPostFX = {};
    BossBehavior::OnSpawned();
    // He starts hidden, which also makes him untargetable until a clip shows him.
    ShowModel(false);

    m_CurrentSpawnPoint = nullptr;
    m_JudgedPlayer = nullptr;
    m_JudgedPlayerDied = false;
    m_PlayedDefeatedVO = false;
    m_AttackTimeout = 0.0f;
    m_JudgmentAttackTimeout = 0.0f;
    m_LocalPlayerSpectatorTimeout = 0.0f;
    // A Judge who fell during a judgment comes back from his pool with that squad's places and members still listed.
    m_FiringSquadSpawnPoints.clear();
    m_SpawnedFiringLine.clear();
    if (m_Phase == EBossMetaState::Intro) {
        m_State = EState::Intro;
        IntroState.Enter();
    } else {
        if (!m_PhaseTable.contains(m_Phase)) {
            Log::Error("[The Judge] No attack timings for phase {}; he fights without pauses.", EnumName(m_Phase));
        }
        // This also puts the loop into Default, so it must run for every phase but the intro,
        // where m_State stays Intro and UpdateAttackLoop does nothing.
        ResetAttackTimeout(true);
        // The first judgment has its own clock beside the attack pause: spawned at time 100 with a
        // JudgmentTimeout of 30, he starts none before 130.
        m_JudgmentAttackTimeout = Time::Now() + PhaseTiming().JudgmentTimeout;
    }
    // Judgment points are required content: in a scene that has only gavel points he still kills
    // himself here.
    if (m_JudgmentSpawnPoints.empty()) {
        Log::Warning("Judge - missing teleport spawn points.  Cannot progress.");
        m_Owner->Suicide();
    }
}

void JudgeBossBehavior::OnEnter() {
    BossBehavior::OnEnter();
    UpdatePhaseBossDefaultHeath();
    // The event belongs to all avatars and not to this boss, so OnExit has to take the
    // subscription back.
    AvatarBase::OnPlayerDied.Subscribe(this, &JudgeBossBehavior::OnPlayerDied);
}

void JudgeBossBehavior::OnExit() {
    AvatarBase::OnPlayerDied.Unsubscribe(this, &JudgeBossBehavior::OnPlayerDied);
    // Leaving play in the middle of a judgment, as when the master who ran him goes, nothing else would bring the
    // judged player back from the stage. No message on a boss that is going reaches another client, so each copy
    // lets the judged player be targeted again itself.
    if (GameUtils::IsNetAuthoritative() && m_JudgedPlayer && !m_JudgedPlayer->IsDead()) MovePlayerFromStage();
    if (m_JudgedPlayer) net_SetJudgedPlayer(-1);
    if (m_Effects) m_Effects->StopAllEffects(true);
    BossBehavior::OnExit();
}

const JudgeBossBehavior::SAttackRandomization& JudgeBossBehavior::PhaseTiming() const {
    // A phase that the content left out fights with no pauses rather than not at all.
    static const SAttackRandomization kMissing;
    const auto found = m_PhaseTable.find(m_Phase);
    // The zeros of kMissing pass through the usual sums: the pause is drawn from 0 to 0 and is
    // over at once, a judgment is due as soon as two players live, and a direct attack chance of 0
    // is never met.
    return found != m_PhaseTable.end() ? found->second : kMissing;
}

// What the others see.

void JudgeBossBehavior::ShowModel(bool visible) {
    if (m_ModelTransform) {
        for (const Ref<SkinnedMeshRenderer>& renderer :
             m_ModelTransform->GetComponentsInChildren<SkinnedMeshRenderer>()) {
            renderer->SetEnabled(visible);
        }
        // The attack loop polls this flag: JudgmentAppear waits for it to turn true and
        // JudgmentVanish for it to turn false. It follows the model alone, so the judgment needs a
        // child named "Model", whereas targeting below changes with or without one.
        m_IsVisible = visible;
    }
    m_Owner->SetCanBeTargeted(visible);
}

void JudgeBossBehavior::EnableGavelCollider(bool enable) {
    // Cleared when a blow begins, not when it ends, so the list covers one blow and the next can
    // hit the same victims again.
    if (enable) m_GavelVictims.clear();
    if (GavelCollider) GavelCollider->SetEnabled(enable);
    if (!GavelAttackCollider) return;
    GavelAttackCollider->SetEnabled(enable);
    // The body is kinematic except while the striking collider is on. Without that collider the
    // method has already returned and the body is left as it was.
    if (const Ref<RigidBody> body = GetComponent<RigidBody>()) body->SetKinematic(!enable);
}

EffectDefinition* JudgeBossBehavior::GetEffect(int id) {
    if (id == 0 || !m_Effects) return nullptr;
    // The result points into the effect table itself, so it must not be kept across a change to
    // that list.
    const auto found = std::ranges::find(m_Effects->Effects, id, &EffectDefinition::ID);
    return found != m_Effects->Effects.end() ? &*found : nullptr;
}

bool JudgeBossBehavior::IsDead() const {
    return m_Owner->IsDead();
}

void JudgeBossBehavior::PlayEffectAt(EffectDefinitionRef effect, Vec3 position) {
    if (m_Effects && effect.ID != 0) m_Effects->PlayEffect(effect, {.position = position});
}

// Messages.

void JudgeBossBehavior::rpc_SetState(EState state) {
    Send(&JudgeBossBehavior::net_SetState, static_cast<int>(state));
    // The authored state is entered from the argument, not from m_State, because net_SetState may
    // have refused the change. A gavel broken during JudgmentLoop therefore plays its interrupted
    // animation here while the loop stays in the judgment.
    if (GameUtils::IsNetAuthoritative()) EnterBehaviorState(state);
}

void JudgeBossBehavior::net_SetState(int state) {
    const EState next = static_cast<EState>(state);
    // The number comes from another client and is tested before it reaches m_State; 13, one past
    // Death, is dropped.
    if (!IsEnumMember(next)) {
        Log::Warning("[The Judge] Dropped an unknown state {}", state);
        return;
    }
    // A broken gavel interrupts a direct attack during a judgment, not the judgment, which must still return the
    // judged player.
    if (m_State == EState::JudgmentLoop && next == EState::GavelInterrupted) return;
    m_State = next;
}

void JudgeBossBehavior::rpc_SetCurrentSpawnPoint(Ref<HordeSpawnPoint> point) {
    // None is not in the map either, so it ends in the same warning and nothing is sent.
    const auto found = m_AllSpawnPointsBySP.find(point);
    if (found == m_AllSpawnPointsBySP.end()) {
        Log::Warning("[The Judge] {} is not a tagged spawn point", point ? point->Name() : std::string("None"));
        return;
    }
    Send(&JudgeBossBehavior::net_SetCurrentSpawnPoint, found->second);
}

void JudgeBossBehavior::net_SetCurrentSpawnPoint(int index) {
    const auto found = m_AllSpawnPointsByValue.find(index);
    if (found == m_AllSpawnPointsByValue.end()) {
        Log::Warning("[The Judge] Dropped an unknown spawn point {}", index);
        return;
    }
    m_CurrentSpawnPoint = found->second;
}

void JudgeBossBehavior::rpc_SetSpawnTransform(Vec3 position, Quat rotation) {
    Send(&JudgeBossBehavior::net_SetSpawnTransform, position, rotation);
}

void JudgeBossBehavior::net_SetSpawnTransform(Vec3 position, Quat rotation) {
    // Tested before either part is applied, so a bad rotation does not leave him moved but not
    // turned.
    if (!IsPose(position, rotation)) {
        Log::Warning("[The Judge] Dropped a pose that is not one");
        return;
    }
    m_OwnerTransform->SetPosition(position);
    m_OwnerTransform->SetRotation(Normalized(rotation));
}

void JudgeBossBehavior::rpc_GavelDestroyed() {
    Send(&JudgeBossBehavior::net_GavelDestroyed);
}

void JudgeBossBehavior::net_GavelDestroyed() {
    if (m_Effects && GavelDestroyedFX.ID != 0) m_Effects->PlayEffect(GavelDestroyedFX);
}

void JudgeBossBehavior::SendToPlayer(Ref<AvatarBase> player, void (JudgeBossBehavior::*method)()) {
    if (!player) return;
    // A call to oneself would run here at once; made directly, it still runs while the view is going.
    if (player->IsMine()) {
        (this->*method)();
        return;
    }
    const Ref<NetView> view = m_Owner->GetView();
    // A player run by another client cannot be reached without a view and a room, and the call is
    // then dropped.
    if (view && Network::InRoom()) view->Call(method, player->Owner());
}

// The attack loop.

void JudgeBossBehavior::EnterBehaviorState(EState state) {
    switch (state) {
        case EState::FrontGavelAttack: GavelAttackFrontState.Enter(); break;
        case EState::BackGavelAttack: GavelAttackBackState.Enter(); break;
        case EState::DirectGavelAttack: GavelAttackTargetState.Enter(); break;
        case EState::GavelInterrupted: GavelInterruptedState.Enter(); break;
        case EState::JudgmentAppear: JudgmentAppearState.Enter(); break;
        case EState::JudgmentPodiumAppear: JudgmentPodiumAppearState.Enter(); break;
        case EState::Defeated: DefeatedState.Enter(); break;
        case EState::Death: DeathState.Enter(); break;
        // This step has no authored state of its own: the appear clip goes on playing and the loop
        // waits for it to hide him. The empty case keeps it out of the warning below.
        case EState::JudgmentVanish: break;
        default: Log::Warning("[The Judge] Unknown EnterBehaviorState. State is: {}", EnumName(m_State)); break;
    }
}

void JudgeBossBehavior::ResetAttackTimeout(bool setToDefaultState) {
    const SAttackRandomization& timing = PhaseTiming();
    m_AttackTimeout = Time::Now() + Random::Range(timing.HiddenTimeoutShort, timing.HiddenTimeoutLong);
    if (!setToDefaultState) return;
    // The state is read before it is overwritten, since coming out of a judgment earns five
    // seconds more. At time 100 with a pause of 4 to 8 seconds, the next attack falls between 104
    // and 108, or between 109 and 113 after a judgment. With setToDefaultState false neither the
    // extra time nor the change of state applies.
    if (m_State == EState::JudgmentLoop) m_AttackTimeout += 5.0f;
    m_State = EState::Default;
}

void JudgeBossBehavior::OnFrame() {
    if (!m_Owner) return;
    if (m_Owner->IsDead()) {
        UpdateDeath();
    } else {
        UpdateAttackLoop();
    }
    // These two run whether he lives or not, so the judged player and the squad are still looked
    // after once he has fallen.
    UpdateLocalJudgedPlayer();
    UpdateFiringSquad();
}

void JudgeBossBehavior::UpdateAttackLoop() {
    if (!GameUtils::IsNetAuthoritative() || m_State == EState::Intro) return;
    // Checked ahead of the switch, so the loss of the judged player is handled in whatever step
    // the loop has reached.
    if (m_JudgedPlayerDied || (m_JudgedPlayer && m_JudgedPlayer->IsDead())) OnJudgedPlayerLost();
    switch (m_State) {
        case EState::Default:
            if (Time::Now() < m_AttackTimeout) break;
            // This state is not sent; the others hear of the attack once one is chosen. If the
            // choice fails, with nobody alive or nobody standing at the chosen point, he stays in
            // ChooseAttack and tries again on the next frame with a new draw.
            m_State = EState::ChooseAttack;
            ChooseAttack();
            break;
        case EState::ChooseAttack: ChooseAttack(); break;
        case EState::JudgmentAppear:
            if (m_IsVisible) rpc_SetState(EState::JudgmentVanish);
            break;
        case EState::JudgmentVanish:
            // The podium step waits until the clip has hidden him, so that he changes place
            // unseen.
            if (m_IsVisible) break;
            SetPodiumSpawnPoint();
            rpc_SetState(EState::JudgmentPodiumAppear);
            break;
        case EState::JudgmentLoop: UpdateJudgmentLoop(); break;
        // The gavel states have nothing to do here; OnCharacterStateChange ends them when the
        // machine comes back to the ready state.
        default: break;
    }
}

void JudgeBossBehavior::ChooseAttack() {
    std::vector<Ref<AvatarBase>> alive;
    const int living = GetAlivePlayers(alive);
    if (living == 0) return;
    const SAttackRandomization& timing = PhaseTiming();

    // A due judgment goes before any gavel attack, but it needs a second living player, so that
    // someone is left on the field while the first is on the stage. With one player alive it is
    // passed over however late it is.
    if (living > 1 && Time::Now() >= m_JudgmentAttackTimeout && !m_JudgmentSpawnPoints.empty()) {
        m_CurrentSpawnPoint = m_JudgmentSpawnPoints[size_t(Random::Index(m_JudgmentSpawnPoints))];
        // The point is drawn first because the target is chosen among the players who belong to
        // it. If none of them lives, nothing has been sent about a judgment yet and the next frame
        // may draw another point.
        ChoosePlayerTarget();
        const Ref<AvatarBase> target = m_Owner->GetTarget<AvatarBase>();
        if (!target || target->IsDead()) return;
        target->SetCanBeTargeted(false);
        MoveTo(m_CurrentSpawnPoint, target->Position());
        rpc_SetJudgedPlayer(target);
        rpc_SetState(EState::JudgmentAppear);
        return;
    }

    // A chance of 0.3 gives a direct attack in about three draws of ten. A direct attack that
    // finds no target does not fall through to the plain gavel attack; the draw is simply repeated
    // on the next frame.
    if (!m_GavelDirectAttackSpawnPoints.empty() && Random::Value() < timing.DirectGavelAttackChance) {
        if (DirectGavelAttack()) rpc_SetState(EState::DirectGavelAttack);
        return;
    }

    if (!m_GavelAttackSpawnPoint) {
        Log::Warning("[The Judge] No spawn point tagged {}; the gavel attack is skipped", GavelAttackSpawnpointTag);
        ResetAttackTimeout(true);
        return;
    }
    rpc_SetCurrentSpawnPoint(m_GavelAttackSpawnPoint);
    m_OwnerTransform->SetPosition(m_GavelAttackSpawnPoint->GetPosition());
    // Here he takes the point's own facing, since this blow has no single target, unlike MoveTo,
    // which turns him towards one. The point was set by the call above, which runs on this client
    // at once.
    if (m_CurrentSpawnPoint) m_OwnerTransform->SetRotation(m_CurrentSpawnPoint->GetRotation());
    rpc_SetSpawnTransform(m_OwnerTransform->Position(), m_OwnerTransform->Rotation());
    // With one or two players alive the blow is always the front one; from three on it may be the
    // back one.
    const bool back = living >= 3 && Random::Range(0, 2) == 1;
    rpc_SetState(back ? EState::BackGavelAttack : EState::FrontGavelAttack);
}

void JudgeBossBehavior::ChoosePlayerTarget() {
    // The old target is dropped first, so that when nobody suitable is found the callers see no
    // target instead of the last attack's.
    m_Owner->rpc_SetTarget(nullptr);
    if (!m_CurrentSpawnPoint) return;
    if (m_CurrentSpawnPoint->RelevantPlayerSpawns.empty()) {
        Log::Error("[TheJudgeBoss] No RelevantPlayerSpawns for spawn point: {}", m_CurrentSpawnPoint->Name());
        return;
    }
    std::vector<Ref<AvatarBase>> standing;
    for (const Ref<SpawnPoint>& spawn : m_CurrentSpawnPoint->RelevantPlayerSpawns) {
        if (spawn && spawn->avatar && !spawn->avatar->IsDead()) standing.push_back(spawn->avatar);
    }
    if (!standing.empty()) m_Owner->rpc_SetTarget(standing[size_t(Random::Index(standing))]);
}

bool JudgeBossBehavior::DirectGavelAttack() {
    // The list must not be empty; ChooseAttack tests that before it calls.
    m_CurrentSpawnPoint = m_GavelDirectAttackSpawnPoints[size_t(Random::Index(m_GavelDirectAttackSpawnPoints))];
    ChoosePlayerTarget();
    if (!HasLivingTarget()) return false;
    MoveTo(m_CurrentSpawnPoint, m_Owner->GetTarget()->Position());
    return true;
}

bool JudgeBossBehavior::HasLivingTarget() const {
    const Ref<Damageable> target = m_Owner->GetTarget();
    return target && !target->IsDead();
}

void JudgeBossBehavior::MoveTo(Ref<HordeSpawnPoint> point, Vec3 lookAt) {
    rpc_SetCurrentSpawnPoint(point);
    const Vec3 position = point->GetPosition();
    // The pose is set here first and then sent, so all copies get the same numbers instead of each
    // working out the facing from its own view of the target.
    m_OwnerTransform->SetPosition(position);
    m_OwnerTransform->SetRotation(LookRotation(lookAt - position));
    rpc_SetSpawnTransform(m_OwnerTransform->Position(), m_OwnerTransform->Rotation());
}

void JudgeBossBehavior::OnCharacterStateChange(BossState* current, BossState* previous) {
    if (!GameUtils::IsNetAuthoritative() || !m_Owner) return;
    const bool ready = current && current == ReadyState.State();
    if (m_Owner->IsDead()) {
        // A dead Judge who comes back to the ready state has finished his defeat animation, and is
        // despawned. Entering ready from ready does not count.
        if (ready && current != previous) {
            Log::Warning("[JudgeBossBehavior] Default dead state entered - despawning.  Prev: {}",
                         previous ? previous->Name : std::string("None"));
            m_Owner->rpc_Despawn(0.0f);
        }
        return;
    }
    if (m_Phase == EBossMetaState::Intro || !ready || !previous) return;
    const bool fromGavel = previous == GavelAttackFrontState.State() || previous == GavelAttackBackState.State() ||
                           previous == GavelInterruptedState.State() || previous == GavelAttackTargetState.State();
    // After an ordinary blow m_State is FrontGavelAttack or the like, so the argument is true and
    // the loop returns to Default. During JudgmentLoop it is false: only the attack time is
    // renewed and the judgment goes on.
    if (fromGavel) ResetAttackTimeout(m_State != EState::JudgmentLoop);
}

// Damage and death.

bool JudgeBossBehavior::CanDamage(const DamageParams& /*dmg*/) const {
    // m_InTransition starts out true, so he takes no damage until a clip event clears it, even
    // after the intro phase.
    return !m_InTransition && m_Phase != EBossMetaState::Intro;
}

void JudgeBossBehavior::OnBeforeDamaged(DamageParams& dmg) {
    if (GavelCollider && dmg.hitCollider == GavelCollider) {
        // A hit on the gavel never costs him health, whether or not it breaks the gavel.
        dmg.damage = 0.0f;
        // Once broken it stays broken until the interrupted state is over, during a judgment too.
        const bool broken = m_State == EState::GavelInterrupted || GavelInterruptedState.IsCurrent();
        if (!GavelInvulnerable && !broken) {
            rpc_GavelDestroyed();
            rpc_SetState(EState::GavelInterrupted);
        }
        return;
    }
    if (m_Owner->IsDead()) {
        dmg.damage = 0.0f;
        return;
    }
    // Scaled before the base class sees it: with the default 0.25 a shot of 100 arrives there as
    // 25.
    dmg.damage *= DamageMitigation;
    BossBehavior::OnBeforeDamaged(dmg);
}

void JudgeBossBehavior::OnCollisionEnter(const Collision& collision) {
    // Every client sees the blow land on its own copy; the authority alone decides the damage, or it would count
    // once for each client.
    if (!GameUtils::IsNetAuthoritative()) return;
    const auto contacts = collision.Contacts();
    if (!GavelAttackCollider || collision.ownCollider != GavelAttackCollider || !collision.collider) return;
    // Each of the victim's colliders touches the gavel on its own; one blow is one hit.
    const Ref<Damageable> victim = collision.collider->GetComponentInParent<Damageable>();
    if (!victim || std::ranges::find(m_GavelVictims, victim) != m_GavelVictims.end()) return;
    m_GavelVictims.push_back(victim);
    // A collision may come without contact points; the gavel's own position is used then.
    const Vec3 point = contacts.empty() ? GavelAttackCollider->Position() : contacts.front().point;
    DamageParams dmg;
    dmg.cause = m_Owner;
    dmg.damage = GavelDamage;
    dmg.damageUnmodified = GavelDamage;
    dmg.type = EDamageType::Crushing;
    dmg.hitPoint = point;
    dmg.hitCollider = collision.collider;
    victim->OnDamaged(dmg);
}

bool JudgeBossBehavior::OnOwnerDeath(const DamageParams& /*dmg*/) {
    // Ahead of the authority test, so each copy that gets this call stops its own gavel from
    // striking.
    EnableGavelCollider(false);
    if (!GameUtils::IsNetAuthoritative()) return true;
    if (m_State == EState::FrontGavelAttack || m_State == EState::BackGavelAttack) rpc_GavelDestroyed();
    if (m_JudgedPlayer && !m_JudgedPlayer->IsDead()) {
        SendToPlayer(m_JudgedPlayer, &JudgeBossBehavior::net_ClutToNormal);
        // The return waits for the colour change just sent to the player: with the default of 0.5
        // it comes half a second after the death.
        CallAfter(FadeToBlackDuration, &JudgeBossBehavior::MovePlayerFromStage);
    }
    // Only the third phase ends in the Death state; in the earlier ones he is merely defeated, and
    // UpdateDeath plays his defeat line.
    rpc_SetState(m_Phase == EBossMetaState::Phase3 ? EState::Death : EState::Defeated);
    return true;
}

void JudgeBossBehavior::UpdateDeath() {
    if (m_Phase == EBossMetaState::Phase3 || m_PlayedDefeatedVO) return;
    // OnFrame calls this on every frame while he is dead, and on every client, so the flag is what
    // limits the line to one playing on each. OnSpawned resets it for his next life.
    m_PlayedDefeatedVO = true;
    if (m_Effects && DefeatedVO.ID != 0) m_Effects->PlayEffect(DefeatedVO);
}

bool JudgeBossBehavior::AllowDissolve(EDissolveDirection /*dir*/) {
    return m_Phase == EBossMetaState::Intro || m_Phase == EBossMetaState::Phase3;
}

// Bots.

std::vector<Ref<MonsterBase>> JudgeBossBehavior::FiringSquad() const {
    std::vector<Ref<MonsterBase>> squad;
    squad.reserve(m_SpawnedFiringLine.size());
    for (const SquadMember& member : m_SpawnedFiringLine) squad.push_back(member.monster);
    return squad;
}

bool JudgeBossBehavior::SetOverrideTarget(Ref<AvatarBot> bot) {
    if (!bot) return false;
    if (m_JudgedPlayer && Ref<AvatarBase>(bot) == m_JudgedPlayer) {
        const std::vector<Ref<MonsterBase>> squad = FiringSquad();
        AvatarTarget& target = bot->Target();
        // A judged bot may fight the squad alone: a target outside it is cleared, and a random
        // member takes its place. With no squad yet the bot is left without a target, yet the
        // result is still true, because its target has been settled here.
        if (target.IsValid() && std::ranges::find(squad, target.monsterTarget) == squad.end()) target.ClearTarget();
        if (!target.IsValid() && !squad.empty()) target.SetTarget(squad[size_t(Random::Index(squad))]);
        return true;
    }
    const bool gavel = m_State == EState::FrontGavelAttack || m_State == EState::BackGavelAttack ||
                       m_State == EState::DirectGavelAttack;
    // The other bots only duck while a gavel attack is under way; false leaves their choice of
    // target alone.
    if (bot->IsAlive() && gavel) bot->ChangeCoverState(AvatarBot::CoverState::Crouched, false);
    return false;
}

}  // namespace qh
