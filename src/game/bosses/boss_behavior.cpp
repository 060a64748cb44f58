/*
 * Supplies the common part of boss behaviours and the health bar they feed. Boss events lead to
 * the spawn step, which finds the bar, reads the wave mode's phase and scales the boss's health by
 * players and phase. Enter and Exit bracket the time a behaviour is current. A hit passes
 * OnBeforeDamaged, which caps it, and later OnDamaged, which hands the remaining health to the
 * bar; the bar then slides towards that figure frame by frame.
 */
#include "game/bosses/boss_behavior.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/scene/time.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"

namespace qh {

// The health bar.

void BossHealthBar::Describe(Type<BossHealthBar>& type) {
    QH_FIELDS(type, PivotObject, HealthPercent, Speed);
}

void BossHealthBar::OnCreate() {
    // The scale is set at once so that the bar does not slide from its authored size when first
    // shown. It stays hidden until OnWaveStarted switches it on.
    UpdateHealthBar(true);
    GetObject().SetActive(false);
}

void BossHealthBar::OnLateFrame() {
    UpdateHealthBar(false);
}

void BossHealthBar::UpdateHealthBar(bool immediate) {
    if (!PivotObject) return;
    const float target = std::clamp(HealthPercent, 0.0f, 1.0f);
    Vec3 scale = PivotObject->LocalScale();
    // Close enough counts as arrived, which spares a transform write on every idle frame.
    if (std::abs(scale.x - target) < 1e-5f) return;
    m_DestinationScale = target;
    // The slide is linear: at Speed 1 a drop from 1.0 to 0.75 takes a quarter of a second.
    scale.x = immediate ? target : MoveTowards(scale.x, target, Speed * Time::Delta());
    PivotObject->SetLocalScale(scale);
}

// The behaviour.

void BossBehavior::Describe(Type<BossBehavior>& type) {
    QH_FIELDS(type, DamageCap, BowDamageScalar, WidowmakerDamageScalar, scaleMaxHealthPerPlayer, maxHealth1Players,
              maxHealth2Players, maxHealth3Players, maxHealth4Players, scaleMaxHealthPerPhase, maxHealthPhase1Scalar,
              maxHealthPhase2Scalar, maxHealthPhase3Scalar);
}

void BossBehavior::OnCreate() {
    // Enter switches the component on. The subscriptions below last until OnDestroy, not just
    // while the behaviour is current.
    SetEnabled(false);
    m_Owner = GetComponent<Boss>();
    m_OwnerTransform = &GetObject();
    if (!m_Owner) return;
    m_Owner->evt_OnCharacterEnabled.Subscribe(this, &BossBehavior::Boss_OnCharacterEnabled);
    m_Owner->evt_OnCharacterDisabled.Subscribe(this, &BossBehavior::Boss_OnCharacterDisabled);
    m_Owner->evt_OnCharacterSpawned.Subscribe(this, &BossBehavior::Boss_OnCharacterSpawned);
}

void BossBehavior::OnDestroy() {
    if (!m_Owner) return;
    m_Owner->evt_OnCharacterEnabled.Unsubscribe(this);
    m_Owner->evt_OnCharacterDisabled.Unsubscribe(this);
    m_Owner->evt_OnCharacterSpawned.Unsubscribe(this);
}

void BossBehavior::Enter() {
    // Enabling and the animator parameter come before the hook, so OnEnter finds both in place;
    // Exit undoes them in reverse, after its hook.
    SetEnabled(true);
    if (const Ref<Animator> animator = m_Owner->GetAnimator()) {
        animator->SetFloat(AnimParams::BehaviorType, static_cast<float>(static_cast<int>(GetBehaviorType())));
    }
    OnEnter();
}

void BossBehavior::Exit() {
    OnExit();
    if (const Ref<Animator> animator = m_Owner->GetAnimator()) animator->SetFloat(AnimParams::BehaviorType, 0.0f);
    SetEnabled(false);
}

void BossBehavior::OnExit() {
    // An override that does not call this one leaves the bar on screen.
    if (m_HealthBar) m_HealthBar->GetObject().SetActive(false);
}

BossBehavior::ESide BossBehavior::SideFromTags(const HordeSpawnPoint& point) {
    const auto tagged = [&](std::string_view tag) { return std::ranges::find(point.Tags, tag) != point.Tags.end(); };
    // Right is tested first and wins if a point carries both tags.
    return tagged("Right") ? ESide::Right : tagged("Left") ? ESide::Left : ESide::Middle;
}

bool BossBehavior::IsPose(Vec3 position, Quat rotation) {
    // The dot product is the squared length, so 1e-6 refuses rotations shorter than about 0.001,
    // which could not be normalised sensibly.
    return IsFinite(position) && IsFinite(rotation) && Dot(rotation, rotation) > 1e-6f;
}

void BossBehavior::OnSpawned() {
    if (UpdatesHealthBar() && !m_HealthBar) {
        if (const Ref<GameMode> mode = GameMode::Get()) {
            // The search includes inactive objects because the bar hides itself in OnCreate.
            m_HealthBar = mode->GetComponentInChildren<BossHealthBar>(Inactive::Include);
        }
    }
    const Ref<HordeSurvivalBase> waves = HordeSurvivalBase::GetHordeMode();
    // The phase must be known before the next two steps: the health scalar and the decision to
    // show the bar both depend on it.
    m_Phase = waves ? waves->BossMetaState() : EBossMetaState::None;
    UpdatePhaseBossDefaultHeath();
    // The wave's start is announced as the boss is sent for, so a copy that comes up later shows its bar itself.
    if (waves && HordeSurvivalBase::WaveIndex() >= 0) OnWaveStarted(HordeSurvivalBase::WaveIndex());
}

void BossBehavior::OnBeforeDamaged(DamageParams& dmg) {
    // With the default values a bow hit is capped at 100 * 0.4 = 40 and a WidowMaker hit at 25; a
    // bow hit of 30 passes unchanged. Boss::OnDamaged calls this after its own scalars, so they
    // cannot lift a hit above the cap.
    float cap = DamageCap;
    if (dmg.weapon == WeaponType::WidowMaker) {
        cap *= WidowmakerDamageScalar;
    } else if (dmg.weapon == WeaponType::Bow) {
        cap *= BowDamageScalar;
    }
    dmg.damage = std::min(dmg.damage, cap);
    dmg.damageUnmodified = std::min(dmg.damageUnmodified, cap);
}

void BossBehavior::OnDamaged(const DamageParams& /*dmg*/) {
    UpdateHealthBar();
}

void BossBehavior::OnWaveStarted(int /*waveIndex*/) {
    const bool bossPhase =
        m_Phase == EBossMetaState::Phase1 || m_Phase == EBossMetaState::Phase2 || m_Phase == EBossMetaState::Phase3;
    if (!bossPhase || !m_HealthBar) return;
    // The bar gets the current health before it appears, so it does not aim at an old value.
    UpdateHealthBar();
    m_HealthBar->GetObject().SetActive(true);
}

int BossBehavior::GetNumPlayers() const {
    const Ref<GameMode> mode = GameMode::Get();
    // Counts the list as it stands, bots included; GetNumValidPlayers filters it.
    return mode ? mode->ReadyPlayers().size : 0;
}

int BossBehavior::GetNumValidPlayers() const {
    int count = 0;
    if (const Ref<GameMode> mode = GameMode::Get()) {
        const auto& players = mode->ReadyPlayers();
        for (int i = 0; i < players.size; ++i) {
            if (players[i] && !players[i]->IsBot()) ++count;
        }
    }
    // Health scaling relies on this floor: with no game mode, or with bots alone, the boss is
    // scaled for one player.
    return std::max(count, 1);
}

int BossBehavior::GetNumAlivePlayers() const {
    std::vector<Ref<AvatarBase>> alive;
    return GetAlivePlayers(alive);
}

// Appends without clearing and returns the size of the whole list, so the result is the number
// alive only if the list came in empty.
int BossBehavior::GetAlivePlayers(std::vector<Ref<AvatarBase>>& list) const {
    if (const Ref<GameMode> mode = GameMode::Get()) {
        const auto& players = mode->ReadyPlayers();
        for (int i = 0; i < players.size; ++i) {
            if (players[i] && players[i]->IsAlive()) list.push_back(players[i]);
        }
    }
    return static_cast<int>(list.size());
}

float BossBehavior::GetPhaseHealthScalar() const {
    // Scaling switched off, like a phase outside the three fights, gives the neutral factor 1.
    if (!scaleMaxHealthPerPhase) return 1.0f;
    switch (m_Phase) {
        case EBossMetaState::Phase1: return maxHealthPhase1Scalar;
        case EBossMetaState::Phase2: return maxHealthPhase2Scalar;
        case EBossMetaState::Phase3: return maxHealthPhase3Scalar;
        default: return 1.0f;
    }
}

float BossBehavior::GetPlayerCountHealthScalar() const {
    if (!scaleMaxHealthPerPlayer) return 1.0f;
    switch (GetNumValidPlayers()) {
        case 1: return maxHealth1Players;
        case 2: return maxHealth2Players;
        case 3: return maxHealth3Players;
        case 4: return maxHealth4Players;
        default: return 1.0f;
    }
}

// With the default scalars, three players in phase 2 turn 1000 health into 1000 * 3 * 1.35 = 4050.
// OnSpawned must have set m_Phase first.
void BossBehavior::UpdatePhaseBossDefaultHeath() {
    // Each call multiplies the present value; the boss restores its authored health when enabled.
    m_Owner->SetDefaultHealth(m_Owner->defaultHealth * GetPlayerCountHealthScalar() * GetPhaseHealthScalar(), true);
}

void BossBehavior::UpdateHealthBar() {
    if (m_HealthBar) m_HealthBar->HealthPercent = m_Owner->healthPercent();
}

}  // namespace qh
