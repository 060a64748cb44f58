/*
 * Runs the skeleton boss as a cycle of hiding, choosing an attack and recovering. OnFrame lets the
 * authority alone advance the cycle: UpdateAttacks waits for m_AttackTimeout, ChooseAttack picks a
 * mace throw or an entombment, and rpc_SetState tells the others and enters the matching animator
 * state. Animation cues then call back to show the model or throw the mace, and a return to the
 * ready state times the next attack. m_State, the current spawn point and the entombed player are
 * shared by all of this, and the net_ methods carry them to the other clients.
 */
#include "game/bosses/skeleton/skeleton_boss_behavior.h"

#include <algorithm>
#include <cmath>

#include "engine/base/enum.h"
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/bosses/skeleton/skeleton_boss_casket.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/effects/fx_motions.h"
#include "game/weapons/bullets/projectile.h"
#include "game/weapons/props/destructible_cover.h"

namespace qh {

namespace {

// The intro does not count, so no attack is timed during it.
bool IsFightingPhase(EBossMetaState phase) {
    return phase == EBossMetaState::Phase1 || phase == EBossMetaState::Phase2 || phase == EBossMetaState::Phase3;
}

}  // namespace

void SkeletonBossBehavior::SAttackRandomization::Describe(Type<SAttackRandomization>& type) {
    QH_FIELDS(type, Phase, HiddenTimeoutShort, HiddenTimeoutLong, TombRotTimeout, TombRotDuration,
              TombRotValidBossHealthPct, MaceDamageMultiplier);
}

void SkeletonBossBehavior::Describe(Type<SkeletonBossBehavior>& type) {
    // Everything the others hear is the authority's decision.
    QH_FIELDS(type.Base<BossBehavior>(), DamageMitigation, DefeatedVO, LeechOrbPrefab, LeechAmountForPlayers,
              LeechAmountForBots, IntroSpawnpointTag, BossAttackSpawnpointTag, PhaseAttackRandomization, IntroState,
              ReadyState, BurrowState, DefeatedState, DeathState, MaceAttackState, TombRotAttackState);
    type.Remote("net_SetState", &SkeletonBossBehavior::net_SetState, Sender::Master)
        .Remote("net_SetCurrentSpawnPoint", &SkeletonBossBehavior::net_SetCurrentSpawnPoint, Sender::Master)
        .Remote("net_SetSpawnTransform", &SkeletonBossBehavior::net_SetSpawnTransform, Sender::Master)
        .Remote("net_SetTombRotPlayer", &SkeletonBossBehavior::net_SetTombRotPlayer, Sender::Master)
        .Remote("net_ThrowMace", &SkeletonBossBehavior::net_ThrowMace, Sender::Master)
        .Remote("net_EnableCasket", &SkeletonBossBehavior::net_EnableCasket, Sender::Master)
        .Remote("net_SpawnLeechOrb", &SkeletonBossBehavior::net_SpawnLeechOrb, Sender::Master)
        .Remote("net_LeechHeal", &SkeletonBossBehavior::net_LeechHeal, Sender::Master)
        .Remote("net_ClutToNormal", &SkeletonBossBehavior::net_ClutToNormal, Sender::Master)
        .Remote("net_ClutToBlack", &SkeletonBossBehavior::net_ClutToBlack, Sender::Master)
        .Remote("net_ClutReset", &SkeletonBossBehavior::net_ClutReset, Sender::Master);
}

// Set-up.

void SkeletonBossBehavior::OnCreate() {
    BossBehavior::OnCreate();
    // The parts are looked up by name. A missing one costs only a warning, because the code that
    // shows and hides them skips nulls.
    m_Model = GetObject().FindDescendant("Model");
    m_Mace = GetObject().FindDescendant("Mace");
    m_Club = GetObject().FindDescendant("Club");
    for (const auto& [part, name] : {std::pair{m_Model, "Model"}, {m_Mace, "Mace"}, {m_Club, "Club"}}) {
        if (!part) Log::Warning("[SkeletonBossBehavior] '{}' has no '{}'; it is not shown or hidden.", Name(), name);
    }
    Effects = GetComponent<EffectDefinitions>();
    if (!Effects) Log::Warning("[SkeletonBossBehavior] '{}' has no effect table; its effects do not play.", Name());
    const Ref<BossStateMachine> machine = GetComponent<BossStateMachine>();
    for (BossStateRef* ref :
         {&IntroState, &ReadyState, &BurrowState, &DefeatedState, &DeathState, &MaceAttackState, &TombRotAttackState}) {
        // A state reference that already has an owner keeps it; the rest are resolved in the state
        // machine on this object.
        if (!ref->Owner) ref->Owner = machine;
    }
}

void SkeletonBossBehavior::FindLevelPieces() {
    // A pool makes its copies while the level is still being created, before the caskets know their tags, so the
    // pieces are gathered as the boss comes up.
    m_IntroSpawnPoint = nullptr;
    m_AttackSpawnPoints.clear();
    m_SpawnPointIDs.clear();
    // The old list is set aside and not thrown away, because it still holds the authored health of
    // caskets met in an earlier life.
    const std::vector<Casket> known = std::exchange(m_Caskets, {});
    // Every client numbers the same scene alike, so a place's number can travel.
    for (const Ref<HordeSpawnPoint>& point : Scenes::FindAll<HordeSpawnPoint>(Inactive::Include)) {
        // Inactive points are included and untagged ones skipped, so a point's number does not
        // depend on whether it happens to be switched on.
        if (!point || point->Tags.empty()) continue;
        const auto tagged = [&](const std::string& tag) {
            return std::ranges::find(point->Tags, tag) != point->Tags.end();
        };
        if (tagged(IntroSpawnpointTag)) m_IntroSpawnPoint = point;
        if (tagged(BossAttackSpawnpointTag)) m_AttackSpawnPoints.push_back(point);
        // Each tagged point gets a number, not just the attack points, and the number is its
        // position in this list. A filter added here would have to be the same on all clients.
        m_SpawnPointIDs.push_back(point);
    }
    for (const Ref<DestructibleCover>& cover : Scenes::FindAll<DestructibleCover>(Inactive::Include)) {
        if (!cover || !cover->HasTag("Casket")) continue;
        // An entombment scales a casket's health; its authored health is the one first seen.
        const auto seen = std::ranges::find(known, cover, &Casket::cover);
        // If a casket authored with 100 health has since been raised to 250, it is found in the
        // old list and keeps 100 as its base; otherwise each life of the boss would scale an
        // already scaled value.
        const float baseHealth = seen != known.end() ? seen->baseHealth : cover->defaultHealth;
        m_Caskets.push_back({cover, cover->GetObject().Find("AimAt"), baseHealth});
    }
}

Ref<NetView> SkeletonBossBehavior::RoomView() const {
    // Null stands for playing offline or having no view, and callers use that to choose between a
    // message and a direct call.
    const Ref<NetView> view = m_Owner ? m_Owner->GetView() : nullptr;
    return view && Network::InRoom() ? view : nullptr;
}

const SkeletonBossBehavior::SAttackRandomization* SkeletonBossBehavior::PhaseTiming() const {
    // The first entry for the current phase wins. A phase without one gives null, so callers must
    // check, and the pointer refers into PhaseAttackRandomization and should not be kept.
    const auto found = std::ranges::find(PhaseAttackRandomization, m_Phase, &SAttackRandomization::Phase);
    return found == PhaseAttackRandomization.end() ? nullptr : &*found;
}

// Life cycle.

void SkeletonBossBehavior::OnEnter() {
    BossBehavior::OnEnter();
    UpdatePhaseBossDefaultHeath();
    // Both events are static and outlive the boss, so OnExit has to remove these two subscriptions
    // again.
    AvatarBase::OnPlayerDied.Subscribe(this, &SkeletonBossBehavior::OnPlayerDied);
    DestructibleCover::OnDestructibleCoverDestroyed.Subscribe(this, &SkeletonBossBehavior::OnCasketDestroyed);
}

void SkeletonBossBehavior::OnExit() {
    AvatarBase::OnPlayerDied.Unsubscribe(this);
    DestructibleCover::OnDestructibleCoverDestroyed.Unsubscribe(this);
    // Leaving mid-attack must not keep the entombed player out of everyone's sights.
    ReleaseTombRotPlayer();
    RemoveAllLeechOrbs();
    if (Effects) Effects->StopAllEffects(true);
    BossBehavior::OnExit();
}

void SkeletonBossBehavior::OnSpawned() {
    BossBehavior::OnSpawned();
    // This has to come before the check for attack points at the end, which would otherwise look
    // at the lists of an earlier life or at empty ones.
    FindLevelPieces();
    // Hiding the model also sets m_InTransition, so the boss cannot be hurt until a cue shows him.
    ShowModel(false);
    m_CurrentSpawnPoint = nullptr;
    m_TombRotPlayer = nullptr;
    m_TombRotPlayerDied = false;
    m_PlayedDefeatedVO = false;
    m_AttackTimeout = 0.0f;
    m_TombRotAttackTimeout = 0.0f;
    m_TombRotLeechTimeout = 0.0f;
    if (m_Phase == EBossMetaState::Intro) {
        m_State = EState::Intro;
        IntroState.Enter();
    } else if (IsFightingPhase(m_Phase)) {
        ResetAttackTimeout();
        if (const SAttackRandomization* timing = PhaseTiming()) {
            // The first entombment is held back by a full TombRotTimeout from the spawn, even if
            // the boss's health already allows it.
            m_TombRotAttackTimeout = Time::Now() + timing->TombRotTimeout;
        }
    }
    // ChooseAttack can do nothing without an attack point, so the boss ends himself and does not
    // stay hidden for the rest of the fight.
    if (m_AttackSpawnPoints.empty()) {
        Log::Warning("Missing attack spawn points.  Cannot progress.");
        m_Owner->Suicide();
    }
}

bool SkeletonBossBehavior::CanDamage(const DamageParams& /*dmg*/) const {
    // m_InTransition follows ShowModel, so a hidden boss takes no damage.
    return !m_InTransition && m_Phase != EBossMetaState::Intro;
}

void SkeletonBossBehavior::OnBeforeDamaged(DamageParams& dmg) {
    // A dead boss takes nothing more, and the base class is not told of the hit.
    if (m_Owner->IsDead()) {
        dmg.damage = 0.0f;
        return;
    }
    dmg.damage *= DamageMitigation;
    // The limit applies after the mitigation. With a DamageMitigation of 0.5, a hit of 30 becomes
    // 15 and is cut to 5 during the entombment, while a hit of 8 becomes 4 and passes unchanged.
    if (m_State == EState::TombRotLoop) dmg.damage = std::min(dmg.damage, 5.0f);
    BossBehavior::OnBeforeDamaged(dmg);
}

bool SkeletonBossBehavior::AllowDissolve(EDissolveDirection /*dir*/) {
    return m_Phase == EBossMetaState::Intro || m_Phase == EBossMetaState::Phase3;
}

// Showing and hiding.

void SkeletonBossBehavior::ShowModel(bool visible) {
    if (m_Model) {
        // Inactive children are included, so a part that is switched on later already has the
        // right visibility.
        for (const Ref<Renderer>& renderer : m_Model->GetComponentsInChildren<Renderer>(Inactive::Include)) {
            renderer->SetEnabled(visible);
        }
    }
    m_Owner->SetCanBeTargeted(visible);
    m_InTransition = !visible;
    // This must follow the loop: weapons that hang under the model have just had their renderers
    // switched with it, and only the one for the current state may show.
    UpdateMaceVisual(false);
}

void SkeletonBossBehavior::UpdateMaceVisual(bool hideAll) {
    const auto show = [](const Ref<Object>& holder, bool visible) {
        if (!holder) return;
        if (const Ref<Renderer> renderer = holder->GetComponent<Renderer>()) renderer->SetEnabled(visible);
    };
    // Each weapon belongs to one state, the mace to MaceAttack and the club to TombRotAttack, so
    // at most one is visible and neither is in the other states.
    show(m_Mace, !hideAll && m_State == EState::MaceAttack);
    show(m_Club, !hideAll && m_State == EState::TombRotAttack);
}

// Attack timing.

void SkeletonBossBehavior::ResetAttackTimeout(bool setToDefaultState) {
    // Only the authority keeps these clocks. Outside the three fighting phases nothing below
    // happens, not even the removal of the orbs.
    if (!GameUtils::IsNetAuthoritative() || !IsFightingPhase(m_Phase)) return;
    const SAttackRandomization* timing = PhaseTiming();
    if (!timing) {
        Log::Error("[SkeletonBossBehavior] No attack timings for phase {}; the next attack is not timed.",
                   EnumName(m_Phase));
    } else {
        m_AttackTimeout = Time::Now() + Random::Range(timing->HiddenTimeoutShort, timing->HiddenTimeoutLong);
    }
    if (setToDefaultState) {
        // The state has to be read before it is set to Default below, as an entombment adds a
        // longer rest and lowers its casket. If the random timeout came out at 104, the next
        // attack is due at 109.
        if (m_State == EState::TombRotLoop) {
            m_AttackTimeout += 5.0f;
            SendToAll(&SkeletonBossBehavior::net_EnableCasket, false);
        }
        // However the entombment ends, early or not, the player is let go.
        ReleaseTombRotPlayer();
        BurrowState.Enter();
        m_MaceAirborne = false;
        m_State = EState::Default;
    }
    // The orbs go even when the state is kept.
    RemoveAllLeechOrbs();
}

void SkeletonBossBehavior::ReleaseTombRotPlayer() {
    if (!m_TombRotPlayer) return;
    // Targeting is restored on whichever machine runs this, while the reference is cleared by the
    // -1 message from the authority. Once it is cleared, further calls do nothing, so every way
    // out of an entombment can call this.
    m_TombRotPlayer->SetCanBeTargeted(true);
    if (GameUtils::IsNetAuthoritative()) SendToAll(&SkeletonBossBehavior::net_SetTombRotPlayer, -1);
}

void SkeletonBossBehavior::OnFrame() {
    if (m_Owner->IsDead()) {
        // This runs before the authority check, so each client plays the line for itself.
        PlayDefeatedVO();
        return;
    }
    if (!GameUtils::IsNetAuthoritative() || m_State == EState::Intro) return;
    UpdateAttacks();
}

void SkeletonBossBehavior::UpdateAttacks() {
    // A death is noticed through the flag from OnPlayerDied or by looking at the player directly,
    // and ends the entombment before the state is handled.
    if (m_TombRotPlayerDied || (m_TombRotPlayer && m_TombRotPlayer->IsDead())) ResetAttackTimeout();
    const float now = Time::Now();
    switch (m_State) {
        case EState::Default:
            if (now < m_AttackTimeout) return;
            // The state changes before the attempt. If ChooseAttack finds nobody to attack, the
            // state stays at ChooseAttack and the later case tries again on the next frame without
            // another wait.
            m_State = EState::ChooseAttack;
            ChooseAttack();
            return;
        case EState::TombRotLoop:
            if (now > m_TombRotPlayerTimeout) {
                ResetAttackTimeout();
                return;
            }
            if (m_TombRotLeechTimeout > 0.0f && now >= m_TombRotLeechTimeout) {
                const Ref<SkeletonBossCasket> casket =
                    m_CurrentCasket ? m_CurrentCasket->GetComponent<SkeletonBossCasket>() : nullptr;
                // Leaving without moving the timeout keeps the orb due, so the first one appears
                // as soon as the casket has finished its movement.
                if (casket && !casket->IsTweenComplete()) return;
                // At a time of 50 the next orb is due between 50.2 and 50.5. The timeout moves on
                // even if the player is no longer alive to release one.
                m_TombRotLeechTimeout = now + Random::Range(0.2f, 0.5f);
                if (m_TombRotPlayer && m_TombRotPlayer->IsAlive()) SpawnLeechOrb();
            }
            return;
        case EState::ChooseAttack: ChooseAttack(); return;
        default: return;
    }
}

// Choosing an attack.

void SkeletonBossBehavior::ChooseAttack() {
    if (GetNumAlivePlayers() < 1) return;
    const SAttackRandomization* timing = PhaseTiming();
    if (!timing) {
        Log::Error("[SkeletonBossBehavior] No attack timings for phase {}; no attack.", EnumName(m_Phase));
        return;
    }
    if (m_AttackSpawnPoints.empty()) return;
    // A default health of zero gives a fraction of 0, which avoids the division and counts as
    // badly hurt.
    const float healthFraction = m_Owner->defaultHealth > 0.0f ? m_Owner->health / m_Owner->defaultHealth : 0.0f;
    // Both conditions must hold. With 600 of 1000 health the fraction is 0.6, so a limit of 0.7
    // allows the entombment once its timeout has passed, while a limit of 0.5 leads to the mace.
    if (Time::Now() >= m_TombRotAttackTimeout && healthFraction <= timing->TombRotValidBossHealthPct) {
        ChooseTombRotAttack(*timing);
        return;
    }
    ChooseMaceAttack();
}

bool SkeletonBossBehavior::ChooseTombRotAttack(const SAttackRandomization& /*timing*/) {
    // ChooseAttack has already made sure that the list is not empty, which this index relies on.
    m_CurrentSpawnPoint = m_AttackSpawnPoints[size_t(Random::Range(0, int(m_AttackSpawnPoints.size())))];
    ChoosePlayerTarget();
    const Ref<AvatarBase> target = m_Owner->GetTarget<AvatarBase>();
    // Leaving here keeps the state at ChooseAttack, so the next frame draws a point and a target
    // afresh.
    if (!target || target->IsDead()) return false;
    target->SetCanBeTargeted(false);
    // Any value above zero arms the orbs; UpdateAttacks still holds them back until the state is
    // TombRotLoop and the casket is up.
    m_TombRotLeechTimeout = Time::Now();
    SendToAll(&SkeletonBossBehavior::net_SetCurrentSpawnPoint, SpawnPointNumber(m_CurrentSpawnPoint));
    MoveToCurrentSpawnPoint(target->Position());
    SendToAll(&SkeletonBossBehavior::net_SetTombRotPlayer, target->ViewID());
    // Offline there is no view id to name it by.
    if (!m_TombRotPlayer) m_TombRotPlayer = target;
    // The state is sent last, after the place, the pose and the player that go with it.
    rpc_SetState(EState::TombRotAttack);
    return true;
}

void SkeletonBossBehavior::ChooseMaceAttack() {
    m_MaceAirborne = false;
    m_CurrentSpawnPoint = m_AttackSpawnPoints[size_t(Random::Range(0, int(m_AttackSpawnPoints.size())))];
    // MultiMaceAttack walks through the players with this index, so each new attack has to start
    // from the first.
    m_MaceMultiAttackIndex = 0;
    ChoosePlayerTarget();
    const Ref<Damageable> target = m_Owner->GetTarget();
    if (!target || target->IsDead()) return;
    SendToAll(&SkeletonBossBehavior::net_SetCurrentSpawnPoint, SpawnPointNumber(m_CurrentSpawnPoint));
    MoveToCurrentSpawnPoint(target->Position());
    rpc_SetState(EState::MaceAttack);
}

void SkeletonBossBehavior::ChoosePlayerTarget() {
    // The old target is cleared first, so each early return leaves none, and the callers take that
    // as a failed choice.
    m_Owner->rpc_SetTarget(nullptr);
    if (!m_CurrentSpawnPoint) return;
    if (m_CurrentSpawnPoint->RelevantPlayerSpawns.empty()) {
        Log::Error("[SkeletonBossBehavior] Attack spawn point '{}' has no relevant player spawns.",
                   m_CurrentSpawnPoint->GetObject().Name());
        return;
    }
    std::vector<Ref<AvatarBase>> standing;
    for (const Ref<SpawnPoint>& spawn : m_CurrentSpawnPoint->RelevantPlayerSpawns) {
        // Only living players whose spawn belongs to this attack point are candidates, which keeps
        // the boss from attacking someone out of its reach.
        if (spawn && spawn->avatar && !spawn->avatar->IsDead()) standing.push_back(spawn->avatar);
    }
    if (standing.empty()) return;
    m_Owner->rpc_SetTarget(standing[size_t(Random::Range(0, int(standing.size())))]);
}

void SkeletonBossBehavior::MoveToCurrentSpawnPoint(Vec3 lookAt) {
    Object& self = GetObject();
    self.SetPosition(m_CurrentSpawnPoint->GetPosition());
    // The direction is taken after the move, from the new place. If both positions coincide there
    // is no direction, and the old rotation stays.
    const Vec3 toward = lookAt - self.Position();
    if (SqrLength(toward) > 0.0f) self.SetRotation(LookRotation(toward));
    SendToAll(&SkeletonBossBehavior::net_SetSpawnTransform, self.Position(), self.Rotation());
}

int SkeletonBossBehavior::SpawnPointNumber(Ref<HordeSpawnPoint> point) const {
    const auto found = std::ranges::find(m_SpawnPointIDs, point);
    // A point outside the list gives -1, which net_SetCurrentSpawnPoint drops on arrival.
    return found == m_SpawnPointIDs.end() ? -1 : int(found - m_SpawnPointIDs.begin());
}

void SkeletonBossBehavior::rpc_SetState(EState state) {
    SendToAll(&SkeletonBossBehavior::net_SetState, int(state));
    if (!GameUtils::IsNetAuthoritative()) return;
    switch (state) {
        case EState::MaceAttack: MaceAttackState.Enter(); break;
        case EState::TombRotAttack: TombRotAttackState.Enter(); break;
        case EState::Defeated:
            // A boss killed while burrowing finishes the burrow instead of playing his defeat, and
            // OnCharacterStateChange then despawns him.
            if (!BurrowState.IsCurrent()) DefeatedState.Enter();
            break;
        case EState::Death: DeathState.Enter(); break;
        // States without an animator state of their own end here, although the message with the
        // new state has already gone out.
        default: Log::Warning("[Boss] Unknown EnterBehaviorState. State is: {}", EnumName(m_State)); break;
    }
}

// The mace.

void SkeletonBossBehavior::ThrowMace(const std::string& projectileName) {
    // The animation cue fires on each client that plays the clip, so only the authority may turn
    // it into a throw.
    if (!GameUtils::IsNetAuthoritative()) return;
    SendMace(m_Owner->GetTarget(), projectileName);
}

void SkeletonBossBehavior::MultiMaceAttack(const std::string& projectileName) {
    if (!GameUtils::IsNetAuthoritative()) return;
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    const FastList<Ref<AvatarBase>>& players = mode->ReadyPlayers();
    // Each cue serves one player, and the index moves on even when that player is dead. With three
    // ready players of whom the second is dead, the first and third cues throw, the second does
    // not, and a fourth finds the index at 3 and leaves.
    if (m_MaceMultiAttackIndex >= players.size) return;
    const Ref<AvatarBase> player = players[m_MaceMultiAttackIndex];
    if (player && player->IsAlive()) SendMace(player, projectileName);
    ++m_MaceMultiAttackIndex;
}

void SkeletonBossBehavior::SendMace(Ref<Damageable> target, const std::string& projectileName) {
    // -1 stands for a throw without a target. The other special value, -2, tells net_ThrowMace to
    // use the owner's target, which the offline branch sets just before.
    const int id = target && target->ViewID() != 0 ? target->ViewID() : -1;
    if (const Ref<NetView> view = RoomView()) {
        view->Call(&SkeletonBossBehavior::net_ThrowMace, To::All, id, projectileName);
    } else {
        // Offline the target has no id to travel by.
        m_Owner->SetTarget(target);
        net_ThrowMace(-2, projectileName);
    }
    m_MaceAirborne = true;
}

void SkeletonBossBehavior::net_ThrowMace(int targetViewID, const std::string& projectileName) {
    Ref<Damageable> target;
    if (targetViewID == -2) {
        target = m_Owner->GetTarget();
    } else if (targetViewID != -1) {
        const Ref<NetView> view = NetView::Find(targetViewID);
        target = view ? view->GetComponent<Damageable>() : nullptr;
        if (!target) Log::Error("net_ThrowMace Target view ID {} not found", targetViewID);
    }
    m_Owner->SetTarget(target);
    const Ref<Projectile> projectile = m_Owner->LaunchProjectile(projectileName);
    // Without a target the projectile still flies, but with the direction and damage it was
    // launched with.
    if (!projectile || !target) return;
    // The aim is taken from the projectile's own position, since it need not start at the centre
    // of the boss.
    const Vec3 toTarget = target->Position() - projectile->Position();
    if (SqrLength(toTarget) > 0.0f) projectile->GetObject().SetRotation(LookRotation(Normalized(toTarget)));
    if (const SAttackRandomization* timing = PhaseTiming()) {
        // The phase scales this one projectile: a damage of 40 with a multiplier of 1.5 becomes
        // 60.
        projectile->Damage.damage *= timing->MaceDamageMultiplier;
    } else {
        Log::Error("[SkeletonBossBehavior] No attack timings for phase {}; the mace keeps its damage.",
                   EnumName(m_Phase));
    }
    if (const Ref<FXAutoRotate> spin = projectile->GetComponentInChildren<FXAutoRotate>(Inactive::Include)) {
        // The thrown mace spins about a different axis, and twice as fast, when it comes from the
        // multiple attack.
        spin->rotateSpeeds = projectileName == "MultiMace" ? Vec3(0.0f, 800.0f, 0.0f) : Vec3(400.0f, 0.0f, 0.0f);
    }
}

// Messages.

void SkeletonBossBehavior::net_SetState(int state) {
    // The number is checked before the cast, so that no value outside the enumeration gets into
    // m_State.
    if (state < int(EState::Intro) || state > int(EState::Death)) {
        Log::Warning("[SkeletonBossBehavior] Dropped an unknown state {}.", state);
        return;
    }
    m_State = EState(state);
    // Which weapon shows depends on the state, so each change of state has to refresh it.
    UpdateMaceVisual(false);
}

void SkeletonBossBehavior::net_SetCurrentSpawnPoint(int index) {
    if (index < 0 || index >= int(m_SpawnPointIDs.size())) {
        Log::Warning("[SkeletonBossBehavior] Dropped an unknown spawn point {}.", index);
        return;
    }
    m_CurrentSpawnPoint = m_SpawnPointIDs[size_t(index)];
}

void SkeletonBossBehavior::net_SetSpawnTransform(Vec3 position, Quat rotation) {
    if (!IsPose(position, rotation)) {
        Log::Warning("[SkeletonBossBehavior] Dropped a pose that is not one.");
        return;
    }
    // The rotation is normalised again, because a quaternion that has travelled may be slightly
    // off unit length.
    m_Owner->GetObject().SetPose(position, Normalized(rotation));
}

void SkeletonBossBehavior::net_SetTombRotPlayer(int viewID) {
    if (viewID == -1) {
        // Targeting is restored here as well, since each client holds its own copy of the player.
        if (m_TombRotPlayer) m_TombRotPlayer->SetCanBeTargeted(true);
        m_TombRotPlayer = nullptr;
        m_TombRotPlayerDied = false;
        return;
    }
    const Ref<NetView> view = NetView::Find(viewID);
    if (const Ref<AvatarBase> avatar = view ? view->GetComponent<AvatarBase>() : nullptr) m_TombRotPlayer = avatar;
}

// Deaths.

bool SkeletonBossBehavior::OnOwnerDeath(const DamageParams& /*dmg*/) {
    if (GameUtils::IsNetAuthoritative()) {
        if (m_TombRotPlayer && m_TombRotPlayer->IsAlive()) {
            const Ref<NetView> view = RoomView();
            // The fade goes only to the client that owns the entombed player, so it needs both a
            // room and a view on that player.
            if (view && m_TombRotPlayer->netView) {
                view->Call(&SkeletonBossBehavior::net_ClutToNormal, m_TombRotPlayer->netView->Owner());
            }
            if (m_State == EState::TombRotLoop && m_CurrentCasket) {
                SendToAll(&SkeletonBossBehavior::net_EnableCasket, false);
            }
        }
        // Dead or alive, the entombed player is let go with the boss.
        ReleaseTombRotPlayer();
        RemoveAllLeechOrbs();
        // The final phase ends in Death, the earlier ones in Defeated.
        rpc_SetState(m_Phase == EBossMetaState::Phase3 ? EState::Death : EState::Defeated);
    }
    return true;
}

void SkeletonBossBehavior::PlayDefeatedVO() {
    // OnSpawned clears the flag, so the line is heard once in each life, and in the final phase
    // not at all.
    if (m_Phase == EBossMetaState::Phase3 || m_PlayedDefeatedVO) return;
    m_PlayedDefeatedVO = true;
    if (DefeatedVO.ID != 0 && Effects) Effects->PlayEffect(DefeatedVO);
}

void SkeletonBossBehavior::OnCharacterStateChange(BossState* current, BossState* previous) {
    if (!GameUtils::IsNetAuthoritative() || !m_Owner) return;
    // A null current state counts as not ready, even if ReadyState itself resolves to null.
    const bool ready = current && current == ReadyState.State();
    if (m_Owner->IsDead()) {
        // Killed as it went down, it skips its defeat and would wait underground for ever: its burrow ends it too.
        const bool burrowed = previous && previous == BurrowState.State() && current != previous;
        if ((ready && current != previous) || burrowed) {
            Log::Warning("[SkeletonBossBehavior] Dead on returning to ready from '{}'; despawning.",
                         previous ? previous->Name : std::string("none"));
            m_Owner->rpc_Despawn(0.0f);
        }
        return;
    }
    // During the entombment the animator returns to ready while the player is still in the casket.
    // Passing false then only times the next attack, whereas true would end the entombment and let
    // the player go.
    if (m_Phase != EBossMetaState::Intro && ready) ResetAttackTimeout(m_State != EState::TombRotLoop);
}

void SkeletonBossBehavior::OnPlayerDied(Ref<AvatarBase> avatar, Vec3 /*position*/) {
    if (!GameUtils::IsNetAuthoritative() || !avatar || avatar != m_TombRotPlayer) return;
    // Dying before the casket is up ends the entombment too.
    if (m_State != EState::TombRotLoop && m_State != EState::TombRotAttack) return;
    // The flag is only noted here; UpdateAttacks acts on it on the next frame, outside the event.
    m_TombRotPlayerDied = true;
    avatar->SetCanBeTargeted(true);
}

void SkeletonBossBehavior::OnCasketDestroyed(DestructibleCover& cover) {
    // Caskets other than the one in use may break without any effect on the attack.
    if (m_CurrentCasket == Ref<DestructibleCover>(&cover)) ResetAttackTimeout();
}

// Bots.

bool SkeletonBossBehavior::SetOverrideTarget(Ref<AvatarBot> bot) {
    // The result is false on every path; the method works by writing the bot's target override.
    if (!bot || bot->IsDead()) return false;
    const auto aimAt = [&](Ref<Object> target) { bot->unmodifiedTargetOverride = target; };
    if (m_TombRotPlayer && Ref<AvatarBase>(bot) == m_TombRotPlayer) {
        if (m_LeechOrbs.empty()) return false;
        // The entombed bot keeps shooting at the orb it has chosen until that orb is gone, and
        // only then turns to the newest one.
        if (std::ranges::find(m_LeechOrbs, bot->unmodifiedTargetOverride) != m_LeechOrbs.end()) return false;
        bot->ChangeCoverState(AvatarBot::CoverState::Standing, false);
        aimAt(m_LeechOrbs.back());
        return false;
    }
    switch (m_State) {
        case EState::MaceAttack:
        case EState::TombRotAttack: {
            // While the boss cannot be hurt the bot's present aim and pose are left alone.
            if (m_Owner->IsInvulnerable()) return false;
            // Bots duck while a mace is in the air and stand up to shoot when none is.
            const AvatarBot::CoverState pose =
                m_MaceAirborne ? AvatarBot::CoverState::CrouchedRight : AvatarBot::CoverState::Standing;
            if (bot->CurrentCoverState() != pose) bot->ChangeCoverState(pose, false);
            aimAt(m_Owner->GetAimingTransform());
            return false;
        }
        case EState::TombRotLoop: {
            const auto found = std::ranges::find(m_Caskets, m_CurrentCasket, &Casket::cover);
            const Ref<Object> point = found != m_Caskets.end() ? found->aimAt : nullptr;
            // The other bots shoot at the casket to free the player. The old target is cleared
            // only when the aim changes, so repeated calls do not keep interrupting them.
            if (point && bot->unmodifiedTargetOverride != point) {
                bot->Target().ClearTarget();
                aimAt(point);
            }
            return false;
        }
        case EState::Defeated:
        case EState::Death:
            // The check makes this happen once after the boss has fallen, so bots are free to find
            // targets of their own afterwards.
            if (bot->unmodifiedTargetOverride) {
                aimAt(nullptr);
                bot->Target().ClearTarget();
            }
            return false;
        default: aimAt(nullptr); return false;
    }
}

}  // namespace qh
