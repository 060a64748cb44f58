#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/scene/routine.h"
#include "game/bosses/boss.h"
#include "game/bosses/boss_state_machine.h"
#include "game/core/types/spawn_types.h"
#include "game/presentation/effects/effect_definitions.h"

namespace qh {

class Collider;
class HordeSpawnPoint;
class MonsterBase;
class MonsterSpawn;
class NetPlayer;
class SceneCamera;
class Texture;
struct Collision;

/// The Judge: hidden between attacks, he shows himself to strike with his gavel, or takes a player to the stage to
/// face a firing squad of the dead. Every decision is made on the authority and sent; the animation events of his
/// authored states run on every client.
class JudgeBossBehavior : public BossBehavior {
public:
    /// The behaviour's own attack state; the values travel.
    enum class EState {
        Intro = 0,
        Default = 1,
        ChooseAttack = 2,
        FrontGavelAttack = 3,
        BackGavelAttack = 4,
        DirectGavelAttack = 5,
        GavelInterrupted = 6,
        JudgmentAppear = 7,
        JudgmentVanish = 8,
        JudgmentPodiumAppear = 9,
        JudgmentLoop = 10,
        Defeated = 11,
        Death = 12,
    };
    /// Slots of the colour-grading routines.
    enum class EClutTypes { TransitionBuildUp = 0, Transition = 1 };

    /// The timings of one boss phase.
    struct SAttackRandomization {
        static void Describe(Type<SAttackRandomization>& type);

        EBossMetaState Phase = EBossMetaState::None;
        float HiddenTimeoutShort = 0.0f;       ///< seconds
        float HiddenTimeoutLong = 0.0f;        ///< seconds
        float JudgmentTimeout = 0.0f;          ///< seconds
        float JudgmentDuration = 0.0f;         ///< seconds
        float DirectGavelAttackChance = 0.0f;  ///< 0..1
    };

    static void Describe(Type<JudgeBossBehavior>& type);

    EBossBehaviorType GetBehaviorType() const override { return EBossBehaviorType::JudgeBossBehavior; }

    void ShowModel(bool visible);
    void EnableGavelCollider(bool enable);
    /// None for 0 and for an id that no effect has.
    EffectDefinition* GetEffect(int id);
    bool IsDead() const;
    bool Invulnerable() const { return m_InTransition; }
    void SetInvulnerable(bool value) { m_InTransition = value; }
    Ref<EffectDefinitions> GetEffects() const { return m_Effects; }
    void SetEffects(Ref<EffectDefinitions> effects) { m_Effects = effects; }

    // The judgment (judge_judgment.cpp).

    void StartJudgment();
    void PlayGavelSFX();
    void SetPodiumSpawnPoint();
    void MovePlayerToStage();
    void DelayedTeleportPlayerToStage();
    void SpawnFiringSquad();
    void EnableFiringSquad(bool enable);
    void DelaySpawnFiringSquadMember();
    void SpawnFiringSquadMember(Ref<MonsterSpawn> place);
    void RespawnFiringSquadMember();
    void EndWave();
    void MovePlayerFromStage();
    void rpc_TeleportPlayer(Ref<AvatarBase> player, SpawnGroup spawnGroup);
    void OnPlayerDied(Ref<AvatarBase> player, Vec3 hitVector);
    void StartClutRoutine(EClutTypes slot, std::shared_ptr<Texture> table, float blendTime, float delay);
    void StopCLUTRoutine(EClutTypes slot);
    Routine SetCLUT(std::shared_ptr<Texture> table, float blendTime, float delay);

    // Messages, all on the boss's view.

    void net_SetState(int state);
    void net_SetCurrentSpawnPoint(int index);
    void net_SetSpawnTransform(Vec3 position, Quat rotation);
    void net_SetJudgedPlayer(int viewID);
    void net_GavelDestroyed();
    void net_TeleportPlayer();
    void net_PlayGavelSFX();
    void net_ClutToBlack();
    void net_ClutToNormal();
    void net_ClutReset();

    // Read by tests and tools.

    EState State() const { return m_State; }
    Ref<AvatarBase> JudgedPlayer() const { return m_JudgedPlayer; }
    Ref<HordeSpawnPoint> CurrentSpawnPoint() const { return m_CurrentSpawnPoint; }
    float AttackTimeout() const { return m_AttackTimeout; }
    float JudgmentAttackTimeout() const { return m_JudgmentAttackTimeout; }
    float JudgedPlayerTimeout() const { return m_JudgedPlayerTimeout; }
    bool IsVisible() const { return m_IsVisible; }
    int FiringSquadCount() const { return static_cast<int>(m_SpawnedFiringLine.size()); }
    int FiringSquadPlacesLeft() const { return static_cast<int>(m_FiringSquadSpawnPoints.size()); }
    /// The monsters of the squad, in the order they were spawned.
    std::vector<Ref<MonsterBase>> FiringSquad() const;

    float DamageMitigation = 0.25f;
    EffectDefinitionRef DefeatedVO;
    float GavelDamage = 100.0f;
    bool GavelInvulnerable = true;  ///< while true, shooting the gavel never breaks it
    Ref<Collider> GavelCollider;
    Ref<Collider> GavelAttackCollider;
    EffectDefinitionRef GavelDestroyedFX;
    EffectDefinitionRef PlayerGavelSFX;
    EffectDefinitionRef PlayerTeleportInFX;
    EffectDefinitionRef PlayerTeleportOutFX;
    float FadeToBlackDuration = 0.5f;            ///< seconds from a judgment's end to the player's return
    float FadeFromBlackDuration = 1.0f;          ///< seconds of blend for the colour-grading slots
    float JudgedPlayerToSpectatorDelay = 10.0f;  ///< seconds
    EffectDefinitionRef JudgmentPostFX;
    bool DisableJudgementPostFX = false;
    std::string GavelAttackSpawnpointTag = "Boss_GavelAttack";
    std::string GavelDirectAttackSpawnpointTag = "Boss_DirectGavelAttack";
    std::string JudgmentSpawnpointTag = "Boss_Judgment";
    std::string PodiumSpawnpointTag = "Boss_Podium";
    std::string JudgedPlayerSpawnpointTag = "Boss_JudgedPlayer";
    std::vector<SAttackRandomization> PhaseAttackRandomization;
    BossStateRef IntroState;
    BossStateRef ReadyState;
    BossStateRef DefeatedState;
    BossStateRef DeathState;
    BossStateRef JudgmentAppearState;
    BossStateRef JudgmentPodiumAppearState;
    BossStateRef GavelAttackTargetState;
    BossStateRef GavelAttackFrontState;
    BossStateRef GavelAttackBackState;
    BossStateRef GavelInterruptedState;

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnSpawned() override;
    void OnEnter() override;
    void OnExit() override;

public:
    bool OnOwnerDeath(const DamageParams& dmg) override;
    void OnCharacterStateChange(BossState* current, BossState* previous) override;
    bool CanDamage(const DamageParams& dmg) const override;
    void OnBeforeDamaged(DamageParams& dmg) override;
    bool CanChangeTargets() override { return false; }
    bool AllowDissolve(EDissolveDirection dir) override;
    bool SetOverrideTarget(Ref<AvatarBot> bot) override;

private:
    /// A firing-squad monster, the place it came from, and whether its return is asked for already.
    struct SquadMember {
        Ref<MonsterBase> monster;
        Ref<MonsterSpawn> place;
        bool respawnRequested = false;
    };

    /// To every client, this one at once; offline, here only.
    template <class... Params>
    void Send(void (JudgeBossBehavior::*method)(Params...), const std::decay_t<Params>&... arguments) {
        const Ref<NetView> view = m_Owner->GetView();
        if (view && Network::InRoom()) {
            view->Call(method, To::All, arguments...);
        } else {
            (this->*method)(arguments...);
        }
    }
    void rpc_SetState(EState state);
    void rpc_SetCurrentSpawnPoint(Ref<HordeSpawnPoint> point);
    void rpc_SetSpawnTransform(Vec3 position, Quat rotation);
    void rpc_SetJudgedPlayer(Ref<AvatarBase> player);
    void rpc_GavelDestroyed();
    /// To the client that runs the player's avatar; here at once when that is this one.
    void SendToPlayer(Ref<AvatarBase> player, void (JudgeBossBehavior::*method)());
    void EnterBehaviorState(EState state);
    void ResetAttackTimeout(bool setToDefaultState);
    const SAttackRandomization& PhaseTiming() const;

    void UpdateAttackLoop();
    void UpdateDeath();
    void ChooseAttack();
    void ChoosePlayerTarget();
    bool DirectGavelAttack();
    void MoveTo(Ref<HordeSpawnPoint> point, Vec3 lookAt);
    bool HasLivingTarget() const;

    void OnJudgedPlayerLost();
    void UpdateJudgmentLoop();
    void UpdateLocalJudgedPlayer();
    void UpdateFiringSquad();
    void PlayEffectAt(EffectDefinitionRef effect, Vec3 position);

public:
    EState m_State = EState::Intro;

private:
    Ref<Object> m_ModelTransform;
    float m_JudgmentAttackTimeout = 0.0f;  ///< game time
    Ref<AvatarBase> m_JudgedPlayer;
    float m_JudgedPlayerTimeout = 0.0f;  ///< game time
    bool m_JudgedPlayerDied = false;
    float m_AttackTimeout = 0.0f;  ///< game time; 0 for none
    bool m_PlayedDefeatedVO = false;
    Ref<Object> m_JudgmentPostFXHardpoint;
    Ref<HordeSpawnPoint> m_CurrentSpawnPoint;
    bool m_IsVisible = false;
    std::map<EBossMetaState, SAttackRandomization> m_PhaseTable;
    Ref<HordeSpawnPoint> m_PodiumBossSpawnPoint;
    Ref<HordeSpawnPoint> m_GavelAttackSpawnPoint;
    Ref<HordeSpawnPoint> m_PlatformPlayerSpawnPoint;
    float m_LocalPlayerSpectatorTimeout = 0.0f;  ///< game time; 0 for none
    Ref<SceneCamera> m_LocalPlayerCamera;
    std::vector<Ref<HordeSpawnPoint>> m_GavelDirectAttackSpawnPoints;
    std::vector<Ref<HordeSpawnPoint>> m_JudgmentSpawnPoints;
    std::vector<Ref<MonsterSpawn>> m_FiringSquadSpawnPoints;
    std::map<Ref<HordeSpawnPoint>, int> m_AllSpawnPointsBySP;
    std::map<int, Ref<HordeSpawnPoint>> m_AllSpawnPointsByValue;
    std::vector<SquadMember> m_SpawnedFiringLine;
    std::array<RoutineHandle, 3> m_ClutRoutines;
    Ref<EffectDefinitions> m_Effects;
    std::vector<Ref<Damageable>> m_GavelVictims;  ///< hit by the blow under way
    bool m_InTransition = true;                   ///< while true the boss cannot be damaged
};

}  // namespace qh
