#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/net/net_view.h"
#include "game/bosses/boss_behavior.h"
#include "game/bosses/boss_state_machine.h"
#include "game/presentation/effects/effect_definitions.h"

namespace qh {

class AvatarBase;
class DamageableProjectile;
class DestructibleCover;
class EffectDefinitions;
class HordeSpawnPoint;
class Projectile;

/// The skeleton of the wave modes. It waits underground, surfaces at one of the level's attack places and either
/// throws its crystal mace at the players that the place serves, or entombs one of them: the casket before that
/// player's spawn point rises, and leech orbs fly from the player into the boss and heal it until the casket is
/// broken, the orbs are shot down or the player dies. The authority decides; every client follows its messages.
class SkeletonBossBehavior : public BossBehavior {
public:
    enum class EState {
        Intro = 0,
        Default = 1,
        ChooseAttack = 2,
        MaceAttack = 3,
        TombRotAttack = 4,
        TombRotLoop = 5,
        Defeated = 6,
        Death = 7,
    };

    /// The timings of one phase.
    struct SAttackRandomization {
        static void Describe(Type<SAttackRandomization>& type);

        EBossMetaState Phase = EBossMetaState::Phase1;
        float HiddenTimeoutShort = 0.0f;         ///< seconds underground between attacks, at least
        float HiddenTimeoutLong = 0.0f;          ///< and at most
        float TombRotTimeout = 0.0f;             ///< seconds from one entombment to the next chance of one
        float TombRotDuration = 0.0f;            ///< seconds that an entombment lasts
        float TombRotValidBossHealthPct = 0.0f;  ///< 0..1: it entombs only at or below this health
        float MaceDamageMultiplier = 1.0f;
    };

    static void Describe(Type<SkeletonBossBehavior>& type);

    EBossBehaviorType GetBehaviorType() const override { return EBossBehaviorType::SkeletonBruteBehavior; }
    bool OnOwnerDeath(const DamageParams& dmg) override;
    void OnCharacterStateChange(BossState* current, BossState* previous) override;
    bool CanDamage(const DamageParams& dmg) const override;
    void OnBeforeDamaged(DamageParams& dmg) override;
    bool CanChangeTargets() override { return false; }
    bool AllowDissolve(EDissolveDirection dir) override;
    bool SetOverrideTarget(Ref<AvatarBot> bot) override;

    void ShowModel(bool visible);
    void UpdateMaceVisual(bool hideAll = false);
    void ThrowMace(const std::string& projectileName);
    void MultiMaceAttack(const std::string& projectileName);
    /// The animation's cue to raise the casket of the entombed player's spawn point.
    void SpawnCasket();
    void StartTombRot() {}
    bool Invulnerable() const { return m_InTransition; }
    void SetInvulnerable(bool invulnerable) { m_InTransition = invulnerable; }
    /// On the authority, in a fighting phase: the next attack in a while; by default back underground.
    void ResetAttackTimeout(bool setToDefaultState = true);

    void net_SetState(int state);
    void net_SetCurrentSpawnPoint(int index);
    void net_SetSpawnTransform(Vec3 position, Quat rotation);
    void net_SetTombRotPlayer(int viewID);
    void net_ThrowMace(int targetViewID, const std::string& projectileName);
    void net_EnableCasket(bool enable);
    void net_SpawnLeechOrb(float scale, Vec3 position, float flightTime);
    /// What an orb gave back, applied to every copy alike.
    void net_LeechHeal(float amount);
    void net_ClutToNormal() {}
    void net_ClutToBlack() {}
    void net_ClutReset() {}

    EState State() const { return m_State; }
    Ref<HordeSpawnPoint> CurrentSpawnPoint() const { return m_CurrentSpawnPoint; }
    Ref<AvatarBase> TombRotPlayer() const { return m_TombRotPlayer; }
    Ref<DestructibleCover> CurrentCasket() const { return m_CurrentCasket; }
    int LeechOrbCount() const { return static_cast<int>(m_LeechOrbs.size()); }
    bool MaceAirborne() const { return m_MaceAirborne; }
    const std::vector<Ref<HordeSpawnPoint>>& AttackSpawnPoints() const { return m_AttackSpawnPoints; }

    float DamageMitigation = 0.25f;
    EffectDefinitionRef DefeatedVO;
    Ref<Object> LeechOrbPrefab;
    float LeechAmountForPlayers = 0.07f;  ///< of the maximum health, for each orb drawn from a player
    float LeechAmountForBots = 0.02f;
    std::string IntroSpawnpointTag = "Boss_Intro_Spawn";
    std::string BossAttackSpawnpointTag = "Boss_Attack";
    std::vector<SAttackRandomization> PhaseAttackRandomization;
    BossStateRef IntroState;
    BossStateRef ReadyState;
    BossStateRef BurrowState;
    BossStateRef DefeatedState;
    BossStateRef DeathState;
    BossStateRef MaceAttackState;
    BossStateRef TombRotAttackState;

    EState m_State = EState::Intro;

protected:
    void OnCreate() override;
    void OnSpawned() override;
    void OnEnter() override;
    void OnExit() override;
    void OnFrame() override;

private:
    struct Casket {
        Ref<DestructibleCover> cover;
        Ref<Object> aimAt;
        float baseHealth = 0.0f;
    };

    /// The boss's view while in a room; null offline, where messages go nowhere.
    Ref<NetView> RoomView() const;
    /// To every copy; offline, or without a view, straight here.
    template <class... Params, class... Args>
    void SendToAll(void (SkeletonBossBehavior::*method)(Params...), const Args&... arguments) {
        if (const Ref<NetView> view = RoomView()) {
            view->Call(method, To::All, arguments...);
        } else {
            (this->*method)(arguments...);
        }
    }

    /// The places and caskets of the level, in the scene's order, which every client numbers alike.
    void FindLevelPieces();
    const SAttackRandomization* PhaseTiming() const;
    void rpc_SetState(EState state);
    void UpdateAttacks();
    void ChooseAttack();
    bool ChooseTombRotAttack(const SAttackRandomization& timing);
    void ChooseMaceAttack();
    void ChoosePlayerTarget();
    void MoveToCurrentSpawnPoint(Vec3 lookAt);
    void SendMace(Ref<Damageable> target, const std::string& projectileName);
    int SpawnPointNumber(Ref<HordeSpawnPoint> point) const;
    /// Ends any hold on the entombed player: targetable again, and no longer recorded anywhere.
    void ReleaseTombRotPlayer();
    void PlayDefeatedVO();
    void OnPlayerDied(Ref<AvatarBase> avatar, Vec3 position);
    void OnCasketDestroyed(DestructibleCover& cover);

    // The casket and the orbs (skeleton_boss_tomb_rot.cpp).
    const Casket* FindCasketFor(Ref<AvatarBase> player) const;
    void EnableCasket(Ref<DestructibleCover> cover, bool enable);
    void SpawnLeechOrb();
    void OnLeechOrbDamaged(DamageableProjectile& orb, DamageParams& dmg);
    void OnLeechOrbImpact(Projectile& orb);
    void OnLeechOrbDestroyed(Projectile& orb);
    void CleanupLeechOrb(Projectile& orb);
    void RemoveAllLeechOrbs();
    void OnTombRotSuccess();

    Ref<Object> m_Model;
    Ref<Object> m_Mace;
    Ref<Object> m_Club;
    float m_TombRotAttackTimeout = 0.0f;
    float m_TombRotLeechTimeout = 0.0f;
    Ref<AvatarBase> m_TombRotPlayer;
    float m_TombRotPlayerTimeout = 0.0f;
    bool m_TombRotPlayerDied = false;
    Ref<DestructibleCover> m_CurrentCasket;
    int m_MaceMultiAttackIndex = 0;
    bool m_MaceAirborne = false;
    float m_AttackTimeout = 0.0f;
    bool m_PlayedDefeatedVO = false;
    Ref<HordeSpawnPoint> m_CurrentSpawnPoint;
    Ref<HordeSpawnPoint> m_IntroSpawnPoint;
    std::vector<Ref<HordeSpawnPoint>> m_AttackSpawnPoints;
    std::vector<Casket> m_Caskets;                      ///< in the scene's order
    std::vector<Ref<HordeSpawnPoint>> m_SpawnPointIDs;  ///< a tagged place's number is its index
    std::vector<Ref<Object>> m_LeechOrbs;
    Ref<EffectDefinitions> Effects;
    bool m_InTransition = true;
};

}  // namespace qh
