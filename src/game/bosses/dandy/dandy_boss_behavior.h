#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/bosses/boss_behavior.h"
#include "game/bosses/boss_state_machine.h"
#include "game/presentation/effects/effect_definitions.h"

namespace qh {

class AvatarBase;
class EffectDefinitions;
class HordeSpawnPoint;

/// The Dandy: he teleports between tagged places round the arena, shows himself, shoots, and vanishes again. An
/// appearance is a run of normal shots or one charged shot at a chosen player; decoys appear with him elsewhere.
/// Enough damage in a run of shots opens his parasol, which sends players' bullets back at them for a while; enough
/// during a charge breaks it off. In the first two phases running out of health only defeats him; in the third he
/// dies.
///
/// The authority makes every decision and sends it; the other copies follow its messages and the boss's states.
class DandyBossBehavior : public BossBehavior {
public:
    enum class EState {
        Default = 0,
        Intro = 1,
        ChooseSpawnPos = 2,
        Appear = 3,
        AppearChargedShot = 4,
        NormalAttack = 5,
        ChargedAttack = 6,
        ChargedAttackInterrupted = 7,
        ChargedAttackCancel = 8,
        ChargedAttackFire = 9,
        ChargedAttackDeath = 10,
        Reflect = 11,
        ReflectVanish = 12,
        Vanish = 13,
        Defeated = 14,
        Death = 15,
    };

    /// The tuning of one boss phase.
    struct SAttackRandomization {
        static void Describe(Type<SAttackRandomization>& type);

        EBossMetaState Phase = EBossMetaState::None;
        float HiddenTimeoutShort = 1.5f;  ///< seconds hidden after vanishing, at least
        float HiddenTimeoutLong = 3.0f;
        float AttackTimeoutShort = 1.0f;  ///< seconds between attacks while visible, at least
        float AttackTimeoutLong = 2.5f;
        float ChargedAttackChance = 0.25f;             ///< 0..1, of an appearance
        float ChargedAttackTimeout = 10.0f;            ///< seconds after a charge starts before the next may be chosen
        float TimeToChargeAttack = 2.5f;               ///< seconds from the charge to the shot
        float ReflectDuration = 4.0f;                  ///< seconds
        float ReflectStartDelay = 0.5f;                ///< seconds from the parasol opening to the first reflection
        float DamageAccumBreakChargedAttack = 100.0f;  ///< per ready player
        float DamageAccumStartReflect = 150.0f;        ///< per ready player
        int NumberOfClones1P = 1;                      ///< also for any count of living players but 2 to 4
        int NumberOfClones2P = 1;
        int NumberOfClones3P = 2;
        int NumberOfClones4P = 2;
    };

    static void Describe(Type<DandyBossBehavior>& type);

    EBossBehaviorType GetBehaviorType() const override { return EBossBehaviorType::DandyBossBehavior; }

    void ShowModel(bool visible);
    bool IsDead() const;
    void rpc_ActivateParasolHitPhantom(bool activate);
    void rpc_ReflectProjectile(int targetViewID, Vec3 targetPos);
    /// On the authority: tells everyone, then asks for the boss state that goes with it.
    void rpc_SetState(EState state);
    void rpc_SetCurrentSpawnPoint(int index);
    void rpc_SetSpawnTransform(Vec3 position, Quat rotation);
    void net_SetState(int state);
    void net_SetCurrentSpawnPoint(int index);
    void net_SetSpawnTransform(Vec3 position, Quat rotation);
    void net_ActivateParasolHitPhantom(bool activate);
    void net_ReflectProjectile(int targetViewID, Vec3 targetPos);
    /// The timed call that brings the decoys.
    void SpawnClones();

    EState State() const { return m_State; }
    EState CurrentAttack() const { return m_CurrentAttack; }
    bool IsVisible() const { return m_IsVisible; }
    bool IsReadyToAttack() const { return m_ReadyToAttack; }
    float DamageAccumulation() const { return m_DamageAccumulation; }
    float DamageToStartReflect() const { return m_DamageAccumStartReflect; }
    float DamageToBreakCharge() const { return m_DamageAccumBreakChargedAttack; }
    Ref<HordeSpawnPoint> CurrentSpawnPoint() const { return m_CurrentSpawnPoint; }
    const std::vector<std::pair<Ref<HordeSpawnPoint>, ESide>>& TeleportSpawnPoints() const {
        return m_TeleportSpawnPoints;
    }
    const std::vector<Ref<Boss>>& Clones() const { return m_CloneList; }
    Ref<EffectDefinitions> GetEffects() const { return Effects; }

    bool OnOwnerDeath(const DamageParams& dmg) override;
    void OnCharacterStateChange(BossState* current, BossState* previous) override;
    bool CanDamage(const DamageParams& dmg) const override;
    void OnBeforeDamaged(DamageParams& dmg) override;
    void OnDamaged(const DamageParams& dmg) override;
    bool CanChangeTargets() override { return false; }
    bool AllowDissolve(EDissolveDirection dir) override;
    void OnUpdate() override;

    std::string IntroSpawnpointTag = "Boss_Intro_Spawn";
    std::string TeleportSpawnpointTag = "Boss_Teleport";
    float ModelScale = 1.15f;
    EffectDefinitionRef DefeatedVO;
    Ref<Object> CloneNormalPrefab;
    Ref<Object> CloneChargedShotPrefab;
    float CloneSpawnDelay = 0.5f;  ///< seconds
    Ref<Object> ParasolHitPhantom;
    bool ReflectAtRandomPlayers = false;
    float ReflectHeadPosOffset = -0.2f;  ///< metres
    float ReflectRandomRadius = 0.2f;    ///< metres, each way on each axis
    float ReflectCancelTime = 2.0f;      ///< seconds without a hit
    std::string ReflectedBulletDamageDef = "ReflectedBullet";
    std::vector<EffectDefinitionRef> ReflectRandomFX;
    std::vector<SAttackRandomization> PhaseAttackRandomization;
    BossStateRef DefaultState;
    BossStateRef IntroState;
    BossStateRef ReadyState;
    BossStateRef DefeatedState;
    BossStateRef DeathState;
    BossStateRef AppearState;
    BossStateRef VanishState;
    BossStateRef NormalAttackState;
    BossStateRef ChargedAttackStartState;
    BossStateRef ChargedAttackReadyState;
    BossStateRef ChargedAttackInterruptState;
    BossStateRef ChargedAttackFireState;
    BossStateRef ChargedAttackCancelState;
    BossStateRef ChargedAttackDeathState;
    BossStateRef ReflectStartState;
    BossStateRef ReflectVanishState;

protected:
    void OnCreate() override;
    void OnSpawned() override;
    void OnEnter() override;
    void OnExit() override;

private:
    void FindTeleportSpawnPoints();
    /// The record of this phase; a phase without one is logged once a spawn and plays by the defaults.
    const SAttackRandomization& Tuning() const;
    const BossStateRef* BossStateFor(EState state) const;
    void BindStates();
    void UpdateBehavior();
    void UpdateAttack();
    void UpdateDeath();
    /// Dead in his default state: his death state ends him.
    void EndInDefaultState(const BossState* previous);
    void ChooseSpawnPosition();
    /// On the authority: asks for a living player of the current place as the boss's target.
    void ChooseTarget();
    void DespawnClones();
    void WatchClone(Ref<Boss> clone);
    void Clone_OnGone(Ref<Boss> clone);
    void SetHidden();
    void StartReflect();
    Ref<AvatarBase> ReflectionTarget(Ref<AvatarBase> shooter) const;
    /// Whether the boss still takes part after a request that may have run a state's actions.
    bool StillActive() const;

    EState m_State = EState::Intro;
    Ref<EffectDefinitions> Effects;
    Ref<Object> m_ModelTransform;
    float m_AttackTimeout = 0.0f;  ///< game times
    float m_ChargedAttackTimeout = 0.0f;
    float m_FireChargedAttackTime = 0.0f;
    float m_ReflectStartTime = 0.0f;
    float m_ReflectEndTime = 0.0f;
    float m_ReflectLastHitTime = 0.0f;
    float m_AppearTimeout = 0.0f;
    bool m_ReadyToAttack = false;
    EState m_CurrentAttack = EState::NormalAttack;
    float m_DamageAccumulation = 0.0f;
    float m_DamageAccumBreakChargedAttack = 0.0f;
    float m_DamageAccumStartReflect = 0.0f;
    bool m_PlayedDefeatedVO = false;
    Ref<HordeSpawnPoint> m_CurrentSpawnPoint;
    int m_IntroSpawnPointIndex = -1;
    bool m_IsVisible = false;
    std::vector<Ref<Boss>> m_CloneList;
    std::map<EBossMetaState, SAttackRandomization> m_PhaseAttackRandomization;
    /// In discovery order, which every client shares, since the index travels.
    std::vector<std::pair<Ref<HordeSpawnPoint>, ESide>> m_TeleportSpawnPoints;
};

/// The Dandy's decoys: each picks a living player and kills itself once it has none.
class DandyBossCloneBehavior : public BossBehavior {
public:
    static void Describe(Type<DandyBossCloneBehavior>& type);

    EBossBehaviorType GetBehaviorType() const override { return EBossBehaviorType::DandyBossCloneBehavior; }
    bool CanChangeTargets() override { return false; }
    bool IsBossInstance() const override { return false; }
    void OnUpdate() override;

protected:
    bool UpdatesHealthBar() const override { return false; }
    void OnSpawned() override;
};

/// On the Dandy's model: his clips show and hide him.
class DandyBossAnimEvents : public Component {
public:
    static void Describe(Type<DandyBossAnimEvents>& type);

    void AE_Appear_Dandy();
    void AE_Vanish_Dandy();

    Ref<DandyBossBehavior> m_EventListener;

protected:
    void OnCreate() override;
};

}  // namespace qh
