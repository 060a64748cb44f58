/*
 * Carries a bot avatar from its network creation data through spawning, fighting, death and
 * respawn. ChangeState, which works only on the owner, logs each change and lets EnterState choose
 * the pose and recording; GotoNextState then decides by chance and circumstance what follows. A
 * frame first waits for the body to be placed, then eases the camera rig on any client, and on the
 * owner alone runs targets, states and playback. Hits enter the same state machine through
 * ReactToDamage. ResetBot itself goes to Idle and clears the targets, so a wanted state or target
 * must be set after it.
 */
#include "game/ai/bots/avatar_bot.h"

#include "engine/base/text/text.h"
#include "engine/navigation/nav_agent.h"
#include "engine/net/network.h"
#include "game/ai/monsters/monster_base.h"
#include "game/app/game_manager.h"
#include "game/avatar/recording/avatar_animations.h"
#include "game/body/avatar_body.h"
#include "game/body/builders/avatar_builder.h"
#include "game/body/builders/character_builder.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/core/game_utils.h"
#include "game/core/pools/scene_pool.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/net_manager.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

// Seconds that a bot stays put in cover before it may come out to shoot.
constexpr float kMinCoverSecs = 1.5f;
// A hit this recent from the target means the target is shooting at the bot.
constexpr float kAttackedSecs = 2.0f;
// As long as a spawn point is held after its avatar arrives.
constexpr float kSpawnRequestRetrySecs = AvatarBase::spawnPointReleaseSecs;

}  // namespace

const std::array<std::string_view, 25> AvatarBot::botNames{
    "Abe",  "Amos", "Bart",  "Cass", "Clem",  "Dutch", "Eli", "Ezra",  "Flint", "Gus",    "Hank", "Jeb",  "Jesse",
    "Levi", "Luke", "Mabel", "Nell", "Ottis", "Pearl", "Rye", "Silas", "Tess",  "Virgil", "Wade", "Zeke",
};

void AvatarBot::Describe(Type<AvatarBot>& type) {
    QH_FIELDS(type.Base<AvatarBase>(), mode, pctChanceToKeepAttacking, pctChanceToStayInCover, pctChanceToGrabWeapon,
              delayBeforeNextGrabWeaponSecs, defaultSmoothingFactor, smoothingRampSecs, aimingOffset, standingHeight,
              crouchingHeight, lateralDistance, coverBlendSpeed, moveCoverCooldown, usesLocomotion, walkSpeed, maxSpeed,
              speedModifier, followRange, aimAdjustModifier, useTargetOverride, targetOverride, canChangeCover,
              showStateChanges, isRecorderBot, followOffset, sideOffset, stepSound, defaultStepDistance, leftFootOffset,
              rightFootOffset, frameInterpolationSpeed, blendAttackTime, targetRandomAimingAmount, targetRandomSpeed,
              aimSmoothSpeed, detargetSmoothSpeed, improveAimingSpeed, minAimingImprovementDistSquared,
              animFrameTimeScale);
    type.Remote("SyncWeaponLists", &AvatarBot::SyncWeaponLists, Sender::Owner);
}

AvatarBot::AvatarBot() {
    // One more than the limit, because ChangeState appends the new entry before it drops the
    // oldest, so the list briefly holds 33.
    stateHistory.reserve(kStateHistoryLength + 1);
    for (std::string& text : recordingHistory) text.reserve(96);
}
AvatarBot::~AvatarBot() = default;

bool AvatarBot::IsAnimPlaying() const {
    return currentRecording != nullptr;
}

// Creation and start.

void AvatarBot::OnCreate() {
    AvatarBase::OnCreate();
    InitLocomotion();
    InitNetworking(IsOwner(), nullptr);
}

void AvatarBot::OnStart() {
    AvatarBase::OnStart();
    if (const Ref<AvatarAnimations> animations = GetComponentInChildren<AvatarAnimations>(Inactive::Include)) {
        cachedAnims = animations->GetAvatarAnimations();
    }
    targetCoverPosition = Vec3(0.0f, standingHeight, 0.0f);
    // A bot without a network view gets an empty list, and binding it to a const reference keeps
    // that temporary alive until the method ends.
    const std::vector<Value>& data = netView ? netView->CreationData() : std::vector<Value>{};
    if (avatarBuilder) {
        // Only a name: a variation's builder is the character builder's.
        if (!data.empty()) {
            if (const auto name = FromValue<std::string>(data[0])) GetObject().SetName(*name);
        }
        avatarBuilder->SetupBot(*this);
    }
    // Here the first value is the variation and the second an optional name, unlike above, where
    // the first is the name. If the variation cannot be read or is not a member of the enum, the
    // character setup, the name and SetupBot are all skipped.
    if (characterBuilder && !data.empty()) {
        // Creation data comes from the master client: a variation it names must be one there is.
        if (const auto variation = FromValue<CharacterVariation>(data[0]); variation && IsEnumMember(*variation)) {
            characterVariation = *variation;  // what the boards show of it, as of a player
            characterBuilder->SetupCharacter(*this, *variation);
            if (data.size() > 1) {
                if (const auto name = FromValue<std::string>(data[1])) GetObject().SetName(*name);
            }
            characterBuilder->SetupBot(*this);
        }
    }
    SetDefaultDifficultySettings();
    // Comes last, so that it picks up a name which the creation data has just given the object.
    cachedPlayerName = Name();
}

void AvatarBot::OnEnable() {
    AvatarBase::OnEnable();
    // A bot enabled while the scene pool is initializing stays out of the list, so Find does not
    // see it.
    if (!ScenePool::isInitializing) allBots.AddUnique(this);
}

void AvatarBot::OnDisable() {
    AvatarBase::OnDisable();
    allBots.RemoveFast(this);
    if (currentPickupWeapon) {
        currentPickupWeapon->DestroyItem();
        currentPickupWeapon = nullptr;
    }
    // RequestInitialSpawn does nothing while a spawn point is set, so clearing it lets the bot ask
    // for a place again.
    spawnPoint = nullptr;
}

void AvatarBot::OnDestroy() {
    AvatarBase::OnDestroy();
}

void AvatarBot::RemoveFromStaticLists() {
    AvatarBase::RemoveFromStaticLists();
    allBots.RemoveFast(this);
}

const std::string& AvatarBot::PlayerName() const {
    // Filled on first use and then kept: SetBotID renames the object but does not touch a name
    // that is already cached.
    if (cachedPlayerName.empty()) cachedPlayerName = Name();
    return cachedPlayerName;
}

void AvatarBot::SetBotID(std::string id) {
    botID = std::move(id);
    GetObject().SetName(botID);
}

Ref<Object> AvatarBot::GetAimingTransform() const {
    // Compares the enum's numbers: None and the three crouched poses lie below Standing (8) and
    // give the head, while the three standing poses (8, 16 and 32) give the chest.
    return coverState < CoverState::Standing ? cachedHeadTransform : cachedChestTransform;
}

void AvatarBot::InitNetworking(bool /*isLocal*/, Ref<TrackedRig> /*cameraRig*/) {
    networkRootPosition = kZero;
    networkRootRotation = kIdentity;
    networkCameraRigLocalRotation = kIdentity;
    firstSync = true;
}

// Spawning.

void AvatarBot::RequestInitialSpawn(bool bCustomSpawnLocation) {
    if (spawnPoint) return;
    if (NetManager::IsValid() && IsOwner()) {
        SpawnManager::RequestSpawnPosition(ViewID(), team, GameMode::CurrentSpawnGroup(), "", bCustomSpawnLocation);
        // From here on OnFrame holds the bot back until its body is placed, and asks again
        // whenever nextSpawnRequestTime has passed.
        awaitingPlace = true;
        nextSpawnRequestTime = Time::Now() + kSpawnRequestRetrySecs;
    }
    // A recorder's puppet gets IK but no state. Any other bot goes idle here only when there is no
    // game mode, and only from Undefined, so that a repeated call does not reset a bot already in
    // some state.
    if (isRecorderBot) {
        SetBotIK(true);
    } else if (!GameMode::IsValid() && botState == BotState::Undefined) {
        ResetBot();
        ChangeState(BotState::Idle, true);
    }
}

void AvatarBot::SendSpawnPosition(int spawnIdx, Vec3 position, Quat rotation) {
    AvatarBase::SendSpawnPosition(spawnIdx, position, rotation);
    if (navAgent) navAgent->Warp(position);
}

float AvatarBot::GetRespawnTime() const {
    const float respawnSecs = GameManager::Instance() ? GameManager::Instance()->respawnTimeSecs : 0.0f;
    // Bots wait half the configured time. With 5 s configured and the clock at 100 s the result is
    // 102.5 s; without a game manager it is the present time.
    return Time::Now() + respawnSecs / 2.0f;
}

void AvatarBot::OnRespawn(bool invulnerable, bool /*forced*/) {
    AvatarBase::OnRespawn(invulnerable, false);
    // ResetBot below leaves the bot idle, and this call picks its real first state 0.7 to 1.0 s
    // later. The random delay spreads out bots that respawn together.
    CallAfter(Random::Range(0.7f, 1.0f), &AvatarBot::DelayedBecameActive);
    // The smoothed aim starts at the old target instead of sweeping over from wherever it was.
    // This has to come before ResetBot, which clears the target.
    if (targetOverride) {
        smoothAimPos = targetOverride->Position();
    } else if (const Ref<Object> aimAt = target.GetAimingTransform()) {
        smoothAimPos = aimAt->Position();
    }
    ResetBot();
    CheckSectorGrid();
}

void AvatarBot::OnBecomeActive() {
    if (!IsOwner()) return;
    // The order of these tests is the priority: a bot with no spawn point, or hidden at it,
    // watches even if it has someone to follow, and following comes before both idling and
    // attacking.
    if (!spawnPoint || spawnPoint->IsAvatarHidden()) {
        ResetBot();
        ChangeState(BotState::Spectator, true);
    } else if (followTarget.IsValid()) {
        ChangeState(BotState::FollowMode, true);
    } else if (!GameMode::IsValid()) {
        ChangeState(BotState::Idle, true);
    } else {
        // Clears a cooldown left from before, which ReactToDamage checks before it sends an
        // attacking bot to cover.
        nextCoverChangeTime = 0.0f;
        ChangeState(BotState::Attacking, true);
    }
}

void AvatarBot::ResetBot() {
    isDead = false;
    health = defaultHealth;
    realHealth = defaultHealth;
    lastKilledBy.clear();
    lastKilledByAvatar = nullptr;
    target.Reset();
    followTarget.Reset();
    roamingTarget.Reset();
    gatherPoint = nullptr;
    // Must come before the cover change below: entering Idle sets the cover to None, which would
    // undo a crouched start. It is not forced, so a bot that is already idle does not enter the
    // state again.
    ChangeState(BotState::Idle);
    const Ref<GameMode> gameMode = GameMode::Get();
    ChangeCoverState(gameMode && gameMode->BotsRespawnCrouched() ? CoverState::Crouched : CoverState::None, true);
    // Back to the values of a newly made bot. The list belongs to AISectorGrid, so only the
    // pointer is dropped and the list is left alone.
    currentSectorItems = nullptr;
    currentSector = SectorCoords(-999, -999, -999);
    if (navAgent) {
        navAgent->speed = 0.0f;
        navAgent->angularSpeed = 600.0f;
        navAgent->SetEnabled(false);
    }
    nearbyItemSpawner = nullptr;
    currentPickupWeapon = nullptr;
    SetProjectileSpeed(nullptr);
    currentWeaponRating = ItemRating::Default;
    grabWeapon = false;
    currentWeaponAttackType = AnimType::Attack;
    currentWeaponReloadType = AnimType::Reload;
    isReloadPlaying = false;
    isAttackPlaying = false;
    networkRootPosition = kZero;
    networkRootRotation = kIdentity;
    networkCameraRigLocalRotation = kIdentity;
    firstSync = true;
}

void AvatarBot::OnDead(Vec3 hitVector, int killerViewID, WeaponType weaponType) {
    AvatarBase::OnDead(hitVector, killerViewID, weaponType);
    // GotoNextState has no way out of Dead; OnRespawn leaves it through ResetBot.
    ChangeState(BotState::Dead);
    if (navAgent) navAgent->ResetPath();
    potentialTargets.Clear();
    target.Reset();
}

void AvatarBot::OnPreDespawn() {
    AvatarBase::OnPreDespawn();
    target.Reset();
}

void AvatarBot::Despawn() {
    OnPreDespawn();
    // The local clean-up above runs wherever this is called, but only the master client removes
    // the object from the network.
    if (Network::IsMasterClient()) Network::Destroy(GetObject());
}

void AvatarBot::OnEndRound(bool respawnPlayers, float delaySecs) {
    AvatarBase::OnEndRound(respawnPlayers, delaySecs);
}

void AvatarBot::OnMasterClientSwitched(NetPlayer& newMaster) {
    AvatarBase::OnMasterClientSwitched(newMaster);
    if (GameMode::RoundStarted()) ResetInvulnerability();
}

void AvatarBot::HandleMasterClientChanged(Ref<NetPlayer> /*newMasterClient*/, bool requestedRespawn) {
    if (!Network::IsMasterClient()) return;
    SyncWeaponLists();
    // ChangeState ignores clients that do not own the bot, so on a client that has only played it
    // back the state is still Undefined. Such a bot is set up afresh and sent to attack; one that
    // already has a state keeps it, and with a respawn requested nothing is started here.
    if (!requestedRespawn && botState == BotState::Undefined) {
        ResetBot();
        ChangeState(BotState::Attacking, true);
    }
    if (Body() && Body()->locomotion) Body()->locomotion->SetEnabled(true);
}

// Modes.

void AvatarBot::SetHordeCoopMode() {
    mode = Mode::Guard;
    // Forced, because a bot that is already idle would otherwise not go through EnterState again.
    ChangeState(BotState::Idle, true);
}

void AvatarBot::SetNPCMode() {
    mode = Mode::NPC;
    // The mode becomes NPC but the state is plain Idle. BotState::NPCMode is a state of its own,
    // which EnterState handles in the same way.
    ChangeState(BotState::Idle, true);
}

void AvatarBot::SetFollowMode(Ref<AvatarBase> followAvatar) {
    // ResetBot clears this target, so following ends with a respawn unless it is set again before
    // OnBecomeActive runs.
    followTarget.SetTarget(followAvatar);
    ChangeState(BotState::FollowMode, true);
}

void AvatarBot::SetRoamingMode() {
    roamingTarget.Reset();
    ChangeState(BotState::Roam, true);
}

// States.

void AvatarBot::ChangeState(BotState nextState, bool forced) {
    if (!IsOwner()) return;
    if (nextState == botState && !forced) return;
    const BotState previous = botState;
    // Set before EnterState, which switches on botState and gets only the previous state as an
    // argument.
    botState = nextState;
    stateHistory.push_back({previous, nextState, Time::FrameCount(), Time::Now(), 0});
    if (stateHistory.size() > kStateHistoryLength) stateHistory.erase(stateHistory.begin());
    EnterState(previous);
}

void AvatarBot::PlayRecording(const std::shared_ptr<const AvatarRecording>& recording) {
    StartAnim(recording);
}

void AvatarBot::StayStill() {
    currentRecording = nullptr;
    SetBotIK(false);
}

void AvatarBot::MissingRecording() {
    currentRecording = nullptr;
    Log::Error("[AvatarBot] missing recording for state {} {}", EnumName(botState), EnumName(coverState));
    SetBotIK(true);
}

void AvatarBot::SetBotIK(bool enabled) {
    // The flag is stored even while there is no body to pass it to.
    enableRemoteIK = enabled;
    if (Body()) Body()->SetUserIKEnabled(enabled);
}

void AvatarBot::EnterState(BotState previous) {
    // Copied before any case changes the cover, so that Reload and GrabWeapon play in the pose the
    // bot already had.
    const CoverState current = coverState;
    const auto playOrMiss = [this](const std::shared_ptr<const AvatarRecording>& recording) {
        if (recording) {
            PlayRecording(recording);
        } else {
            MissingRecording();
        }
    };
    switch (botState) {
        case BotState::Spectator:
        case BotState::Idle:
        case BotState::NPCMode:
            AutoHolsterWeapons();
            ChangeCoverState(CoverState::None, false);
            StayStill();
            break;
        case BotState::FollowMode:
        case BotState::Combat:
            CheckNavAgent();
            ChangeCoverState(CoverState::None, false);
            StayStill();
            break;
        case BotState::Roam:
            CheckNavAgent();
            roamingTarget.Reset();
            ChangeCoverState(CoverState::None, false);
            StayStill();
            break;
        case BotState::InCover: {
            // The pose is settled first because the recording must fit it. The argument is true
            // when cover follows cover, as when GotoNextState forces InCover again, and false when
            // the bot arrives from a reload or an attack.
            const CoverState pose = GetValidCoverState(previous == BotState::InCover);
            std::shared_ptr<const AvatarRecording> recording = GetCoverRecording(pose);
            ChangeCoverState(pose, false);
            playOrMiss(recording);
            break;
        }
        case BotState::Reload: {
            std::shared_ptr<const AvatarRecording> recording =
                GetDefaultRecording(currentWeaponReloadType, current, lastReloadIdx);
            ChangeCoverState(current, false);
            playOrMiss(recording);
            break;
        }
        case BotState::GrabWeapon: {
            ChangeCoverState(current, false);
            // Without a spawner there is nothing to reach for, so the bot just stands in this
            // state.
            if (!nearbyItemSpawner) {
                StayStill();
                break;
            }
            std::shared_ptr<const AvatarRecording> recording = GetGrabWeaponRecording();
            if (recording) {
                grabWeapon = true;
                // The grab falls at 80 % of the recording: for one that lasts 2 s, 1.6 s from now.
                grabWeaponTime = Time::Now() + 0.8f * recording->GetLength();
            }
            playOrMiss(recording);
            break;
        }
        case BotState::Attacking: {
            // The move may end in another pose than the bot had, so both the recording and the
            // cover change use the pose it returns.
            const CoverState pose = MoveToAttackPosition();
            std::shared_ptr<const AvatarRecording> recording =
                GetDefaultRecording(currentWeaponAttackType, pose, lastAttackIdx);
            ChangeCoverState(pose, false);
            playOrMiss(recording);
            break;
        }
        case BotState::Dead:
        case BotState::Respawn:
            ChangeCoverState(CoverState::None, false);
            StayStill();
            break;
        default:
            // Each state but Undefined has a case above, so only that one gets here.
            ChangeCoverState(current, false);
            MissingRecording();
            break;
    }
}

void AvatarBot::GotoNextState() {
    // With the default of 0.15 a bot that has a valid target stays in cover about 15 times in 100
    // and attacks otherwise; without a target it takes cover. InCover is forced because the bot
    // may already be in it. Attacking needs no force, as this is not used from that state.
    const auto coverOrAttack = [this] {
        if (Random::Value() <= pctChanceToStayInCover || !target.IsValid()) {
            ChangeState(BotState::InCover, true);
        } else {
            ChangeState(BotState::Attacking);
        }
    };
    switch (botState) {
        case BotState::Attacking:
            // Reloading comes before chance. After that another attack needs luck (0.5 by
            // default), a valid target and a round that is not over; failing any of these, the bot
            // takes cover.
            if (WeaponsNeedReload(false)) {
                ChangeState(BotState::Reload);
            } else if (Random::Value() <= pctChanceToKeepAttacking && target.IsValid() && !GameMode::RoundOver()) {
                ChangeState(BotState::Attacking, true);
            } else {
                ChangeState(BotState::InCover);
            }
            break;
        case BotState::InCover:
            // In the pickup test the search for weapons stands last, so it runs only when the
            // delay has passed and the roll has succeeded. The delay counts from the start of a
            // grab, and a search that finds nothing does not restart it.
            if (WeaponsNeedReload(false)) {
                ChangeState(BotState::Reload);
            } else if (Time::Now() >= nextWeaponPickupTime && Random::Value() <= pctChanceToGrabWeapon &&
                       CheckForPickupWeapons()) {
                ChangeState(BotState::GrabWeapon);
                nextWeaponPickupTime = Time::Now() + delayBeforeNextGrabWeaponSecs;
            } else {
                coverOrAttack();
            }
            break;
        case BotState::Reload: coverOrAttack(); break;
        default: break;
    }
}

// The frame.

void AvatarBot::OnFrame() {
    // The base's frame ends with the walking update, once.
    AvatarBase::OnFrame();
    if (awaitingPlace) {
        const Ref<AvatarBody> body = Body();
        // A bot with no body has nothing to be placed, so it stops waiting too.
        if (!body || body->IsPlaced()) {
            awaitingPlace = false;
        } else {
            // The master found no free point for it, and answers that with nothing: the points that others took
            // free up again a few seconds after they arrive.
            if (IsOwner() && NetManager::IsValid() && Time::Now() >= nextSpawnRequestTime) {
                nextSpawnRequestTime = Time::Now() + kSpawnRequestRetrySecs;
                SpawnManager::RequestSpawnPosition(ViewID(), team, GameMode::CurrentSpawnGroup(), "", false);
            }
            return;
        }
    }
    if (isInitialized && !IsDead()) UpdateBotFrame();
}

void AvatarBot::UpdateBotFrame() {
    const Ref<AvatarBody> body = Body();
    if (body && body->cameraRigProxy) {
        const Ref<Object> rig = body->cameraRigProxy;
        // Moves a share of the remaining way each frame, so it slows as it gets near. At 60 frames
        // a second and the default speed of 0.5 that is about 0.8 % a frame, or some 40 % of the
        // gap in a second. It stands before the owner check so that other clients see the pose
        // change as well.
        rig->SetLocalPosition(Lerp(rig->LocalPosition(), CoverRigPosition(), Time::Delta() * coverBlendSpeed));
    }
    if (!IsOwner()) return;
    CheckEnemyVisibility();
    CheckSectorGrid();
    UpdateGathering();

    switch (botState) {
        case BotState::Combat: UpdateCombat(); break;
        case BotState::Roam: UpdateRoaming(); break;
        case BotState::FollowMode: UpdateFollowing(); break;
        default: break;
    }
    // The same conditions keep GotoNextState from choosing another attack, so this leads to a
    // reload or to cover. Returning leaves the new recording's playback to the next frame.
    if (botState == BotState::Attacking && (!target.IsValid() || GameMode::RoundOver())) {
        GotoNextState();
        return;
    }
    // The coin is tossed every frame, so once 1.5 s have passed the bot reconsiders after two
    // frames on average. GotoNextState may still decide to stay in cover.
    if (botState == BotState::InCover && target.IsValid() && Time::Now() - recordingStartTime > kMinCoverSecs &&
        Random::Value() >= 0.5f) {
        GotoNextState();
    }
    // Tested after the transitions above, so a grab that has just begun is already handled in this
    // frame.
    if (botState == BotState::GrabWeapon) UpdateGrabWeapon();
    if (navAgent && navAgent->HasPath()) {
        // Maps walking speed to 0 and top speed to 1: with the defaults of 1.13 and 5.5, a speed
        // of 3.315 gives 0.5. Without a path the last weight stays in force.
        cachedRunningWeight = InverseLerp(walkSpeed, maxSpeed, navAgent->speed);
        if (body && body->locomotion) body->locomotion->SetRunningWeight(cachedRunningWeight);
    }
    UpdatePlayback();
    // The test for a null avatar target matters: a bot that has neither a target nor an attacker
    // would otherwise compare null with null and count as under attack.
    targetIsAttacking =
        Time::Now() - lastDamageTime < kAttackedSecs && target.avatarTarget && target.avatarTarget == lastAttacker;
}

void AvatarBot::CheckEnemyVisibility() {
    if (!Body()) return;
    // No line of sight is tested: a valid target counts as visible wherever it is. Once it is
    // lost, the last position is kept.
    targetIsVisible = target.IsValid();
    if (targetIsVisible) lastSeenTargetPosition = target.GetPosition();
}

// Damage.

bool AvatarBot::OnDamaged(DamageParams& dmg) {
    // The base goes first because the hit may kill the bot, and a dead one must not react.
    const bool taken = AvatarBase::OnDamaged(dmg);
    if (IsOwner() && !IsDead()) ReactToDamage(dmg);
    return taken;
}

void AvatarBot::ReactToDamage(const DamageParams& dmg) {
    const Ref<Damageable> cause = dmg.cause;
    // Damage that the bot caused itself neither names an attacker nor moves it.
    if (cause == this) return;
    if (const Ref<AvatarBase> attacker = cause.As<AvatarBase>()) {
        lastAttacker = attacker;
        lastDamageTime = Time::Now();
        const bool enemy = attacker->CurrentTeam() != team;
        // A hit from a teammate is remembered above but does not draw the bot out of cover or
        // change its target.
        if (botState == BotState::InCover) {
            if (enemy) {
                target.SetTarget(attacker);
                ChangeState(BotState::Attacking);
            }
        } else if (botState == BotState::Attacking) {
            if (!enemy) return;
            // The two rolls are separate. Once the cooldown is over, an enemy hit sends the bot to
            // cover 40 times in 100, makes it only switch target in 24 (0.6 x 0.4), and changes
            // nothing in 36. During the cooldown it switches target in 40 and never takes cover
            // here.
            if (Random::Value() < 0.4f && Time::Now() > nextCoverChangeTime) {
                ChangeState(BotState::InCover);
                target.SetTarget(attacker);
            } else if (Random::Value() < 0.4f) {
                target.SetTarget(attacker);
            }
        } else {
            MoveToDifferentCover();
        }
    } else if (const Ref<MonsterBase> monster = cause.As<MonsterBase>()) {
        lastMonsterAttacker = monster;
        lastDamageTime = Time::Now();
        // A monster draws the bot out of cover as an enemy avatar does, but during an attack it
        // replaces only a stale target.
        if (botState == BotState::InCover) {
            target.SetTarget(monster);
            ChangeState(BotState::Attacking);
        } else if (botState == BotState::Attacking && target.IsStale()) {
            target.SetTarget(monster);
        }
    } else {
        MoveToDifferentCover();
    }
}

// The rest.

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

bool AvatarBot::HealthIsLow() const {
    return healthPercent() <= 0.3f;
}

Ref<AvatarBot> AvatarBot::Find(std::string_view id) {
    for (const Ref<AvatarBot>& bot : allBots) {
        if (bot && EqualsIgnoreCase(bot->BotID(), id)) return bot;
    }
    return nullptr;
}

std::string AvatarBot::GetRandomName() {
    if (availableNames.empty()) ResetNamePool();
    // The upper bound has to be exclusive, since the result is used directly as an index.
    const int index = Random::Range(0, static_cast<int>(availableNames.size()));
    std::string name = std::move(availableNames[index]);
    // The last name fills the gap and the end is popped, which avoids shifting the rest; the order
    // of the pool does not matter. The pool is shared by all bots and holds 25 names, so after a
    // reset the 26th call refills it.
    availableNames[index] = std::move(availableNames.back());
    availableNames.pop_back();
    return name;
}

void AvatarBot::ResetNamePool() {
    // Puts all the names back, including those that bots still carry, so a name in use can be
    // drawn again.
    availableNames.assign(botNames.begin(), botNames.end());
}

}  // namespace qh
