#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "game/bosses/boss_types.h"
#include "game/match/modes/horde_survival_base.h"

namespace qh {

class AvatarBase;
class AvatarBot;
class Boss;
class BossAction;
class BossState;
class Damageable;
struct DamageParams;
class HordeSpawnPoint;

/// The bar on the game mode's object that shows a boss's health, by the x scale of its pivot.
class BossHealthBar : public Component {
public:
    static void Describe(Type<BossHealthBar>& type);

    virtual void UpdateHealthBar(bool immediate);

    Ref<Object> PivotObject;
    float HealthPercent = 1.0f;  ///< 0..1
    float Speed = 1.0f;          ///< fraction a second

protected:
    void OnCreate() override;
    void OnLateFrame() override;

    float m_DestinationScale = 1.0f;
};

/// The logic that is special to one boss. The boss drives its current behaviour through these hooks; a behaviour
/// component is enabled only while it is current.
class BossBehavior : public Component {
public:
    /// Where a boss's place or target stands, from its "Right" and "Left" tags; untagged is the middle.
    enum class ESide { Right = 0, Left = 1, Middle = 2 };
    static ESide SideFromTags(const HordeSpawnPoint& point);
    /// Whether a pose that a message carries is one the boss can take: finite, with a rotation that is not of length 0.
    static bool IsPose(Vec3 position, Quat rotation);

    static void Describe(Type<BossBehavior>& type);

    virtual EBossBehaviorType GetBehaviorType() const { return EBossBehaviorType::Undefined; }

    void Enter();
    void Exit();
    Boss& GetOwner() const { return *m_Owner; }
    template <class T>
    Ref<T> GetOwner() const;

    virtual bool CanEnter() { return true; }
    virtual bool CanInterrupt() { return true; }
    virtual void OnUpdate() {}
    virtual void OnCheckInput() {}
    /// True: the behaviour ends the boss itself.
    virtual bool OnOwnerDeath(const DamageParams& /*dmg*/) { return false; }
    virtual void OnBeforeCharacterStateChange(BossState* /*current*/, BossState* /*next*/) {}
    virtual void OnCharacterStateChange(BossState* /*current*/, BossState* /*previous*/) {}
    virtual void OnStateInterrupted() {}
    virtual bool AllowMovement() { return true; }
    virtual void OnUpdateMovement() {}
    virtual bool AllowGravity() { return true; }
    virtual bool AllowHitReactions() { return true; }
    virtual bool IsBusy() const { return false; }
    virtual bool AllowAvatarShooting() const { return m_Phase != EBossMetaState::Intro; }
    /// Whether a hit affects the boss at all; projectiles ask it too.
    virtual bool CanDamage(const DamageParams& /*dmg*/) const { return true; }
    virtual bool CanApplyDamage(const DamageParams& /*dmg*/) { return true; }
    /// On the client that decides a hit, before it is sent: caps it.
    virtual void OnBeforeDamaged(DamageParams& dmg);
    /// On every client once the hit is applied.
    virtual void OnDamaged(const DamageParams& dmg);
    virtual bool CanExecuteAction(BossAction& /*action*/) { return true; }
    virtual void OnExecuteAction(BossAction& /*action*/) {}
    virtual void OnActionComplete(BossAction& /*action*/) {}
    virtual bool IsTargetValid(Ref<Damageable> /*target*/) { return true; }
    virtual bool CanChangeTargets() { return true; }
    /// May fill the emptied list; false keeps the boss from adding its own candidates.
    virtual bool RefreshPotentialTargets(std::vector<Ref<Damageable>>& /*targets*/) { return true; }
    virtual bool AllowDissolve(EDissolveDirection /*dir*/) { return true; }
    virtual void OnSplinePathNearlyComplete(float /*remainingDist*/) {}
    virtual void OnSplinePathComplete() {}
    virtual bool ReplicateMovementWhenParented() const { return false; }
    /// True: the behaviour has taken over that bot's target.
    virtual bool SetOverrideTarget(Ref<AvatarBot> /*bot*/) { return false; }
    /// True registers the boss with the wave mode as its boss.
    virtual bool IsBossInstance() const { return true; }
    virtual void OnWaveStarted(int waveIndex);

    float DamageCap = 100.0f;  ///< the most one hit may do
    float BowDamageScalar = 0.4f;
    float WidowmakerDamageScalar = 0.25f;
    bool scaleMaxHealthPerPlayer = true;
    float maxHealth1Players = 1.0f;
    float maxHealth2Players = 2.0f;
    float maxHealth3Players = 3.0f;
    float maxHealth4Players = 4.0f;
    bool scaleMaxHealthPerPhase = true;
    float maxHealthPhase1Scalar = 1.0f;
    float maxHealthPhase2Scalar = 1.35f;
    float maxHealthPhase3Scalar = 1.75f;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    // The boss's own switching on and off, apart from the component's.
    virtual void OnEnabled() {}   // NOLINT(bugprone-virtual-near-miss)
    virtual void OnDisabled() {}  // NOLINT(bugprone-virtual-near-miss)
    /// Finds the health bar, reads the phase and scales the boss's health.
    virtual void OnSpawned();
    virtual void OnEnter() {}
    virtual void OnExit();
    virtual bool UpdatesHealthBar() const { return true; }

    int GetNumPlayers() const;
    /// Ready players that are not bots; at least 1.
    int GetNumValidPlayers() const;
    int GetNumAlivePlayers() const;
    int GetAlivePlayers(std::vector<Ref<AvatarBase>>& list) const;
    float GetPhaseHealthScalar() const;
    float GetPlayerCountHealthScalar() const;
    /// Multiplies the present default health, so each call scales again.
    void UpdatePhaseBossDefaultHeath();
    void UpdateHealthBar();

    Ref<Boss> m_Owner;
    Ref<Object> m_OwnerTransform;
    EBossMetaState m_Phase = EBossMetaState::None;
    float m_StateTimer = 0.0f;
    Ref<BossHealthBar> m_HealthBar;

private:
    void Boss_OnCharacterEnabled() { OnEnabled(); }
    void Boss_OnCharacterDisabled(Ref<Boss> /*boss*/) { OnDisabled(); }
    void Boss_OnCharacterSpawned(Ref<Boss> /*boss*/) { OnSpawned(); }
};

}  // namespace qh
