/*
 * Holds the monster's lifetime, its shared queries and its network copy. OnCreate gathers
 * components and hashes once; OnEnable and ResetMonster then run for each use, so a pooled monster
 * starts from the same values, and OnDisable takes it out of the shared lists again. The small
 * queries answer the AI loop from the current state, target and agent. On the network the owner
 * streams pose and animation speed, copies ease towards the pose in OnLateFrame, and modifiers and
 * health go as separate messages.
 */
#include "game/ai/monsters/monster_base.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/base/math/random.h"
#include "engine/base/text/text.h"
#include "engine/navigation/nav_agent.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "game/ai/monsters/aiming_transform.h"
#include "game/avatar/avatar_base.h"
#include "game/core/entity_manager.h"
#include "game/core/name_id.h"

namespace qh {

void MonsterBase::MonsterState::Describe(Type<MonsterState>& type) {
    QH_FIELDS(type, name, state, animStates, animLayer, usesRootMotion, usesPathing, syncTransformToAnimator,
              queryTarget, rotateTowardsTarget, waitForAnimation, canAttack, attackRange, canTakeDamage, checkCover,
              interruptable, coolDownSecs, damageMultiplier, nextState, overrideAnimName, lastStateStartTime);
}

void MonsterBase::HitReaction::Describe(Type<HitReaction>& type) {
    QH_FIELDS(type, name, colliderTag, hitAnim, stumbleAnim, deathAnim);
}

void MonsterBase::Describe(Type<MonsterBase>& type) {
    QH_FIELDS(type.Base<DamageableWithRoomCallbacks>(), usesNavMesh, walkSpeed, maxSpeed, maxAnimatorSpeed, turnRate,
              pathOffset, headShotDamageMultiplier, attackRange, attackDamage, defaultShader, dissolveShader,
              dissolveTimeSecs, monsterStates, headSplatFX, landingFXPrefab, deathDissolveFXPrefab, hitReactions,
              animEffects, painSoundDelaySecs, alertSounds, bodyFallSounds, spawnSounds, deathSounds, dissolveSounds,
              footstepSounds, headSplatSounds, landingSounds, painSounds, voSoundOffset, shouldDissolveOnSpawn);
    // OnEnableAiming has to accept any sender, as the animation event that leads to it fires on
    // every client.
    type.Remote("OnSetState", &MonsterBase::OnSetState, Sender::Owner)
        .Remote("OnTransitionToNextState", &MonsterBase::OnTransitionToNextState, Sender::Owner)
        .Remote("OnInitSpawn", &MonsterBase::OnInitSpawn, Sender::Owner)
        .Remote("OnInitTraversal", &MonsterBase::OnInitTraversal, Sender::Owner)
        .Remote("OnSetModifiers", &MonsterBase::OnSetModifiers, Sender::Owner)
        .Remote("OnEnableAiming", &MonsterBase::OnEnableAiming, Sender::Anyone)
        .Remote("OnSyncState", &MonsterBase::OnSyncState, Sender::Owner)
        .Remote("OnSyncInitialLocation", &MonsterBase::OnSyncInitialLocation, Sender::Owner)
        .Remote("rpc_OnDying", &MonsterBase::rpc_OnDying, Sender::Anyone)
        .Remote("OnNetworkDestroy", &MonsterBase::OnNetworkDestroy, Sender::Owner);
}

MonsterBase::MonsterBase() = default;
MonsterBase::~MonsterBase() = default;

// Authority.

bool MonsterBase::IsMine() const {
    return !netView || netView->IsMine();
}

bool MonsterBase::RunsLocally() const {
    // IsMine tells who decides; this tells whether a message has to travel at all. For an owned
    // view outside a room both are true.
    return !netView || !Network::InRoom() || Network::IsOffline();
}

// Life cycle.

void MonsterBase::OnCreate() {
    DamageableWithRoomCallbacks::OnCreate();
    // The hashes are shared by all monsters, with -1 as the mark for not yet computed.
    if (AnimParam::Speed == -1) {
        AnimParam::Speed = Animator::Hash("Speed");
        AnimParam::Running = Animator::Hash("Running");
        AnimParam::Idle = Animator::Hash("Idle");
        AnimParam::InCover = Animator::Hash("InCover");
    }
    if (HitZone::Head == -1) {
        HitZone::Head = StringHash("Head");
        HitZone::Body = StringHash("Body");
        HitZone::LeftArm = StringHash("LeftArm");
        HitZone::RightArm = StringHash("RightArm");
    }
    entType = EntityType::Monster;
    animator = GetComponentInChildren<Animator>(Inactive::Include);
    navAgent = GetComponent<NavAgent>();
    // Setting the reference to null sends the rest of the class down its agentless paths, such as
    // an area mask of -1.
    if (!usesNavMesh && navAgent) {
        DestroyImmediate(*navAgent);
        navAgent = nullptr;
    }
    const Ref<Object> model = GetObject().Find("Model");
    modelRoot = model;
    modelRenderer = GetComponentInChildren<SkinnedMeshRenderer>(Inactive::Include);
    if (modelRenderer) {
        // All skinned meshes share one material, so a shader set through it in ResetMonster or
        // OnDisable reaches each of them.
        material = modelRenderer->OwnMaterial();
        for (const Ref<SkinnedMeshRenderer>& renderer :
             GetComponentsInChildren<SkinnedMeshRenderer>(Inactive::Include)) {
            renderer->SetSharedMaterial(material);
        }
    }
    for (const Ref<MeshRenderer>& renderer : GetComponentsInChildren<MeshRenderer>(Inactive::Include)) {
        // Compared in lower case, so Eyes_Glow matches as well as eyes_glow.
        if (ToLower(renderer->Name()).find("_glow") != std::string::npos) glowSurfaces.push_back(renderer);
    }
    if (!dissolveId) dissolveId = PropertyId("_Dissolve");
    // Hashed here so that later look-ups compare integers. HitZone uses the same StringHash, so a
    // zone can be matched against hashCode; effect names use the animator's hash, as
    // OnPlayAnimEffect does.
    for (HitReaction& reaction : hitReactions) reaction.hashCode = StringHash(reaction.colliderTag);
    for (AnimEffect& effect : animEffects) effect.nameHash = Animator::Hash(effect.name);
    colliders = GetComponentsInChildren<Collider>(Inactive::Include);
    attackDamageParams = DamageParams(this, WeaponType::MonsterWeapon, attackDamage, kZero, kZero);
    cachedAimingTransform = AimingTransform::FindLocation(GetObject(), AimingTransform::Location::Chest);
    cachedHeadAimingTransform = AimingTransform::FindLocation(GetObject(), AimingTransform::Location::Head);
    // Without a chest marker opponents aim at the head; both can still be null.
    if (!cachedAimingTransform) cachedAimingTransform = cachedHeadAimingTransform;
}

void MonsterBase::OnEnable() {
    DamageableWithRoomCallbacks::OnEnable();
    receivedData = false;
    // A reused monster must jump to its first streamed pose, not glide there from where it last
    // was.
    firstSync = true;
    desiredPos = Position();
    desiredRot = Rotation();
    ResetMonster();
    if (!ActiveMonsters.Contains(this)) ActiveMonsters.Add(this);
    EntityManager<MonsterBase>::Add(*this);
}

void MonsterBase::ResetMonster() {
    // Health starts from the plain factor 1. SetModifiers has to come after this method, which
    // also puts the modifiers back to their defaults.
    ResetHealth(1.0f);
    StopRoutines();
    CancelCalls(&MonsterBase::OnDissolveFinished);
    CancelCalls(&MonsterBase::OnUnDissolveFinished);
    // A pooled monster comes back without the waits and timed calls of its last life.
    CancelCalls(&MonsterBase::DelayedSpawnInit);
    CancelCalls(&MonsterBase::DelayedDissolve);
    waitForAnimToBeFinished = false;
    waitForAnimName.clear();
    ResetCoolDown();
    bColliding = false;
    traversalAnim = TraversalAnim::Undefined;
    lastTraversalAnim = TraversalAnim::Undefined;
    rotateToTraversalForward = false;

    // Assigned directly, not through SetState, so no state message goes out for the reset; each
    // client does its own in OnEnable.
    currentState = FindState(State::Dormant);
    alternateNextState = State::Null;
    modifiers = MonsterModifiers();
    ClearTarget();
    allowRetargeting = true;
    if (navAgent) {
        navAgent->speed = 0.0f;
        navAgent->angularSpeed = 180.0f;
        ConfigurePathing(false, false);
    }
    if (modelRoot) {
        modelRoot->SetActive(true);
        modelRoot->SetLocalPosition(kZero);
        modelRoot->SetLocalRotation(kIdentity);
    }
    if (modelRenderer) modelRenderer->SetEnabled(true);
    EnableColliders(true);
    ShowGlowSurfaces(true);
    if (animator) animator->speed = 1.0f;
    UpdateAnimatorVariables(true, 0.0f);
    if (material && defaultShader) material->SetShader(defaultShader);
    monsterSet = nullptr;
    bIsDying_HACK = false;
}

void MonsterBase::OnDisable() {
    DamageableWithRoomCallbacks::OnDisable();
    if (material && defaultShader) material->SetShader(defaultShader);
    ActiveMonsters.RemoveFast(this);
    if (combatManager) combatManager->ClearAttackSlot(this);
    EntityManager<MonsterBase>::Remove(*this);
    EnableSync(false);
}

void MonsterBase::OnDestroy() {
    DamageableWithRoomCallbacks::OnDestroy();
    material = nullptr;
    // The list is static and outlives the monster, so no entry may stay behind.
    ActiveMonsters.Remove(this);
    if (combatManager) combatManager->ClearAttackSlot(this);
}

// Properties.

bool MonsterBase::UseNavAgent() const {
    return navAgent && navAgent->IsEnabled();
}

int MonsterBase::NavAreaMask() const {
    return navAgent ? navAgent->areaMask : -1;
}

Vec3 MonsterBase::GetNextPosition() const {
    return navAgent ? navAgent->NextPosition() : Position();
}

void MonsterBase::SetCurrentAttackSlot(std::shared_ptr<CombatManager::AttackSlot> slot) {
    // The old slot is released first, which also makes it correct to pass the slot already held:
    // its attacker is cleared, then set again. Null just gives the slot up.
    if (currentAttackSlot) currentAttackSlot->attacker = nullptr;
    currentAttackSlot = std::move(slot);
    if (currentAttackSlot) currentAttackSlot->attacker = this;
}

bool MonsterBase::IsSpawning() const {
    return CurrentStateId() == State::Spawn;
}

bool MonsterBase::IsOccupyingSpawnPoint() const {
    return IsSpawning();
}

Vec3 MonsterBase::TargetPosition() const {
    if (targetAvatar) return targetAvatar->Position();
    // Zero stands for no target here, so ValidTarget has to be tested before the position is used.
    return target ? target->Position() : kZero;
}

bool MonsterBase::TargetIsAlive() const {
    // A target without a Damageable counts as not alive, so CheckAttack does not strike at a bare
    // object.
    return targetDamageable && !targetDamageable->IsDead();
}

bool MonsterBase::TargetInRange() const {
    return ValidTarget() && SqrDistance(Position(), TargetPosition()) <= attackRangeSquared;
}

bool MonsterBase::TargetNearBy() const {
    // The limit is in squared metres, so the reach is about 6.3 m.
    return ValidTarget() && SqrDistance(Position(), TargetPosition()) <= 40.0f;
}

bool MonsterBase::DestinationInRange() const {
    return TargetInRange() && navAgent &&
           SqrDistance(Position(), navAgent->Destination()) <= navAgent->stoppingDistance;
}

bool MonsterBase::IsAttacking() const {
    const State state = CurrentStateId();
    // ThrowAttack does not count, so it gets no early end to a cool-down in OnFrame and no
    // exemption from AutoKill's distance test.
    return state == State::MeleeAttack || state == State::RangedAttack || state == State::MovingAttack;
}

bool MonsterBase::UseCombatManager() const {
    return combatManager && targetAvatar;
}

bool MonsterBase::IsFollowingPath() const {
    return navAgent && (navAgent->HasPath() || false) && navAgent->PathStatus() != NavPathStatus::Complete;
}

bool MonsterBase::IsWalking() const {
    // Uses the same threshold as UpdateAnimator's running test: with a maxSpeed of 2.75 the line
    // is at 1.375 m/s.
    return navAgent && navAgent->speed < 0.5f * maxSpeed;
}

bool MonsterBase::IsColliding() const {
    const State state = CurrentStateId();
    return bColliding && currentState && state != State::Traversal && state != State::Spawn;
}

void MonsterBase::SetCombatManager(Ref<CombatManager> manager, Ref<ScenePool> pool,
                                   std::shared_ptr<HordeSurvivalBase::MonsterSet> set) {
    combatManager = manager;
    scenePool = pool;
    monsterSet = std::move(set);
}

bool MonsterBase::HasState(State state) const {
    // Stays quiet where FindState logs an error, so it suits asking for a state that may be
    // absent.
    return std::ranges::any_of(monsterStates, [state](const MonsterState& record) { return record.state == state; });
}

MonsterBase::MonsterState* MonsterBase::FindState(State state) {
    for (MonsterState& record : monsterStates) {
        // The result points into monsterStates, so the vector must not grow or shrink while
        // currentState is in use.
        if (record.state == state) return &record;
    }
    Log::Error("[MonsterBase] Couldn't find missing state: {}", EnumName(state));
    return monsterStates.empty() ? nullptr : &monsterStates.front();
}

// Leaves allowRetargeting alone, so an override's hold on the avatar query outlasts the cleared
// reference.
void MonsterBase::ClearTarget() {
    targetAvatar = nullptr;
    targetDamageable = nullptr;
    target = nullptr;
    targetOverride = nullptr;
    targetCover = nullptr;
}

// The stream.

void MonsterBase::EnableSync(bool enable) {
    if (!netView) return;
    netView->synchronization = enable ? Synchronization::UnreliableOnChange : Synchronization::Off;
    netView->ClearObserved();
    if (enable) netView->Observe(this);
}

void MonsterBase::OnStream(NetStream& stream) {
    if (stream.IsWriting()) {
        // The reading half below takes the values in this same order and with these types; change
        // both together.
        stream.Write(Position());
        stream.Write(Rotation());
        stream.Write(animSyncSpeed);
        stream.Write(isRunning);
        // If ownership passes on, the old received pose must not pull the monster until a new
        // packet arrives.
        receivedData = false;
        return;
    }
    // All is read before anything is taken, so that a short packet leaves the copy as it was.
    const Vec3 position = stream.Read<Vec3>();
    const Quat rotation = stream.Read<Quat>();
    const float speed = stream.Read<float>();
    const bool running = stream.Read<bool>();
    // One value that is not finite discards the whole packet; a NaN taken into the pose would
    // survive the later Lerps.
    if (!IsFinite(position) || !IsFinite(rotation) || !std::isfinite(speed)) return;
    desiredPos = position;
    desiredRot = rotation;
    UpdateAnimatorVariables(running, speed);
    receivedData = true;
    if (firstSync) {
        firstSync = false;
        GetObject().SetPose(desiredPos, desiredRot);
    }
}

void MonsterBase::OnLateFrame() {
    if (IsMine() || !receivedData) return;
    // Closes half the gap per frame at 60 frames a second; at 20 the product is 1.5 and the clamp
    // keeps the pose from overshooting.
    const float factor = Clamp01(30.0f * Time::Delta());
    GetObject().SetPose(Lerp(Position(), desiredPos, factor), Slerp(Rotation(), desiredRot, factor));
}

void MonsterBase::OnPlayerEnteredRoom(NetPlayer& newPlayer) {
    if (newPlayer.IsLocal() || !netView || !IsMine()) return;
    // The stream sends on change, so a newcomer might hear nothing of a monster that stands still.
    netView->Call(&MonsterBase::OnSyncInitialLocation, Ref<NetPlayer>(&newPlayer), Position(), Rotation());
}

void MonsterBase::OnSyncInitialLocation(Vec3 position, Quat rotation) {
    if (!IsFinite(position) || !IsFinite(rotation)) return;
    desiredPos = position;
    desiredRot = rotation;
    GetObject().SetPose(position, rotation);
    // The pose is already in place, so OnLateFrame waits for the next packet, and this copy starts
    // observing the stream.
    receivedData = false;
    EnableSync(true);
}

// Modifiers and health.

void MonsterBase::SetModifiers(const MonsterModifiers& mods) {
    if (!IsMine()) return;
    if (RunsLocally()) {
        OnSetModifiers(mods.healthModifier, mods.damageModifier, mods.accuracyModifier, mods.speedModifier);
        return;
    }
    netView->Call(&MonsterBase::OnSetModifiers, To::All, mods.healthModifier, mods.damageModifier,
                  mods.accuracyModifier, mods.speedModifier);
}

void MonsterBase::OnSetModifiers(float healthModifier, float damageModifier, float accuracyModifier,
                                 float speedModifier) {
    for (const float value : {healthModifier, damageModifier, accuracyModifier, speedModifier}) {
        if (!std::isfinite(value)) return;
    }
    modifiers = MonsterModifiers(healthModifier, damageModifier, accuracyModifier, speedModifier);
    // Health is reset as well, so sending modifiers during a fight would undo the damage taken.
    ResetHealth(healthModifier);
    // Computed from the authored attackDamage so that repeated calls do not pile up: 10 at 1.5
    // gives 15, and a later 2 gives 20, not 30.
    attackDamageParams.damage = attackDamage * damageModifier;
    attackDamageParams.damageUnmodified = attackDamage * damageModifier;
    if (!navAgent) return;
    // Each client that handles the message draws its own factor, so agent speeds can differ
    // between copies.
    navAgent->speed = maxSpeed * speedModifier * Random::Range(0.8f, 1.2f);
    if (animator) {
        // The animation speeds up with a fast agent: with the defaults, a draw of 1.2 gives 3.3
        // m/s and an animator speed of 1.2, while a draw of 0.8 gives 2.2 m/s and leaves it at 1.
        animator->speed = navAgent->speed > maxAnimatorSpeed && maxSpeed > 0.0f ? navAgent->speed / maxSpeed : 1.0f;
    }
}

void MonsterBase::SyncState() {
    if (!netView || !IsMine() || RunsLocally()) return;
    netView->Call(&MonsterBase::OnSyncState, To::Others, health);
}

void MonsterBase::OnSyncState(float syncedHealth) {
    if (!std::isfinite(syncedHealth)) return;
    // Just the number is stored, with negatives raised to 0; reaching 0 here starts no death,
    // which has its own message.
    health = std::max(syncedHealth, 0.0f);
}

// Shared pieces.

void MonsterBase::EnableColliders(bool enable) {
    for (const Ref<Collider>& collider : colliders) {
        if (collider) collider->SetEnabled(enable);
    }
}

void MonsterBase::ShowGlowSurfaces(bool show) {
    for (const Ref<MeshRenderer>& surface : glowSurfaces) {
        if (surface) surface->SetEnabled(show);
    }
}

}  // namespace qh
