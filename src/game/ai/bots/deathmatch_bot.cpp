/*
 * Gives a bot its sight, its decisions and its pistols. UpdateBrain runs the goals on the owner
 * after the base class's frame, the long-term ones first and then the current near-term one. Sight
 * is a cycle of its own: SubmitVisTraces casts rays towards the enemies, a later
 * CheckEnemyVisibility reads them, and the result is a sorted potentialTargets and
 * targetIsVisible, which CombatGoal fights by. Spawning, resetting, dying and the end of a round
 * fill or empty the goal lists and draw or holster the pistols.
 */
#include "game/ai/bots/deathmatch_bot.h"

#include "engine/navigation/nav_agent.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "game/ai/bots/combat_goal.h"
#include "game/ai/bots/deathmatch_goals.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/net_manager.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

// Metres from the eyes down to the middle of the chest.
constexpr float kChestBelowEyes = 0.45f;
// A ray is read only for a living enemy that the view meets when it is read, a frame after it was submitted; so the
// ray to one that is dead, or lies this much wider than the view, is left out of the batch, and cast when it is read
// if the enemy has come back or the view has come round to it meanwhile.
constexpr float kUncastBeyondView = 0.2f;

}  // namespace

void DeathmatchBot::Describe(Type<DeathmatchBot>& type) {
    QH_FIELDS(type.Base<AvatarBot>(), minAimOffset, maxAimOffset, minAimIdealDistSqrd, visTraceOffset,
              delayBetweenVisTraceSecs);
}

DeathmatchBot::DeathmatchBot() {
    // Room for a ray to every avatar of a full room, so that players and bots coming and going ask for no memory.
    const auto most = size_t(NetManager::MaxPlayersPerRoom());
    traceCommands.reserve(most);
    castCommands.reserve(most);
    traceResults.reserve(most);
    castIndices.reserve(most);
    targetDistances.reserve(most);
    targetDamageables.reserve(most);
}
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

// The vector owns the goal and the two maps hold plain pointers to it, which stay good when the
// vector grows because the goal itself does not move. They must be taken before the move below,
// which leaves goal null.
void DeathmatchBot::AddGoalEvaluator(std::unique_ptr<BotGoalBase> goal) {
    ltEvaluators[goal->Goal()] = goal.get();
    ntEvaluators[goal->Goal()] = goal.get();
    evaluators.push_back(std::move(goal));
}

void DeathmatchBot::SetDefaultDifficultySettings() {
    targetRandomAimingAmount =
        Random::Range(std::min(minAimOffset, maxAimOffset), std::max(minAimOffset, maxAimOffset));
    minAimingImprovementDistSquared = minAimIdealDistSqrd;
    // This replaces the field's default of 0.2. As a least dot, 0.4 lets the bot see about 66
    // degrees to either side of its view.
    visRange = 0.4f;
}

void DeathmatchBot::RequestInitialSpawn(bool bCustomSpawnLocation) {
    AvatarBot::RequestInitialSpawn(bCustomSpawnLocation);
    SetupDefaultGoals();
    UnholsterWeapons();
}

void DeathmatchBot::ResetBot() {
    AvatarBot::ResetBot();
    SetupDefaultGoals();
    // With the state back at FirstRun the next check submits a new batch, and rays cast before the
    // reset are not read.
    visTraceState = VisTraceState::FirstRun;
    nextVisTraceTime = 0.0f;
}

void DeathmatchBot::OnEndRound(bool respawnPlayers, float delaySecs) {
    AvatarBot::OnEndRound(respawnPlayers, delaySecs);
    longTerm.Clear();
    nearTerm.Clear();
    HolsterWeapons(HandOption::Both);
}

void DeathmatchBot::OnRespawn(bool invulnerable, bool forced) {
    AvatarBot::OnRespawn(invulnerable, forced);
    // A hidden avatar or a finished round leaves the bot without goals, so UpdateBrain has none to
    // run until SetupDefaultGoals is called again. An ordinary respawn keeps the goal lists as
    // they are.
    if ((spawnPoint && spawnPoint->IsAvatarHidden()) || GameMode::RoundOver()) {
        longTerm.Clear();
        nearTerm.Clear();
    } else {
        UnholsterWeapons();
    }
}

void DeathmatchBot::ChangeState(BotState nextState, bool forced) {
    // Elsewhere than on the owner the request is dropped, even a forced one.
    if (!IsOwner()) return;
    AvatarBot::ChangeState(nextState, forced);
}

void DeathmatchBot::HandleMasterClientChanged(Ref<NetPlayer> newMasterClient, bool requestedRespawn) {
    AvatarBot::HandleMasterClientChanged(newMasterClient, requestedRespawn);
    if (Network::IsMasterClient()) visTraceState = VisTraceState::FirstRun;
}

void DeathmatchBot::OnDead(Vec3 hitVector, int killerViewID, WeaponType weaponType) {
    AvatarBot::OnDead(hitVector, killerViewID, weaponType);
    HolsterWeapons(HandOption::Both);
    // Together these call off a pending grab: UpdateGrabWeapon finds grabWeapon false and moves to
    // another state without taking anything.
    nearbyItemSpawner = nullptr;
    grabWeapon = false;
}

void DeathmatchBot::OnDestroy() {
    AvatarBot::OnDestroy();
    traceCommands = {};
    castCommands = {};
    traceResults = {};
    castIndices = {};
}

// The brain.

void DeathmatchBot::OnFrame() {
    AvatarBot::OnFrame();
    UpdateBrain();
}

// The near-term list is looked at after the long-term goals have run, so a goal that one of them
// pushes there can think in the same frame. A goal with no evaluator in the map is passed over.
void DeathmatchBot::UpdateBrain() {
    if (!IsOwner() || IsDead() || !IsPlaced()) return;
    if (isInitialized) {
        // Goals push and pop as they run, so walk by index over what is there now.
        for (int i = 0; i < longTerm.Count(); ++i) {
            const auto found = ltEvaluators.find(longTerm[i]);
            if (found != ltEvaluators.end()) found->second->LTEvaluate();
        }
        if (nearTerm.Count() > 0) {
            const auto found = ntEvaluators.find(nearTerm.Current());
            if (found != ntEvaluators.end()) found->second->Think();
        }
    }
    if (target.IsValid()) return;
    const Ref<AvatarBody> body = Body();
    if (!body) return;
    if (!IsAnimPlaying() && enableRemoteIK) SetBotIK(false);
    // The share of the remaining turn that is undone this frame, so the bot eases back to looking
    // straight ahead once it has no target: a speed of 5 and a frame of 0.02 s would undo a tenth.
    const float blend = Time::Delta() * detargetSmoothSpeed;
    if (body->cameraRigProxy) {
        body->cameraRigProxy->SetLocalRotation(Lerp(body->cameraRigProxy->LocalRotation(), kIdentity, blend));
    }
    if (const Ref<Object> model = body->currentModel()) {
        model->SetLocalRotation(Lerp(model->LocalRotation(), kIdentity, blend));
    }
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

// Seeing.

bool DeathmatchBot::IsInvalidEnemy(const AvatarBase* avatar) const {
    if (!avatar || avatar == this || !avatar->IsInitialized()) return true;
    if (avatar->IsBot()) return GameManager::NoTargetBots;
    return GameManager::NoTarget && dynamic_cast<const AvatarPlayer*>(avatar) != nullptr;
}

// Moves the cycle on by one step per call. With the default pause, a batch submitted at 5.00 s and
// read by a call at 5.02 s is followed by a new one at the first call from 5.12 s on. Without a
// pause, reading and submitting fall in the same call.
void DeathmatchBot::CheckEnemyVisibility() {
    if (!Body()) {
        targetIsVisible = false;
        return;
    }
    if (GameMode::RoundOver()) return;
    switch (visTraceState) {
        case VisTraceState::Delaying:
            // Between batches the last verdict stands, so a target that was seen goes on being
            // tracked at its present position.
            if (targetIsVisible) lastSeenTargetPosition = target.GetPosition();
            if (Time::Now() < nextVisTraceTime) return;
            break;
        case VisTraceState::Processing:
            if (!ReadVisTraces()) return;
            if (delayBetweenVisTraceSecs > 0.0f) {
                visTraceState = VisTraceState::Delaying;
                nextVisTraceTime = Time::Now() + delayBetweenVisTraceSecs;
                return;
            }
            break;
        case VisTraceState::FirstRun: break;
    }
    SubmitVisTraces();
}

bool DeathmatchBot::ReadVisTraces() {
    // The batch is cast when it is submitted, so it is complete by the next frame.
    potentialTargets.Clear();
    const Ref<Object> rig = Body() ? Body()->cameraRigProxy : nullptr;
    for (int i = 0; i < static_cast<int>(targetDamageables.size()); ++i) {
        const float e = targetDistances[i];
        // An enemy at the rays' very origin has no direction to cast in, and its distance would be
        // the divisor of share below.
        if (e <= 0.0f) continue;
        const Ref<AvatarBase> avatar = targetDamageables[i].As<AvatarBase>();
        if (!avatar || avatar->IsDead() || !rig) continue;
        if (!GameUtils::IsFacing(*rig, avatar->GetObject(), visRange)) continue;
        RaycastHit late;
        // The held ray is cast along the line stored at submission, so its hit can be compared
        // with e, which was measured then too.
        if (castIndices[i] < 0) Physics::CastBatch(std::span(&traceCommands[i], 1), std::span(&late, 1));
        const RaycastHit& hit = castIndices[i] < 0 ? late : traceResults[castIndices[i]];
        if (!hit.collider || hit.collider->GetObject().GetLayer() == Layer::Walkable) continue;
        const float d = hit.distance;
        const float share = d / e;
        // The hit must lie close to the chest, or something stands between. At 10 m a hit at 9.5 m
        // passes with 0.95, while one at 8 m fails: 0.8 is too little and it is 2 m short. At 3 m
        // a hit at 2.4 m also gives 0.8, but passes for being 0.6 m short.
        if (!(share > resultDistanceValidationPct ||
              (std::abs(e - d) < resultFallbackDistance && share > resultDistanceValidationFallbackPct))) {
            continue;
        }
        potentialTargets.Add(avatar);
    }
    if (!potentialTargets.IsEmpty()) {
        potentialTargets.Sort(
            [this](const Ref<AvatarBase>& a, const Ref<AvatarBase>& b) { return SortPotentialTargets(*a, *b); });
        if (!target.IsValid()) target.CheckClosestTarget(GetObject(), potentialTargets[0]);
    }
    // Worked out after the choice above, so a target picked from this batch counts as visible at
    // once.
    targetIsVisible = target.avatarTarget && potentialTargets.Contains(target.avatarTarget);
    if (targetIsVisible) lastSeenTargetPosition = target.GetPosition();
    return true;
}

void DeathmatchBot::SubmitVisTraces() {
    const Ref<GameMode> gameMode = GameMode::Get();
    const FastList<Ref<AvatarBase>>& candidates = gameMode ? gameMode->ReadyPlayers() : AvatarBase::allAvatars;
    const Ref<Object> rig = Body() ? Body()->cameraRigProxy : nullptr;
    const Vec3 origin = (rig ? rig->Position() : Position()) + visTraceOffset;
    traceCommands.clear();
    castCommands.clear();
    castIndices.clear();
    targetDamageables.clear();
    targetDistances.clear();
    for (const Ref<AvatarBase>& avatar : candidates) {
        if (IsInvalidEnemy(avatar.Get())) continue;
        const Ref<Object> chest = avatar->GetVisTestTransform(false);
        // Without a chest bone, where a chest would be: a ray to the feet would meet the bot's own legs first.
        const Vec3 chestPosition =
            chest ? chest->Position() : avatar->Position() + kUp * (avatar->DefaultAvatarHeight() - kChestBelowEyes);
        const Vec3 v = chestPosition - origin;
        const float length = Length(v);
        Physics::CastCommand& command = traceCommands.emplace_back();
        command.ray = Ray(origin, Normalized(v));
        command.maxDistance = length;
        command.layers = visTraceMask;
        // The limit is lower than the one used in reading: a visRange of 0.4 gives 0.2 here, about
        // 78 degrees to either side instead of 66. An enemy that comes into view by the next frame
        // thus mostly has its ray already.
        const bool held =
            rig && (avatar->IsDead() || !GameUtils::IsFacing(*rig, avatar->GetObject(), visRange - kUncastBeyondView));
        // The index is the batch's size before the ray is added, so this must come before the push
        // below. Three enemies with the second held back give 0, -1 and 1, and a batch of two.
        castIndices.push_back(held ? -1 : static_cast<int>(castCommands.size()));
        if (!held) castCommands.push_back(command);
        targetDamageables.push_back(avatar);
        targetDistances.push_back(length);
    }
    traceResults.assign(castCommands.size(), RaycastHit{});
    visTraceState = VisTraceState::Processing;
    Physics::CastBatch(castCommands, traceResults);
}

int DeathmatchBot::SortPotentialTargets(const AvatarBase& a1, const AvatarBase& a2) const {
    return GameUtils::SortTransforms(Position(), a1.GetObject(), a2.GetObject());
}

// Damage.

void DeathmatchBot::ReactToDamage(const DamageParams& dmg) {
    if (!IsOwner() || IsDead()) return;
    const Ref<AvatarBase> attacker = dmg.cause.As<AvatarBase>();
    if (!attacker || attacker == this) return;
    lastAttacker = attacker;
    lastDamageTime = Time::Now();
    // A bot in cover turns on whoever hit it without weighing the two targets; in other states the
    // attacker has to win CheckHigherPriorityTarget.
    if (botState == BotState::InCover) {
        target.SetTarget(attacker);
        ChangeState(BotState::Attacking);
    } else if (CheckHigherPriorityTarget(attacker)) {
        target.SetTarget(attacker);
    }
}

bool DeathmatchBot::CheckHigherPriorityTarget(Ref<AvatarBase> attacker) {
    if (!attacker || target == attacker) return false;
    if (!target.IsValid()) return true;
    const float a = target.DistanceTo(GetObject());
    const float b = GameUtils::DistanceFrom(GetObject(), attacker->GetObject());
    // The draw picks one of two rules. With the target 10 m away, an attacker at 6.5 m wins under
    // this one, but under the next it must be nearer than 6 m or have less than half the target's
    // health.
    if (Random::Value() < 0.4f) return b < 0.7f * a;
    return b < 0.6f * a || attacker->health < 0.5f * target.GetHealth();
}

Vec3 DeathmatchBot::GetTargetAimingOffset() {
    // On a draw below 0.25 the error shrinks to a random part of itself, so some shots land nearer
    // the mark: an offset of 0.4 m with a second draw of 0.5 becomes 0.2 m.
    return Random::Value() < 0.25f ? Lerp(kZero, aimingOffset, Random::Value()) : aimingOffset;
}

// Pistols.

void DeathmatchBot::UnholsterWeapons() {
    if (currentPickupWeapon) return;
    const auto draw = [this](Ref<Weapon>& pistol, AttachPointType holster, AttachPointType anchor) {
        if (pistol) return HandPose::Undefined;
        if (const Ref<Weapon> weapon = GetWeapon(holster)) {
            weapon->AttachTo(this, FindAttachPoint(anchor));
            pistol = weapon;
            return weapon->handPose;
        }
        // With the holster empty, a weapon already in the hand is taken as the pistol.
        pistol = GetWeapon(anchor);
        return pistol ? pistol->handPose : HandPose::Undefined;
    };
    const HandPose left = draw(leftPistol, AttachPointType::ThirdPersonLeftHolster, AttachPointType::LeftHandAnchor);
    const HandPose right =
        draw(rightPistol, AttachPointType::ThirdPersonRightHolster, AttachPointType::RightHandAnchor);
    SetHandPoses(left, right);
}

void DeathmatchBot::HolsterWeapons(HandOption option) {
    HandPose left = HandPose::Undefined;
    HandPose right = HandPose::Undefined;
    if (option != HandOption::Right) {
        HolsterWeapon(GetWeapon(AttachPointType::LeftHandAnchor), AttachPointType::ThirdPersonLeftHolster, true);
        // The reference has to go too, or UnholsterWeapons would take the pistol as drawn and
        // leave it in the holster.
        leftPistol = nullptr;
        left = HandPose::Open;
    }
    if (option != HandOption::Left) {
        HolsterWeapon(GetWeapon(AttachPointType::RightHandAnchor), AttachPointType::ThirdPersonRightHolster, true);
        rightPistol = nullptr;
        right = HandPose::Open;
    }
    SetHandPoses(left, right);
}

void DeathmatchBot::ReloadWeapons(HandOption option) {
    if (option != HandOption::Right) {
        // Goes by what is attached to the hand and not by leftPistol, so another gun held there is
        // reloaded as well.
        if (const Ref<Weapon> weapon = GetWeapon(AttachPointType::LeftHandAnchor)) weapon->AutoReload(true);
    }
    if (option != HandOption::Left) {
        if (const Ref<Weapon> weapon = GetWeapon(AttachPointType::RightHandAnchor)) weapon->AutoReload(true);
    }
}

// States.

void DeathmatchBot::UpdateGrabWeapon() {
    const auto carryOn = [this] { ChangeState(TargetIsEngaged() ? BotState::Combat : BotState::Roam); };
    if (!grabWeapon) {
        carryOn();
        return;
    }
    // The bot stays in this state until the grab is due, and then takes the item and goes back to
    // fighting or roaming.
    if (Time::Now() < grabWeaponTime) return;
    GrabItem(nearbyItemSpawner);
    carryOn();
    grabWeapon = false;
}

void DeathmatchBot::UpdateCombat() {
    if (!navAgent) {
        ChangeState(BotState::Idle);
        return;
    }
    if (!roamingTarget.IsValid() || roamingTarget.DistanceTo(GetObject()) < 3.0f) {
        if (FindNextRoamingTarget()) SetPathDestination(roamingTarget.GetPosition(), false);
    }
    // Tested again because the search above may have found nothing, in which case the bot stops
    // and goes idle.
    if (roamingTarget.IsValid()) {
        navAgent->speed = maxSpeed;
    } else {
        ChangeState(BotState::Idle);
        StopWalking();
    }
}

}  // namespace qh
