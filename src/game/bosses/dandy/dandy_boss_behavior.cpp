/*
 * Runs a boss that hides, appears at one of the level's teleport places, attacks, may reflect
 * shots, and vanishes again. Two state machines work side by side: m_State holds the behaviour's
 * own step, while the boss's state machine plays the authored states; rpc_SetState drives both,
 * and OnCharacterStateChange reports back when the authored side is ready or gone. The authority
 * makes the decisions in OnUpdate and sends them as messages, and the net_ methods apply them on
 * each receiver. Once he is dead, UpdateDeath takes over from the normal cycle and steers him to
 * an ending state. Clones belong to one appearance and are removed while he is hidden.
 */
#include "game/bosses/dandy/dandy_boss_behavior.h"

#include <algorithm>

#include "engine/base/enum.h"
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/effects/effect_definitions.h"
#include "game/weapons/bullets/projectile.h"

namespace qh {

namespace {

using EState = DandyBossBehavior::EState;

// The upper bound that net_SetState accepts. A state numbered above Death would be dropped there
// until this is raised.
constexpr int kLastState = static_cast<int>(EState::Death);

// Compares ids only. A missing state or a reference with id 0 matches nothing, so an unset
// reference cannot be taken for the current state.
bool IsState(const BossState* state, const BossStateRef& ref) {
    return state && ref.ID != 0 && state->ID == ref.ID;
}

/// The phase's record when a phase has none: the defaults, so that he still comes and goes.
const DandyBossBehavior::SAttackRandomization kDefaultTuning{};

/// Sends to everyone on the boss's view; runs here outside a room, offline, or on a copy that the network does not
/// know (a pool's copy offline has no id, and a call through the server would never come back to it).
template <class... Params, class... Args>
void Send(DandyBossBehavior& behavior, void (DandyBossBehavior::*method)(Params...), To to, const Args&... args) {
    const Ref<NetView> view = behavior.GetOwner().GetView();
    if (view && view->ViewId() != 0 && Network::InRoom() && !Network::IsOffline()) {
        view->Call(method, to, args...);
    } else {
        (behavior.*method)(args...);
    }
}

}  // namespace

void DandyBossBehavior::SAttackRandomization::Describe(Type<SAttackRandomization>& type) {
    QH_FIELDS(type, Phase, HiddenTimeoutShort, HiddenTimeoutLong, AttackTimeoutShort, AttackTimeoutLong,
              ChargedAttackChance, ChargedAttackTimeout, TimeToChargeAttack, ReflectDuration, ReflectStartDelay,
              DamageAccumBreakChargedAttack, DamageAccumStartReflect, NumberOfClones1P, NumberOfClones2P,
              NumberOfClones3P, NumberOfClones4P);
}

void DandyBossBehavior::Describe(Type<DandyBossBehavior>& type) {
    // What decides his fight comes from the master; the parasol and a reflection come from whichever client saw the
    // hit, and each receiver checks what it is given.
    QH_FIELDS(type.Base<BossBehavior>(), IntroSpawnpointTag, TeleportSpawnpointTag, ModelScale, DefeatedVO,
              CloneNormalPrefab, CloneChargedShotPrefab, CloneSpawnDelay, ParasolHitPhantom, ReflectAtRandomPlayers,
              ReflectHeadPosOffset, ReflectRandomRadius, ReflectCancelTime, ReflectedBulletDamageDef, ReflectRandomFX,
              PhaseAttackRandomization, DefaultState, IntroState, ReadyState, DefeatedState, DeathState, AppearState,
              VanishState, NormalAttackState, ChargedAttackStartState, ChargedAttackReadyState,
              ChargedAttackInterruptState, ChargedAttackFireState, ChargedAttackCancelState, ChargedAttackDeathState,
              ReflectStartState, ReflectVanishState);
    QH_METHODS(type, SpawnClones)
        .Remote("net_SetState", &DandyBossBehavior::net_SetState, Sender::Master)
        .Remote("net_SetCurrentSpawnPoint", &DandyBossBehavior::net_SetCurrentSpawnPoint, Sender::Master)
        .Remote("net_SetSpawnTransform", &DandyBossBehavior::net_SetSpawnTransform, Sender::Master)
        .Remote("net_ActivateParasolHitPhantom", &DandyBossBehavior::net_ActivateParasolHitPhantom, Sender::Anyone)
        .Remote("net_ReflectProjectile", &DandyBossBehavior::net_ReflectProjectile, Sender::Anyone);
}

// Creation and spawning.

void DandyBossBehavior::OnCreate() {
    BossBehavior::OnCreate();
    m_ModelTransform = GetObject().FindDescendant("Model");
    if (!m_ModelTransform) Log::Warning("[DandyBossBehavior] '{}' has no 'Model'; he is never shown.", Name());
    Effects = GetComponent<EffectDefinitions>();
    if (!Effects) Log::Warning("[DandyBossBehavior] '{}' has no effect table; his effects do not play.", Name());
    FindTeleportSpawnPoints();
    if (m_TeleportSpawnPoints.empty()) {
        Log::Warning("[DandyBossBehavior] Missing teleport spawn points - Dandy will not function properly!");
    }
    // Where two records name the same phase, the first one is kept.
    for (const SAttackRandomization& record : PhaseAttackRandomization) {
        m_PhaseAttackRandomization.try_emplace(record.Phase, record);
    }
}

// Rebuilds the list and the intro index together, since the index points into the list. Positions
// in this list are also what rpc_SetCurrentSpawnPoint sends, so they mean the same place only if
// the order is the same on all clients.
void DandyBossBehavior::FindTeleportSpawnPoints() {
    m_TeleportSpawnPoints.clear();
    m_IntroSpawnPointIndex = -1;
    for (const Ref<HordeSpawnPoint>& point : Scenes::FindAll<HordeSpawnPoint>()) {
        if (!point || point->Tags.empty()) continue;
        const auto tagged = [&](std::string_view tag) {
            return std::ranges::find(point->Tags, tag) != point->Tags.end();
        };
        if (tagged(TeleportSpawnpointTag)) {
            const ESide side = SideFromTags(*point);
            m_TeleportSpawnPoints.emplace_back(point, side);
        }
        if (tagged(IntroSpawnpointTag)) m_IntroSpawnPointIndex = static_cast<int>(m_TeleportSpawnPoints.size()) - 1;
    }
}

// Gives each reference without an owner this boss's own machine; one that was authored with an
// owner keeps it. A reference without an owner is not valid, so this has to come before the first
// Enter.
void DandyBossBehavior::BindStates() {
    const Ref<BossStateMachine> machine = m_Owner->GetStateMachine();
    for (BossStateRef* ref : {&DefaultState, &IntroState, &ReadyState, &DefeatedState, &DeathState, &AppearState,
                              &VanishState, &NormalAttackState, &ChargedAttackStartState, &ChargedAttackReadyState,
                              &ChargedAttackInterruptState, &ChargedAttackFireState, &ChargedAttackCancelState,
                              &ChargedAttackDeathState, &ReflectStartState, &ReflectVanishState}) {
        if (!ref->Owner) ref->Owner = machine;
    }
}

void DandyBossBehavior::OnSpawned() {
    BossBehavior::OnSpawned();
    // A pool may make him before the level's places exist; he looks again when he comes on.
    if (m_TeleportSpawnPoints.empty()) FindTeleportSpawnPoints();
    BindStates();
    ShowModel(false);
    rpc_ActivateParasolHitPhantom(false);

    m_CurrentSpawnPoint = nullptr;
    // Zero lies in the past, so outside the intro the first update on the authority may choose a
    // place at once.
    m_AppearTimeout = 0.0f;
    m_AttackTimeout = 0.0f;
    m_ChargedAttackTimeout = 0.0f;
    m_FireChargedAttackTime = 0.0f;
    m_ReflectStartTime = 0.0f;
    m_ReflectEndTime = 0.0f;
    m_ReflectLastHitTime = 0.0f;
    m_ReadyToAttack = false;
    m_IsVisible = false;
    m_PlayedDefeatedVO = false;
    m_DamageAccumulation = 0.0f;
    m_CurrentAttack = EState::NormalAttack;
    // Walks a copy, because Clone_OnGone erases from m_CloneList. Clones left from an earlier use
    // are only forgotten here, not killed.
    for (const Ref<Boss>& clone : std::vector<Ref<Boss>>(m_CloneList)) Clone_OnGone(clone);

    if (!m_PhaseAttackRandomization.contains(m_Phase)) {
        Log::Error("[DandyBossBehavior] No attack randomization for phase {}; playing by the defaults.",
                   static_cast<int>(m_Phase));
    }
    const SAttackRandomization& tuning = Tuning();
    // Both thresholds grow with the number of players at the spawn and then stay as they are: an
    // authored 100 with 3 players becomes 300, even if someone leaves later.
    const float players = static_cast<float>(GetNumPlayers());
    m_DamageAccumBreakChargedAttack = tuning.DamageAccumBreakChargedAttack * players;
    m_DamageAccumStartReflect = tuning.DamageAccumStartReflect * players;

    // Every copy notes the intro, but only the authority enters the authored state, which then
    // reaches the others through the state machine. UpdateBehavior and UpdateAttack do nothing
    // while m_State is Intro.
    if (m_Phase == EBossMetaState::Intro) {
        m_State = EState::Intro;
        if (GameUtils::IsNetAuthoritative()) IntroState.Enter();
        return;
    }
    m_State = EState::Default;
    const bool bossPhase =
        m_Phase == EBossMetaState::Phase1 || m_Phase == EBossMetaState::Phase2 || m_Phase == EBossMetaState::Phase3;
    if (bossPhase && m_ModelTransform) m_ModelTransform->SetLocalScale(Vec3(ModelScale, ModelScale, ModelScale));
}

void DandyBossBehavior::OnEnter() {
    // As authored: the spawn scales his health once more.
    UpdatePhaseBossDefaultHeath();
}

void DandyBossBehavior::OnExit() {
    // Cancelled before the clones go; a spawn still waiting from ChooseSpawnPosition could
    // otherwise make new ones after he has left.
    CancelCalls(&DandyBossBehavior::SpawnClones);
    if (Effects) Effects->StopAllEffects(true);
    DespawnClones();
    BossBehavior::OnExit();
}

// A phase without a record falls back to the defaults, so callers need no check. The map is filled
// in OnCreate and only read afterwards, which keeps the returned reference good.
const DandyBossBehavior::SAttackRandomization& DandyBossBehavior::Tuning() const {
    const auto found = m_PhaseAttackRandomization.find(m_Phase);
    return found != m_PhaseAttackRandomization.end() ? found->second : kDefaultTuning;
}

// Showing himself.

void DandyBossBehavior::ShowModel(bool visible) {
    // Switches the children and leaves the Model object itself as it is. Whether he can be
    // targeted follows visibility, even when there is no model.
    if (m_ModelTransform) {
        for (Object& child : m_ModelTransform->Children()) child.SetActive(visible);
    }
    m_Owner->SetCanBeTargeted(visible);
}

bool DandyBossBehavior::IsDead() const {
    return m_Owner->IsDead();
}

// Asked again after steps that may have ended or despawned him, before more work is started.
bool DandyBossBehavior::StillActive() const {
    return m_Owner && m_Owner->IsActive() && GetObject().IsActive();
}

// Messages.

void DandyBossBehavior::rpc_SetState(EState state) {
    // Two messages: the behaviour's step goes out first, then the authored state that belongs to
    // it, if there is one. SetHidden sends only the first, because he is already in a vanishing
    // state by then.
    Send(*this, &DandyBossBehavior::net_SetState, To::All, static_cast<int>(state));
    if (const BossStateRef* ref = BossStateFor(state)) ref->Enter();
}

// Null means that no authored state is entered. ChargedAttack does this on purpose; Default, Intro
// and ChooseSpawnPos end in the warning, as they are not meant to be sent.
const BossStateRef* DandyBossBehavior::BossStateFor(EState state) const {
    switch (state) {
        case EState::Appear: return &AppearState;
        case EState::AppearChargedShot: return &ChargedAttackStartState;
        case EState::NormalAttack: return &NormalAttackState;
        case EState::ChargedAttack: return nullptr;  // the charge goes on in the present state
        case EState::ChargedAttackInterrupted: return &ChargedAttackInterruptState;
        case EState::ChargedAttackCancel: return &ChargedAttackCancelState;
        case EState::ChargedAttackFire: return &ChargedAttackFireState;
        case EState::ChargedAttackDeath: return &ChargedAttackDeathState;
        case EState::Reflect: return &ReflectStartState;
        case EState::ReflectVanish: return &ReflectVanishState;
        case EState::Vanish: return &VanishState;
        case EState::Defeated: return &DefeatedState;
        case EState::Death: return &DeathState;
        default: Log::Warning("[Dandy] Unknown EnterBehaviorState. State is: {}", EnumName(state)); return nullptr;
    }
}

void DandyBossBehavior::net_SetState(int state) {
    // Checked as a number before the cast, so a value outside the enumeration never becomes
    // m_State.
    if (state < 0 || state > kLastState) {
        Log::Warning("[DandyBossBehavior] Dropped the unknown state {}.", state);
        return;
    }
    m_State = static_cast<EState>(state);
}

void DandyBossBehavior::rpc_SetCurrentSpawnPoint(int index) {
    Send(*this, &DandyBossBehavior::net_SetCurrentSpawnPoint, To::All, index);
}

void DandyBossBehavior::net_SetCurrentSpawnPoint(int index) {
    // With 5 places, 0 to 4 are accepted; -1 or 5 is dropped and the present place stays.
    if (index < 0 || index >= static_cast<int>(m_TeleportSpawnPoints.size())) {
        Log::Warning("[DandyBossBehavior] Dropped teleport spot {} of {}.", index, m_TeleportSpawnPoints.size());
        return;
    }
    m_CurrentSpawnPoint = m_TeleportSpawnPoints[static_cast<size_t>(index)].first;
}

void DandyBossBehavior::rpc_SetSpawnTransform(Vec3 position, Quat rotation) {
    Send(*this, &DandyBossBehavior::net_SetSpawnTransform, To::All, position, rotation);
}

void DandyBossBehavior::net_SetSpawnTransform(Vec3 position, Quat rotation) {
    if (!IsPose(position, rotation)) {
        Log::Warning("[DandyBossBehavior] Dropped a spawn pose that is not one.");
        return;
    }
    m_Owner->GetObject().SetPose(position, Normalized(rotation));
}

void DandyBossBehavior::rpc_ActivateParasolHitPhantom(bool activate) {
    Send(*this, &DandyBossBehavior::net_ActivateParasolHitPhantom, To::All, activate);
}

void DandyBossBehavior::net_ActivateParasolHitPhantom(bool activate) {
    if (ParasolHitPhantom) ParasolHitPhantom->SetActive(activate);
}

void DandyBossBehavior::rpc_ReflectProjectile(int targetViewID, Vec3 targetPos) {
    Send(*this, &DandyBossBehavior::net_ReflectProjectile, To::AllViaServer, targetViewID, targetPos);
}

void DandyBossBehavior::net_ReflectProjectile(int targetViewID, Vec3 targetPos) {
    if (!IsFinite(targetPos)) return;
    const Ref<AvatarBase> target = AvatarBase::FindAvatar(targetViewID);
    if (!target || !m_Owner->IsActive()) return;
    // Set directly and not through rpc_SetTarget, because this already runs on each receiver. The
    // projectile is launched on each of them too, and each draws its own effect.
    m_Owner->SetTarget(target);
    const Ref<Projectile> projectile = m_Owner->LaunchProjectile(ReflectedBulletDamageDef, nullptr, targetPos);
    if (!projectile || ReflectRandomFX.empty() || !Effects) return;
    const EffectDefinitionRef effect = ReflectRandomFX[static_cast<size_t>(Random::Index(ReflectRandomFX))];
    Effects->PlayEffect(effect, EffectOptions{.position = projectile->Position()});
}

// The frame.

void DandyBossBehavior::OnUpdate() {
    // Death is handled on every client, since each plays the defeated line for itself; UpdateDeath
    // makes its own check before it sends anything.
    if (IsDead()) {
        UpdateDeath();
        return;
    }
    if (!GameUtils::IsNetAuthoritative()) return;
    UpdateBehavior();
    // UpdateBehavior may have ended or deactivated him, so both are tested again before an attack
    // begins.
    if (StillActive() && !IsDead()) UpdateAttack();
}

void DandyBossBehavior::UpdateBehavior() {
    if (m_State == EState::Intro) return;
    // The hidden part of the cycle. Clones are cleared until the timeout set by SetHidden has
    // passed; then the switch below picks a place in the same frame. That sends one of the two
    // appearing states, which this test leaves out, so a second place is not chosen before he has
    // become visible.
    if (!m_IsVisible && m_State != EState::Appear && m_State != EState::AppearChargedShot) {
        if (Time::Now() >= m_AppearTimeout) m_State = EState::ChooseSpawnPos;
        DespawnClones();
    }
    const float now = Time::Now();
    switch (m_State) {
        case EState::ChooseSpawnPos: ChooseSpawnPosition(); break;
        case EState::NormalAttack:
            // Damage is counted from the last choice of a place and must exceed the threshold:
            // with 300, a total of exactly 300 does not start the reflection.
            if (m_DamageAccumulation > m_DamageAccumStartReflect) StartReflect();
            break;
        case EState::ChargedAttack: {
            const Ref<Damageable> target = m_Owner->GetTarget();
            // The order decides when several hold at once: a dead target cancels the charge first,
            // then enough damage interrupts it, and only then does the elapsed time fire it.
            if (target && target->IsDead()) {
                rpc_SetState(EState::ChargedAttackCancel);
            } else if (m_DamageAccumulation > m_DamageAccumBreakChargedAttack) {
                rpc_SetState(EState::ChargedAttackInterrupted);
            } else if (now >= m_FireChargedAttackTime) {
                rpc_SetState(EState::ChargedAttackFire);
            }
            break;
        }
        case EState::Reflect:
            // Ends at the set time, or early when no avatar has hit him for ReflectCancelTime.
            // StartReflect counts as the first hit. Started at 10 with a delay of 0.5, a duration
            // of 3 and a cancel time of 2, it ends at 13.5 under steady fire and at 12 with none.
            if (now >= m_ReflectEndTime || now - m_ReflectLastHitTime >= ReflectCancelTime) {
                rpc_ActivateParasolHitPhantom(false);
                rpc_SetState(EState::ReflectVanish);
            }
            break;
        default: break;
    }
}

void DandyBossBehavior::ChooseSpawnPosition() {
    const SAttackRandomization& tuning = Tuning();
    // The chance is drawn only once the charged attack's own timeout has passed; until then the
    // attack is a normal one.
    const bool charged = Time::Now() >= m_ChargedAttackTimeout && Random::Value() < tuning.ChargedAttackChance;
    m_CurrentAttack = charged ? EState::ChargedAttack : EState::NormalAttack;
    m_DamageAccumulation = 0.0f;

    // Without places he stays where the wave put him, and still comes and goes there.
    const int count = static_cast<int>(m_TeleportSpawnPoints.size());
    if (count > 0) {
        // No current place means that this is his first appearance since the spawn, which uses the
        // intro place if the level has one. Later ones are drawn from all places and may repeat
        // the last.
        const int index =
            m_CurrentSpawnPoint || m_IntroSpawnPointIndex < 0 ? Random::Range(0, count) : m_IntroSpawnPointIndex;
        rpc_SetCurrentSpawnPoint(index);
    }
    Vec3 position = m_Owner->Position();
    Quat rotation = m_Owner->Rotation();
    if (m_CurrentSpawnPoint) {
        position = m_CurrentSpawnPoint->GetPosition();
        rotation = m_CurrentSpawnPoint->GetRotation();
    }
    // A charged attack needs its target now, so that he appears already facing it. The turn is
    // taken from the flattened direction, and a target almost straight above or below (within
    // 0.001 on the flat) leaves the place's own rotation, as there is no direction to look in. A
    // normal attack picks its target later, in UpdateAttack.
    if (charged) {
        ChooseTarget();
        if (const Ref<Damageable> target = m_Owner->GetTarget()) {
            const Vec3 toTarget = Flattened(target->Position() - position);
            if (SqrLength(toTarget) > 1e-6f) rotation = LookRotation(toTarget);
        }
    }
    // The pose goes out before the state, so that he is at the new place when the appearing state
    // begins.
    rpc_SetSpawnTransform(position, rotation);
    rpc_SetState(charged ? EState::AppearChargedShot : EState::Appear);
    // The clones follow after a delay, and SpawnClones tests again whether they are still wanted.
    // OnExit cancels the call.
    if (StillActive()) CallAfter(CloneSpawnDelay, &DandyBossBehavior::SpawnClones);
}

void DandyBossBehavior::StartReflect() {
    const SAttackRandomization& tuning = Tuning();
    const float now = Time::Now();
    m_ReadyToAttack = false;
    // Shots are thrown back only from the start time on; hits in the delay before it do no damage
    // but are not reflected.
    m_ReflectStartTime = now + tuning.ReflectStartDelay;
    m_ReflectEndTime = m_ReflectStartTime + tuning.ReflectDuration;
    m_ReflectLastHitTime = now;
    rpc_ActivateParasolHitPhantom(true);
    rpc_SetState(EState::Reflect);
}

void DandyBossBehavior::UpdateAttack() {
    // OnCharacterStateChange opens this gate by setting m_IsVisible, m_ReadyToAttack and the
    // timeout. One ready state allows one attack.
    if (m_State == EState::Intro || !m_IsVisible || !m_ReadyToAttack || Time::Now() < m_AttackTimeout) return;
    const bool charged = m_CurrentAttack == EState::ChargedAttack;
    if (!charged) ChooseTarget();
    // Without a target a normal attack leaves m_ReadyToAttack set and tries again in the next
    // frame; a charged one, whose target was chosen before he appeared, is cancelled.
    if (!m_Owner->GetTarget()) {
        if (charged) rpc_SetState(EState::ChargedAttackCancel);
        return;
    }
    m_ReadyToAttack = false;
    rpc_SetState(m_CurrentAttack);
    if (!charged) return;
    // UpdateBehavior has already run in this frame, so it first looks at the fire time after it is
    // set here. The wait before another charged attack is counted from the start of this charge,
    // not from its shot.
    const float now = Time::Now();
    m_FireChargedAttackTime = now + Tuning().TimeToChargeAttack;
    m_ChargedAttackTimeout = now + Tuning().ChargedAttackTimeout;
}

// Picks among the living avatars tied to the present place. With no place, no spawns or nobody
// alive, the earlier target is left as it was, so callers must still ask GetTarget.
void DandyBossBehavior::ChooseTarget() {
    if (!m_CurrentSpawnPoint) {
        Log::Error("[DandyBossBehavior] Attempting to choose target without a current spawn point; Aborting!");
        return;
    }
    if (m_CurrentSpawnPoint->RelevantPlayerSpawns.empty()) {
        Log::Error("[DandyBoss] No RelevantPlayerSpawns for spawn point: {}", m_CurrentSpawnPoint->Name());
        return;
    }
    std::vector<Ref<AvatarBase>> living;
    for (const Ref<SpawnPoint>& spawn : m_CurrentSpawnPoint->RelevantPlayerSpawns) {
        if (!spawn || !spawn->avatar || !spawn->avatar->IsAlive()) continue;
        // An avatar listed at several spawns is entered once, so each living one has the same
        // chance.
        if (std::ranges::find(living, spawn->avatar) == living.end()) living.push_back(spawn->avatar);
    }
    if (!living.empty()) m_Owner->rpc_SetTarget(living[static_cast<size_t>(Random::Index(living))]);
}

void DandyBossBehavior::SetHidden() {
    const SAttackRandomization& tuning = Tuning();
    // Gone before his first attack (nobody to shoot at), he would wait as one appearing for ever: he has vanished.
    if (m_State == EState::Appear || m_State == EState::AppearChargedShot) {
        Send(*this, &DandyBossBehavior::net_SetState, To::All, static_cast<int>(EState::Vanish));
    }
    // Hiding closes the attack gate and sets when UpdateBehavior may choose the next place. At
    // time 40 with limits of 2 and 5, that falls between 42 and 45.
    m_IsVisible = false;
    m_ReadyToAttack = false;
    m_AppearTimeout = Time::Now() + Random::Range(tuning.HiddenTimeoutShort, tuning.HiddenTimeoutLong);
}

// The way back from the authored states to the behaviour. Reaching a ready state arms the next
// attack and reaching a vanishing one hides him; the animations' pace thus sets the pace of the
// fight.
void DandyBossBehavior::OnCharacterStateChange(BossState* current, BossState* previous) {
    if (!GameUtils::IsNetAuthoritative()) return;
    // When he is dead, a ready state is armed without a pause, so that UpdateDeath can end him on
    // its next run; the default state sends him straight to Death.
    if (IsDead()) {
        if (current == previous) return;
        if (IsState(current, DefaultState)) {
            EndInDefaultState(previous);
        } else if (IsState(current, ReadyState)) {
            m_ReadyToAttack = true;
            m_AttackTimeout = 0.0f;
        }
        return;
    }
    if (m_Phase == EBossMetaState::Intro) return;
    if (IsState(current, ReadyState) || IsState(current, ChargedAttackReadyState)) {
        // Coming from an appearing state he becomes visible and may attack at once. Coming from
        // anything else, such as an attack just made, he first waits a random time between the
        // short and the long limit.
        if (IsState(previous, AppearState) || IsState(previous, ChargedAttackStartState)) {
            m_IsVisible = true;
            m_AttackTimeout = 0.0f;
        } else {
            const SAttackRandomization& tuning = Tuning();
            m_AttackTimeout = Time::Now() + Random::Range(tuning.AttackTimeoutShort, tuning.AttackTimeoutLong);
        }
        m_ReadyToAttack = true;
    } else if (IsState(current, VanishState) || IsState(current, ReflectVanishState) ||
               IsState(current, ChargedAttackInterruptState) || IsState(current, ChargedAttackFireState) ||
               IsState(current, ChargedAttackCancelState)) {
        SetHidden();
    }
}

// Damage.

bool DandyBossBehavior::CanDamage(const DamageParams& /*dmg*/) const {
    if (m_Phase == EBossMetaState::Intro) return false;
    // Reflect is included although hits from avatars do no damage then: those hits are what
    // OnBeforeDamaged throws back.
    return m_State == EState::NormalAttack || m_State == EState::ChargedAttack || m_State == EState::Reflect;
}

void DandyBossBehavior::OnBeforeDamaged(DamageParams& dmg) {
    if (IsDead()) dmg.damage = 0.0f;
    const Ref<AvatarBase> shooter = dmg.cause.As<AvatarBase>();
    // Outside a reflection, or when the cause is not an avatar, the hit takes the usual path, with
    // its damage already zeroed if he is dead.
    if (m_State != EState::Reflect || !shooter) {
        BossBehavior::OnBeforeDamaged(dmg);
        return;
    }
    dmg.damage = 0.0f;
    // Any avatar's hit keeps the reflection going, including one that is not ranged or that comes
    // within the start delay.
    m_ReflectLastHitTime = Time::Now();
    // Removes the Ranged bit and looks at what is left. Ranged alone leaves nothing and is
    // reflected; Ranged together with another bit leaves that bit and is not.
    const auto notRanged = static_cast<EDamageType>(~static_cast<int>(EDamageType::Ranged));
    const bool onlyRanged = (dmg.type & notRanged) == EDamageType::None;
    if (Time::Now() < m_ReflectStartTime || !onlyRanged) {
        BossBehavior::OnBeforeDamaged(dmg);
        return;
    }
    const Ref<AvatarBase> target = ReflectionTarget(shooter);
    const Ref<Object> head = target->GetLookAtTransform();
    Vec3 aim = (head ? head->Position() : target->Position()) + Vec3(0.0f, ReflectHeadPosOffset, 0.0f);
    // Drawn one after another, in this order, as every client would.
    aim.x += Random::Range(-ReflectRandomRadius, ReflectRandomRadius);
    aim.y += Random::Range(-ReflectRandomRadius, ReflectRandomRadius);
    aim.z += Random::Range(-ReflectRandomRadius, ReflectRandomRadius);
    rpc_ReflectProjectile(target->ViewID(), aim);
    // A bot whose shot was thrown back lets go of this boss as its target; a bot aiming at
    // something else is not disturbed.
    if (const Ref<AvatarBot> bot = shooter.As<AvatarBot>()) {
        if (bot->Target().bossTarget == m_Owner) bot->Target().Reset();
    }
}

Ref<AvatarBase> DandyBossBehavior::ReflectionTarget(Ref<AvatarBase> shooter) const {
    if (!ReflectAtRandomPlayers) return shooter;
    std::vector<Ref<AvatarBase>> living;
    // With fewer than two players alive there is nobody else to choose, so the shot goes back to
    // the shooter. Otherwise the draw is among all the living and may still fall on the shooter.
    if (GetAlivePlayers(living) < 2) return shooter;
    return living[static_cast<size_t>(Random::Index(living))];
}

void DandyBossBehavior::OnDamaged(const DamageParams& dmg) {
    // Adds the damage as it stands after OnBeforeDamaged, so reflected hits add 0. The sum feeds
    // the thresholds for reflecting and for breaking a charge.
    m_DamageAccumulation += dmg.damage;
    if (IsDead()) m_AttackTimeout = 0.0f;
    BossBehavior::OnDamaged(dmg);
}

bool DandyBossBehavior::AllowDissolve(EDissolveDirection /*dir*/) {
    return m_Phase == EBossMetaState::Phase3;
}

// Death.

bool DandyBossBehavior::OnOwnerDeath(const DamageParams& /*dmg*/) {
    if (GameUtils::IsNetAuthoritative() && m_Phase == EBossMetaState::Phase3) {
        // Only the third phase ends here at once. The choice follows the attack picked for this
        // appearance, not m_State, so it holds even if the charge had not begun. In other phases
        // UpdateDeath leads him to Defeated.
        rpc_SetState(m_CurrentAttack == EState::ChargedAttack ? EState::ChargedAttackDeath : EState::Death);
    }
    return true;
}

void DandyBossBehavior::UpdateDeath() {
    // The flag lets the line play once for each spawn, although this runs in every frame while he
    // is dead.
    if (m_Phase != EBossMetaState::Phase3 && !m_PlayedDefeatedVO) {
        m_PlayedDefeatedVO = true;
        if (Effects) Effects->PlayEffect(DefeatedVO);
    }
    if (!GameUtils::IsNetAuthoritative()) return;
    // Killed in the moment he went back to his default state, he would wait there for ever.
    const Ref<BossStateMachine> machine = m_Owner->GetStateMachine();
    BossState* current = machine ? machine->GetCurrentState() : nullptr;
    // Once an ending state is set, the default state no longer counts as being stuck; without this
    // test Death would be sent again in each frame.
    const bool ending =
        m_State == EState::Death || m_State == EState::Defeated || m_State == EState::ChargedAttackDeath;
    if (IsState(current, DefaultState) && !ending) return EndInDefaultState(current);
    // Each case that sends also moves m_State on, so it does not repeat. States that are not
    // listed are left to play out until the state machine reports a ready or default state.
    switch (m_State) {
        case EState::NormalAttack:
            // Waits for the ready state so that the attack under way finishes first. OnDamaged and
            // OnCharacterStateChange set the timeout to zero after death, so no attack pause is
            // added.
            if (m_ReadyToAttack && Time::Now() >= m_AttackTimeout) {
                m_ReadyToAttack = false;
                rpc_SetState(m_Phase == EBossMetaState::Phase3 ? EState::Death : EState::Defeated);
            }
            break;
        case EState::ChargedAttack: rpc_SetState(EState::ChargedAttackInterrupted); break;
        case EState::Reflect:
            rpc_ActivateParasolHitPhantom(false);
            rpc_SetState(EState::ReflectVanish);
            break;
        // Killed outside an attack (by the kill plane, or an action's self-kill, which nothing refuses), he would
        // wait for ever: he ends as after one.
        case EState::Default:
        case EState::Intro:
        case EState::ChooseSpawnPos:
        case EState::Appear:
        case EState::AppearChargedShot:
            rpc_SetState(m_Phase == EBossMetaState::Phase3 ? EState::Death : EState::Defeated);
            break;
        default: break;
    }
}

// The last resort for a dead boss whose state machine has fallen back to its default. It sends
// Death in any phase, even where Defeated would be the usual end.
void DandyBossBehavior::EndInDefaultState(const BossState* previous) {
    Log::Error("[DandyBossBehavior] Default dead state entered - despawning.  Prev: {}",
               previous ? previous->Name : std::string("None"));
    rpc_SetState(EState::Death);
}

// Clones.

void DandyBossBehavior::SpawnClones() {
    // Runs some time after the place was chosen, so he may have died or left in between.
    if (!GameUtils::IsNetAuthoritative() || !StillActive() || IsDead()) return;
    if (!CloneNormalPrefab || !CloneChargedShotPrefab) return;
    const SAttackRandomization& tuning = Tuning();
    const int living = GetNumAlivePlayers();
    // Only 2, 3 and 4 living players have a number of their own; 1, and also 0 or more than 4, use
    // the one for a single player.
    const int count = living == 2   ? tuning.NumberOfClones2P
                      : living == 3 ? tuning.NumberOfClones3P
                      : living == 4 ? tuning.NumberOfClones4P
                                    : tuning.NumberOfClones1P;
    if (count < 1) return;
    std::vector<Ref<HordeSpawnPoint>> candidates;
    for (const auto& [point, side] : m_TeleportSpawnPoints) {
        // His own place is left out, so that no clone stands where he does.
        if (point && point != m_CurrentSpawnPoint) candidates.push_back(point);
    }
    // The first kind is random and the kinds then alternate: 3 clones come as normal, charged,
    // normal or the other way round.
    bool normal = Random::Range(0, 2) == 1;
    // Each attempt uses up one place, so a count of 4 with 3 free places gives at most 3 clones. A
    // clone that could not be made still costs its place and its turn.
    for (int attempt = 0; attempt < count && !candidates.empty(); ++attempt) {
        const auto at = candidates.begin() + Random::Index(candidates);
        const Ref<HordeSpawnPoint> point = *at;
        candidates.erase(at);
        const Ref<Object> prefab = normal ? CloneNormalPrefab : CloneChargedShotPrefab;
        normal = !normal;
        const Ref<Boss> clone =
            HordeSurvivalBase::CreateScenePoolInstance<Boss>(prefab, point->GetPosition(), point->GetRotation());
        if (clone) WatchClone(clone);
    }
}

// Any of the three events means that the clone is gone, so all share one handler, which drops the
// other subscriptions as well.
void DandyBossBehavior::WatchClone(Ref<Boss> clone) {
    m_CloneList.push_back(clone);
    clone->evt_OnCharacterDead.Subscribe(this, &DandyBossBehavior::Clone_OnGone);
    clone->evt_OnCharacterDisabled.Subscribe(this, &DandyBossBehavior::Clone_OnGone);
    clone->evt_OnCharacterDeactivated.Subscribe(this, &DandyBossBehavior::Clone_OnGone);
}

void DandyBossBehavior::Clone_OnGone(Ref<Boss> clone) {
    // A null entry has nothing to unsubscribe but is still erased from the list below.
    if (clone) {
        clone->evt_OnCharacterDead.Unsubscribe(this, &DandyBossBehavior::Clone_OnGone);
        clone->evt_OnCharacterDisabled.Unsubscribe(this, &DandyBossBehavior::Clone_OnGone);
        clone->evt_OnCharacterDeactivated.Unsubscribe(this, &DandyBossBehavior::Clone_OnGone);
    }
    std::erase(m_CloneList, clone);
}

void DandyBossBehavior::DespawnClones() {
    if (!GameUtils::IsNetAuthoritative()) return;
    // Walks a copy, because a clone's death event calls Clone_OnGone, which changes m_CloneList.
    // The second pass releases those still listed, such as clones that were already dead or
    // inactive and were skipped here.
    for (const Ref<Boss>& clone : std::vector<Ref<Boss>>(m_CloneList)) {
        if (clone && clone->IsActive() && !clone->IsDead()) clone->Suicide();
    }
    for (const Ref<Boss>& clone : std::vector<Ref<Boss>>(m_CloneList)) Clone_OnGone(clone);
}

}  // namespace qh
