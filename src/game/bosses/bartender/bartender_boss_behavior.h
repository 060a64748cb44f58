#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/base/math/geometry.h"
#include "game/bosses/boss_behavior.h"
#include "game/bosses/boss_state_machine.h"
#include "game/weapons/damage/damage_type.h"

namespace qh {

class AttachPoint;
class BartenderMolotov;
class Collider;
class HordeSpawnPoint;
class Material;
class MolotovVolumeTrigger;
class Projectile;

/// The Bartender: he hides behind the bar and pops up at a peek-a-boo point to fire his shotgun or throw a bottle
/// (empty, flaming, or one that enrages the monsters it reaches). Shot in his hand, a flaming bottle burns and
/// staggers him, the only way to hurt him much; an enrage bottle enrages him, and he grows and shoots each player in
/// turn until the enrage runs out.
///
/// The authority decides where he stands, what he throws and at whom, and sends it; every client plays the same
/// authored states, and their animation events take, throw and number each client's own copy of every bottle.
/// One source file for each duty: the behaviour, the attack loop, the bottles.
class BartenderBossBehavior : public BossBehavior {
public:
    /// The behaviour's own attack state; `EnragedAttackExit` and `Hide` are never set, only asked for.
    enum class EState {
        Intro = 0,
        ChooseAttack = 1,
        ShotgunAttack = 2,
        BottleAttack = 3,
        MolotovStagger = 4,
        EnragedAttack = 5,
        EnragedAttackExit = 6,
        Hide = 7,
    };

    /// Chances and timings of one phase. The chances are consecutive bands of one draw in [0, 1): shotgun, then
    /// enrage bottle, then flaming molotov; the rest are empty bottles.
    struct SAttackRandomization {
        static void Describe(Type<SAttackRandomization>& type);

        EBossMetaState Phase = EBossMetaState::Intro;
        float MolotovBottleChance = 0.0f;
        float EnrageBottleChance = 0.0f;
        float ShotgunChance = 0.0f;
        float BottleThrowTimeoutShort = 0.0f;   ///< seconds
        float BottleThrowTimeoutLong = 0.0f;    ///< seconds
        float ThrowEnrageBottleTimeout = 0.0f;  ///< seconds before another enrage bottle is due
    };

    static void Describe(Type<BartenderBossBehavior>& type);

    EBossBehaviorType GetBehaviorType() const override { return EBossBehaviorType::BartenderBehavior; }

    void SetBartenderScale(bool grow);
    void UpdateEnrageMaterials(float value);
    bool IsDead() const;

    // The attack loop and the enrage (bartender_attack_loop.cpp).

    void UpdateCurrentAttackLoop();
    void ChooseAttackAndTarget();
    void ChoosePlayerTarget();
    /// A new list of the bottle targets of that side, and of the middle ones when asked, in the order found.
    int GetBottleTargetsForSide(ESide side, std::vector<Ref<HordeSpawnPoint>>& list, bool includeMiddle) const;
    void BuildEnragedTargetList();
    /// On the authority, called directly: starts the attack of `state` in the authored machine.
    void net_UpdateAttack(EState state);
    void AttackLoopNormal(BossState* current, BossState* previous);
    void AttackLoopEnraged(BossState* current, BossState* previous);
    void net_SetNextTarget();

    // The bottles (bartender_bottles.cpp).

    void SpawnMolotov();
    void ThrowMolotov();
    void UpdateMolotov();
    void DespawnMolotov(int molotovIndex);
    Ref<Object> GetAlternateTarget() const;
    void OnProjectileImpact(Projectile& projectile);
    void OnProjectileDestroyed(Projectile& projectile);
    /// On the shooter's client, or on the authority for a bot's shot: bursts the bottle everywhere.
    void OnBottleDamaged(Ref<BartenderMolotov> molotov, const DamageParams& dmg);
    void net_OnBottleDestroyed(int ID, Vec3 position);
    /// On the authority, in place of the boss's own damage path when he stands in one of his bottles' blasts.
    void OnDamagedByMolotov(DamageParams& dmg);
    void OnVolumeEntered(Ref<Collider> col, EDamageType type);
    void AddVolumeTriggerHandle(int ID, Ref<MolotovVolumeTrigger> volume);
    void RemoveVolumeTriggerHandle(int ID);

    // The behaviour's messages.

    void rpc_SetState(EState state);
    void net_SetState(int state);
    void net_SetCurrentSpawnPoint(int index);
    void net_SetSpawnTransform(Vec3 position, Quat rotation);
    void net_SetMolotovType(int type);
    void net_SetEnrageTargets(std::vector<int> viewIds);

    EState State() const { return m_State; }
    EDamageType NextMolotovType() const { return m_NextMolotovType; }
    int MolotovIndex() const { return m_MolotovIndex; }
    float Scale() const { return m_BartenderScale; }
    float TargetScale() const { return m_BartenderTargetScale; }
    float EnragedExpireTime() const { return m_EnragedExpireTime; }
    float AttackTimeout() const { return m_AttackTimeout; }
    bool ReadyToAttack() const { return m_ReadyToAttack; }
    const std::vector<int>& EnrageTargets() const { return m_EnrageTargets; }
    int EnrageTargetIndex() const { return m_EnrageTargetIndex; }
    Ref<HordeSpawnPoint> CurrentSpawnPoint() const { return m_CurrentSpawnPoint; }
    Ref<HordeSpawnPoint> LastEnrageBottleTarget() const { return m_LastEnrageBottleTarget; }
    const std::map<int, Ref<BartenderMolotov>>& Molotovs() const { return m_MolotovList; }
    const std::map<int, Ref<MolotovVolumeTrigger>>& VolumeTriggers() const { return m_VolumeTriggerList; }
    int AttacksSinceFlamingMolotov() const { return m_AttacksSinceFlamingMolotov; }

    float NonBurningDamageCapPerPlayer = 1.0f;  ///< times the ready players: the most any hit but fire may do
    float BurningDamagePerPlayer = 100.0f;      ///< his own flaming bottle bursting at him; not scaled
    std::string UnhideSpawnpointTag = "Boss_Peekaboo";
    std::string EnrageBottleTargetTag = "BottleTarget";
    Ref<Object> FlamingMolotovPrefab;
    Ref<Object> EnrageMolotovPrefab;
    Ref<Object> EmptyBottlePrefab;
    Ref<AttachPoint> BartenderMolotovAttachPoint;
    bool ThrowEnrageOppositeSide = true;
    float DelaySecBeforeArmingBottle = 0.5f;  ///< seconds after a throw in which the bottle hits nothing
    int ForceFlamingMolotovThreshold = 6;     ///< attacks without a flaming molotov before one is forced
    std::vector<SAttackRandomization> PhaseAttackRandomization;
    float EnragedSpoolUpTime = 3.0f;        ///< seconds added to the enrage
    float EnragedDurationPerPlayer = 3.0f;  ///< seconds of enrage per ready player
    float EnragedAttackDelay = 1.0f;        ///< seconds
    int EnragedShotPairsPerTarget = 2;
    float EnragedModelScale = 1.4f;
    float EnrageScaleUpTime = 3.0f;    ///< the scale rises by 1 / this a second
    float EnrageScaleDownTime = 1.0f;  ///< the scale falls by 1 / this a second
    std::shared_ptr<Material> EnragedMaterial;
    float ShotgunAttackDelay = 1.0f;  ///< seconds
    BossStateRef IntroState;
    BossStateRef DeathStateStagger;
    BossStateRef DeathStateShotgun;
    BossStateRef DeathStateBottle;
    BossStateRef BottleIdleState;
    BossStateRef BottleThrowState;
    BossStateRef BottleExitState;
    BossStateRef ShotgunIdleState;
    BossStateRef ShotgunStartState;
    BossStateRef ShotgunExitState;
    BossStateRef BottleToEnragedState;
    BossStateRef EnragedIdleState;
    BossStateRef EnragedAttackState;
    BossStateRef EnragedExitState;
    BossStateRef StaggerRightState;
    BossStateRef StaggerLeftState;

protected:
    void OnCreate() override;
    void OnSpawned() override;
    void OnEnter() override;
    void OnExit() override;
    void OnUpdate() override;
    bool OnOwnerDeath(const DamageParams& dmg) override;
    void OnCharacterStateChange(BossState* current, BossState* previous) override;
    bool CanDamage(const DamageParams& dmg) const override;
    void OnBeforeDamaged(DamageParams& dmg) override;
    void OnDamaged(const DamageParams& dmg) override;
    bool CanChangeTargets() override { return false; }
    bool AllowDissolve(EDissolveDirection /*dir*/) override { return false; }
    bool SetOverrideTarget(Ref<AvatarBot> bot) override;

private:
    void UpdateGrowth(float dt);
    /// The side of a peek-a-boo point; `Middle` for none.
    ESide SideOf(Ref<HordeSpawnPoint> point) const;
    /// The authored state that this one names, on the owner's machine.
    BossState* StateOf(const BossStateRef& ref) const;
    bool IsState(BossState* state, const BossStateRef& ref) const;
    /// Moves him to a peek-a-boo point, or to where he spawned without two of them.
    void PopUp(bool warn);
    void FaceTarget();
    void SendSpawnTransform();
    void SendMolotovType(EDamageType type);
    void EnterState(const BossStateRef& ref);
    const SAttackRandomization* PhaseRecord() const;
    void RefillBottleTargets();

    EState m_State = EState::Intro;
    float m_AttackTimeout = 0.0f;  ///< seconds
    bool m_ReadyToAttack = false;
    EDamageType m_NextMolotovType = EDamageType::None;
    int m_MolotovIndex = -1;
    int m_AttacksSinceFlamingMolotov = 0;
    float m_MolotovArmedTimeout = -1.0f;  ///< seconds; -1 for nothing to arm
    Vec3 m_BartenderSpawnPosition = kZero;
    Ref<HordeSpawnPoint> m_CurrentSpawnPoint;
    bool m_StaggerRight = true;
    float m_EnragedExpireTime = 0.0f;    ///< game time
    float m_ThrowEnragedTimeout = 0.0f;  ///< game time after which an enrage bottle is due
    std::vector<int> m_EnrageTargets;    ///< view ids, each player `EnragedShotPairsPerTarget` times in a row
    int m_EnrageTargetIndex = 0;
    Ref<HordeSpawnPoint> m_LastEnrageBottleTarget;
    float m_BartenderScale = 1.0f;
    float m_BartenderTargetScale = 1.0f;
    std::vector<Ref<HordeSpawnPoint>> m_AvailableEnrageBottleTargetsR;
    std::vector<Ref<HordeSpawnPoint>> m_AvailableEnrageBottleTargetsL;
    Ref<BossStateMachine> m_StateMachine;
    Ref<Object> m_ModelTransform;
    /// In the scene's order, which every client shares.
    std::vector<std::pair<Ref<HordeSpawnPoint>, ESide>> m_EnrageBottleTargets;
    std::vector<std::shared_ptr<Material>> m_MaterialsToEnrage;
    std::map<EBossMetaState, SAttackRandomization> m_PhaseAttackRandomization;
    /// In the scene's order: the position of a point here is the index that "net_SetCurrentSpawnPoint" carries.
    std::vector<std::pair<Ref<HordeSpawnPoint>, ESide>> m_UnhideSpawnPoints;
    std::vector<Ref<AvatarBot>> m_BotWaitingOnMolotov;
    std::map<int, Ref<BartenderMolotov>> m_MolotovList;
    std::map<int, Ref<Projectile>> m_ProjectileList;
    std::map<int, Ref<MolotovVolumeTrigger>> m_VolumeTriggerList;
};

/// On the Bartender's animated model: his clips' events, passed to the behaviour on every client that plays them.
class BartenderBossAnimEvents : public Component {
public:
    static void Describe(Type<BartenderBossAnimEvents>& type);

    void AE_SpawnMolotov();
    void AE_ThrowMolotov();
    void AE_SetNextTarget_BB();
    void AE_IncreaseBossScale_BB();
    void AE_ResetBossScale_BB();

    Ref<BartenderBossBehavior> m_EventListener;

protected:
    void OnCreate() override;
};

}  // namespace qh
