#pragma once

#include <map>

#include "engine/physics/physics.h"
#include "game/ai/bots/avatar_bot.h"

namespace qh {

class Damageable;

/// The bot of Deathmatch: it sees for itself, decides through goals, fights with two pistols from its thigh
/// holsters, fetches better guns from pickups near it and roams between fights. Its brain runs on the owner.
class DeathmatchBot : public AvatarBot {
public:
    enum class VisTraceState { FirstRun, Processing, Delaying };

    static void Describe(Type<DeathmatchBot>& type);

    DeathmatchBot();
    ~DeathmatchBot() override;

    CoverState CurrentCoverState() const override { return CoverState::Standing; }
    void RequestInitialSpawn(bool bCustomSpawnLocation) override;
    void OnEndRound(bool respawnPlayers, float delaySecs) override;
    void OnRespawn(bool invulnerable, bool forced) override;
    void OnDead(Vec3 hitVector, int killerViewID, WeaponType weaponType) override;
    void SetDefaultDifficultySettings() override;
    void OnBecomeActive() override {}
    void ResetBot() override;
    void ChangeState(BotState nextState, bool forced = false) override;
    void HandleMasterClientChanged(Ref<NetPlayer> newMasterClient, bool requestedRespawn) override;
    /// One batch of rays to every enemy, then a pause.
    void CheckEnemyVisibility() override;
    float GetStandingHeight(CoverState /*cs*/) const override { return standingHeight; }
    void UpdateGrabWeapon() override;
    void UpdateCombat() override;
    Vec3 GetTargetAimingOffset() override;

    /// Empties both goal lists and fills the long-term one for the mode.
    void SetupDefaultGoals();
    void UnholsterWeapons();
    void HolsterWeapons(HandOption option = HandOption::Both);
    void ReloadWeapons(HandOption option = HandOption::Both);
    bool IsInvalidEnemy(const AvatarBase* avatar) const;
    int SortPotentialTargets(const AvatarBase& a1, const AvatarBase& a2) const;
    /// Whether an attacker should take the place of the current target.
    bool CheckHigherPriorityTarget(Ref<AvatarBase> attacker);

    /// Hits kept for each ray.
    static constexpr int resultsPerTrace = 1;
    /// A ray sees its enemy when it reaches this share of the distance, or this nearly and within the metres.
    static constexpr float resultDistanceValidationPct = 0.9f;
    static constexpr float resultDistanceValidationFallbackPct = 0.7f;
    static constexpr float resultFallbackDistance = 1.0f;

    float minAimOffset = 0.2f;  ///< metres: the range of the aiming error
    float maxAimOffset = 1.0f;
    float minAimIdealDistSqrd = 56.25f;
    float visRange = 0.2f;  ///< the least dot of the view with the way to an enemy that is seen
    LayerMask visTraceMask = LayerMask(0);
    Vec3 visTraceOffset{0.0f, 0.3f, 0.0f};  ///< of the rays' origin above the camera rig
    float delayBetweenVisTraceSecs = 0.1f;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void ReactToDamage(const DamageParams& dmg) override;

    /// After the bot's own work of the frame.
    void UpdateBrain();
    void AddGoalEvaluator(std::unique_ptr<BotGoalBase> goal);
    void SubmitVisTraces();
    /// Whether the batch had completed; its rays are then read.
    bool ReadVisTraces();

    Ref<Weapon> leftPistol;
    Ref<Weapon> rightPistol;
    std::map<BotGoal, BotGoalBase*> ltEvaluators;
    std::map<BotGoal, BotGoalBase*> ntEvaluators;
    std::vector<std::unique_ptr<BotGoalBase>> evaluators;

    // A ray to each enemy, and of them the batch cast at once with its results; each enemy's place in the batch, or
    // -1 for a ray held back.
    std::vector<Physics::CastCommand> traceCommands;
    std::vector<Physics::CastCommand> castCommands;
    std::vector<RaycastHit> traceResults;
    std::vector<int> castIndices;
    std::vector<float> targetDistances;
    std::vector<Ref<Damageable>> targetDamageables;
    float nextVisTraceTime = 0.0f;
    VisTraceState visTraceState = VisTraceState::FirstRun;
};

}  // namespace qh
