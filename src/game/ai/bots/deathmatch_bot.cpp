#include "game/ai/bots/deathmatch_bot.h"

#include "game/ai/bots/combat_goal.h"
#include "game/ai/bots/deathmatch_goals.h"
#include "game/core/game_utils.h"

namespace qh {

void DeathmatchBot::Describe(Type<DeathmatchBot>& type) {
    type.Base<AvatarBot>()
        .Field("minAimOffset", &DeathmatchBot::minAimOffset)
        .Field("maxAimOffset", &DeathmatchBot::maxAimOffset)
        .Field("minAimIdealDistSqrd", &DeathmatchBot::minAimIdealDistSqrd)
        .Field("visTraceOffset", &DeathmatchBot::visTraceOffset)
        .Field("delayBetweenVisTraceSecs", &DeathmatchBot::delayBetweenVisTraceSecs);
}

DeathmatchBot::DeathmatchBot() = default;
DeathmatchBot::~DeathmatchBot() = default;

void DeathmatchBot::OnCreate() {
    AvatarBot::OnCreate();
    mode = Mode::Deathmatch;
    visTraceMask = LayerMask{Layer::Flesh, Layer::PlayerClip, Layer::AvatarClip};
    AddGoalEvaluator(std::make_unique<RoamGoal>(*this));
    AddGoalEvaluator(std::make_unique<UpgradeWeapon>(*this));
    AddGoalEvaluator(std::make_unique<CombatGoal>(*this));
    animFrameTimeScale = 0.5f;
    aimSmoothSpeed = 90.0f;
}

void DeathmatchBot::AddGoalEvaluator(std::unique_ptr<BotGoalBase> goal) {
    ltEvaluators[goal->Goal()] = goal.get();
    ntEvaluators[goal->Goal()] = goal.get();
    evaluators.push_back(std::move(goal));
}

void DeathmatchBot::SetDefaultDifficultySettings() {
    targetRandomAimingAmount =
        Random::Range(std::min(minAimOffset, maxAimOffset), std::max(minAimOffset, maxAimOffset));
    minAimingImprovementDistSquared = minAimIdealDistSqrd;
    visRange = 0.4f;
}

void DeathmatchBot::ResetBot() {
    AvatarBot::ResetBot();
    SetupDefaultGoals();
    visTraceState = VisTraceState::FirstRun;
    nextVisTraceTime = 0.0f;
}

void DeathmatchBot::ChangeState(BotState nextState, bool forced) {
    if (!netView || !netView->IsMine()) return;
    AvatarBot::ChangeState(nextState, forced);
}

void DeathmatchBot::HandleMasterClientChanged(Ref<NetPlayer> newMasterClient, bool requestedRespawn) {
    AvatarBot::HandleMasterClientChanged(newMasterClient, requestedRespawn);
    Unbuilt();
}

void DeathmatchBot::CheckEnemyVisibility() {
    Unbuilt();
}

void DeathmatchBot::UpdateGrabWeapon() {
    Unbuilt();
}

void DeathmatchBot::UpdateCombat() {
    Unbuilt();
}

Vec3 DeathmatchBot::GetTargetAimingOffset() {
    return Random::Value() < 0.25f ? Lerp(kZero, aimingOffset, Random::Value()) : aimingOffset;
}

void DeathmatchBot::SetupDefaultGoals() {
    longTerm.Clear();
    nearTerm.Clear();
    switch (mode) {
        case Mode::Deathmatch:
            longTerm.Push(BotGoal::UpgradeWeapon);
            longTerm.Push(BotGoal::Roam);
            break;
        case Mode::Survival:
        case Mode::Guard:
            longTerm.Push(BotGoal::UpgradeWeapon);
            longTerm.Push(BotGoal::Guard);
            break;
        case Mode::NPC: longTerm.Push(BotGoal::StandAround); break;
        default: break;
    }
}

void DeathmatchBot::UnholsterWeapons() {
    Unbuilt();
}

void DeathmatchBot::HolsterWeapons(HandOption /*option*/) {
    Unbuilt();
}

void DeathmatchBot::ReloadWeapons(HandOption /*option*/) {
    Unbuilt();
}

bool DeathmatchBot::IsInvalidEnemy(const AvatarBase* /*avatar*/) const {
    Unbuilt();
    return true;
}

int DeathmatchBot::SortPotentialTargets(const AvatarBase& a1, const AvatarBase& a2) const {
    return GameUtils::SortTransforms(Position(), a1.GetObject(), a2.GetObject());
}

bool DeathmatchBot::CheckHigherPriorityTarget(Ref<AvatarBase> attacker) {
    if (!attacker || target == attacker) return false;
    if (!target.IsValid()) return true;
    const float a = target.DistanceTo(GetObject());
    const float b = GameUtils::DistanceFrom(GetObject(), attacker->GetObject());
    if (Random::Value() < 0.4f) return b < 0.7f * a;
    return b < 0.6f * a || attacker->health < 0.5f * target.GetHealth();
}

bool DeathmatchBot::OnDamaged(DamageParams& dmg) {
    return AvatarBot::OnDamaged(dmg);
}

void DeathmatchBot::UpdateBrain() {
    Unbuilt();
}

void DeathmatchBot::SubmitVisTraces() {
    Unbuilt();
}

void DeathmatchBot::ReadVisTraces() {
    Unbuilt();
}

}  // namespace qh
