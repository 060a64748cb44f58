#include "game/ai/bots/avatar_bot.h"

#include "engine/base/text.h"
#include "engine/navigation/nav_agent.h"
#include "game/core/game_utils.h"
#include "game/weapons/weapon.h"

namespace qh {

const std::array<std::string_view, 25> AvatarBot::botNames{
    "Abe",  "Amos", "Bart",  "Cass", "Clem",  "Dutch", "Eli", "Ezra",  "Flint", "Gus",    "Hank", "Jeb",  "Jesse",
    "Levi", "Luke", "Mabel", "Nell", "Ottis", "Pearl", "Rye", "Silas", "Tess",  "Virgil", "Wade", "Zeke",
};

void AvatarBot::Describe(Type<AvatarBot>& type) {
    type.Base<AvatarBase>()
        .Field("mode", &AvatarBot::mode)
        .Field("pctChanceToKeepAttacking", &AvatarBot::pctChanceToKeepAttacking)
        .Field("pctChanceToStayInCover", &AvatarBot::pctChanceToStayInCover)
        .Field("pctChanceToGrabWeapon", &AvatarBot::pctChanceToGrabWeapon)
        .Field("delayBeforeNextGrabWeaponSecs", &AvatarBot::delayBeforeNextGrabWeaponSecs)
        .Field("defaultSmoothingFactor", &AvatarBot::defaultSmoothingFactor)
        .Field("smoothingRampSecs", &AvatarBot::smoothingRampSecs)
        .Field("aimingOffset", &AvatarBot::aimingOffset)
        .Field("standingHeight", &AvatarBot::standingHeight)
        .Field("crouchingHeight", &AvatarBot::crouchingHeight)
        .Field("lateralDistance", &AvatarBot::lateralDistance)
        .Field("coverBlendSpeed", &AvatarBot::coverBlendSpeed)
        .Field("moveCoverCooldown", &AvatarBot::moveCoverCooldown)
        .Field("usesLocomotion", &AvatarBot::usesLocomotion)
        .Field("walkSpeed", &AvatarBot::walkSpeed)
        .Field("maxSpeed", &AvatarBot::maxSpeed)
        .Field("speedModifier", &AvatarBot::speedModifier)
        .Field("followRange", &AvatarBot::followRange)
        .Field("aimAdjustModifier", &AvatarBot::aimAdjustModifier)
        .Field("useTargetOverride", &AvatarBot::useTargetOverride)
        .Field("targetOverride", &AvatarBot::targetOverride)
        .Field("canChangeCover", &AvatarBot::canChangeCover)
        .Field("showStateChanges", &AvatarBot::showStateChanges)
        .Field("isRecorderBot", &AvatarBot::isRecorderBot)
        .Field("followOffset", &AvatarBot::followOffset)
        .Field("sideOffset", &AvatarBot::sideOffset)
        .Field("stepSound", &AvatarBot::stepSound)
        .Field("defaultStepDistance", &AvatarBot::defaultStepDistance)
        .Field("leftFootOffset", &AvatarBot::leftFootOffset)
        .Field("rightFootOffset", &AvatarBot::rightFootOffset)
        .Field("frameInterpolationSpeed", &AvatarBot::frameInterpolationSpeed)
        .Field("blendAttackTime", &AvatarBot::blendAttackTime)
        .Field("targetRandomAimingAmount", &AvatarBot::targetRandomAimingAmount)
        .Field("targetRandomSpeed", &AvatarBot::targetRandomSpeed)
        .Field("aimSmoothSpeed", &AvatarBot::aimSmoothSpeed)
        .Field("detargetSmoothSpeed", &AvatarBot::detargetSmoothSpeed)
        .Field("improveAimingSpeed", &AvatarBot::improveAimingSpeed)
        .Field("minAimingImprovementDistSquared", &AvatarBot::minAimingImprovementDistSquared)
        .Field("animFrameTimeScale", &AvatarBot::animFrameTimeScale)
        .Remote("SyncWeaponLists", &AvatarBot::SyncWeaponLists, Sender::Owner);
}

AvatarBot::AvatarBot() = default;
AvatarBot::~AvatarBot() = default;

bool AvatarBot::IsAnimPlaying() const {
    return currentRecording != nullptr;
}

void AvatarBot::ResetBot() {
    Unbuilt();
}

void AvatarBot::HandleMasterClientChanged(Ref<NetPlayer> /*newMasterClient*/, bool /*requestedRespawn*/) {
    Unbuilt();
}

void AvatarBot::SetHordeCoopMode() {
    mode = Mode::Guard;
    ChangeState(BotState::Idle, true);
}

void AvatarBot::SetNPCMode() {
    mode = Mode::NPC;
    ChangeState(BotState::Idle, true);
}

void AvatarBot::SetFollowMode(Ref<AvatarBase> followAvatar) {
    followTarget.SetTarget(followAvatar);
    ChangeState(BotState::FollowMode, true);
}

void AvatarBot::SetRoamingMode() {
    roamingTarget.Reset();
    ChangeState(BotState::Roam, true);
}

void AvatarBot::OnBecomeActive() {
    Unbuilt();
}

void AvatarBot::ChangeState(BotState /*nextState*/, bool /*forced*/) {
    Unbuilt();
}

void AvatarBot::GotoNextState() {
    Unbuilt();
}

void AvatarBot::CheckEnemyVisibility() {
    Unbuilt();
}

void AvatarBot::Despawn() {
    Unbuilt();
}

float AvatarBot::DistanceSquaredFrom(const Object& other) const {
    return GameUtils::DistanceSquaredFrom(GetObject(), other);
}

float AvatarBot::DistanceSquaredFrom(const AvatarBase& other) const {
    return GameUtils::DistanceSquaredFrom(GetObject(), other.GetObject());
}

bool AvatarBot::IsStanding() const {
    return coverState == CoverState::Standing || coverState == CoverState::StandingLeft ||
           coverState == CoverState::StandingRight;
}

std::string AvatarBot::CurrentRecordingInfo() const {
    Unbuilt();
    return "n/a";
}

bool AvatarBot::HealthIsLow() const {
    return healthPercent() <= 0.3f;
}

void AvatarBot::SetBotID(std::string id) {
    botID = std::move(id);
    GetObject().SetName(botID);
}

Ref<AvatarBot> AvatarBot::Find(std::string_view id) {
    for (const Ref<AvatarBot>& bot : allBots) {
        if (bot && EqualsIgnoreCase(bot->BotID(), id)) return bot;
    }
    return nullptr;
}

std::string AvatarBot::GetRandomName() {
    if (availableNames.empty()) ResetNamePool();
    const int index = Random::Range(0, static_cast<int>(availableNames.size()));
    std::string name = std::move(availableNames[index]);
    availableNames[index] = std::move(availableNames.back());
    availableNames.pop_back();
    return name;
}

void AvatarBot::ResetNamePool() {
    availableNames.assign(botNames.begin(), botNames.end());
}

void AvatarBot::OnCreate() {
    AvatarBase::OnCreate();
    Unbuilt();
}

void AvatarBot::OnStart() {
    AvatarBase::OnStart();
    Unbuilt();
}

void AvatarBot::OnEnable() {
    AvatarBase::OnEnable();
    allBots.AddUnique(this);
}

void AvatarBot::OnDisable() {
    AvatarBase::OnDisable();
    allBots.RemoveFast(this);
    Unbuilt();
}

void AvatarBot::OnDestroy() {
    AvatarBase::OnDestroy();
}

bool AvatarBot::OnDamaged(DamageParams& dmg) {
    return AvatarBase::OnDamaged(dmg);
}

void AvatarBot::OnPreDespawn() {
    AvatarBase::OnPreDespawn();
    target.Reset();
}

void AvatarBot::InitNetworking(bool /*isLocal*/, Ref<TrackedRig> /*cameraRig*/) {
    networkRootPosition = kZero;
    networkRootRotation = kIdentity;
    networkCameraRigLocalRotation = kIdentity;
    firstSync = true;
}

}  // namespace qh
