// Spawn, death and respawn, carried out from queued flags; model visibility and clean-up.
#include "game/body/tracked/tracked_body_networked.h"
#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/object_log.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/body/avatar_body.h"
#include "game/body/eyes.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/body/prop.h"
#include "game/match/spawning/spawn_point.h"
#include "game/motion/flex.h"

namespace qh {

void TrackedBodyNetworked::Describe(Type<TrackedBodyNetworked>& type) {
    QH_FIELDS(type.Base<TrackedBodyHits>(), interpolate, enableGhost);
}

// Found at the first call and kept; while there is no avatar the search is repeated at the next
// call. The const_cast lets const queries such as IsLocal fill the cache.
Ref<AvatarBase> TrackedBodyNetworked::Avatar() const {
    if (!avatarBase) const_cast<TrackedBodyNetworked*>(this)->avatarBase = GetComponent<AvatarBase>();
    return avatarBase;
}

// A body without an avatar counts as not local, so it takes the remote path through spawn, kill
// and respawn.
bool TrackedBodyNetworked::IsLocal() const {
    const Ref<AvatarBase> avatar = Avatar();
    return avatar && avatar->IsLocal() && !avatar->IsBot();
}

// Stores the request and hides the model; OnSpawnFlag does the work at the next frame. Testing
// both flags refuses a second call in the gap between request and spawn as well as afterwards.
void TrackedBodyNetworked::Spawn(Ref<SpawnPoint> point, float height, bool bCustomSpawnLocation) {
    if (spawnFlag || spawned) return Log::Error("Can not spawn a character more then once. Use Respawn.");
    spawnPoint = point;
    customSpawnLocation = bCustomSpawnLocation;
    cameraHeight = height;
    SetModelVisibility(false);
    spawnFlag = true;
}

// A spawn that is still queued counts as not spawned, so a kill in that gap is dropped with a
// warning and not kept for later.
void TrackedBodyNetworked::Kill(Vec3 vector) {
    if (!spawned) {
        return Log::Warning(GetObject(), "Trying to kill a character that has not spawned yet.");
    }
    // isAlive falls only when the flag is carried out, so this test is what stops a second hit
    // within the same frame from overwriting hitVector.
    if (killFlag)
        return Log::Warning("Trying to kill this character more than once per frame. ({})", GetObject().Path());
    if (!isAlive) return Log::Warning("Trying to kill a character that is already dead. ({})", GetObject().Path());
    hitVector = vector;
    killFlag = true;
}

void TrackedBodyNetworked::Respawn(Ref<SpawnPoint> point) {
    // Only a repeat for the same point is refused. A request for another point replaces the queued
    // one, and the last point given is used.
    if (respawnFlag && point == spawnPoint) {
        return Log::Error("[TrackedBody] The Respawn command has already been received, waiting to execute.");
    }
    SetModelVisibility(false);
    spawnPoint = point;
    respawnFlag = true;
}

void TrackedBodyNetworked::SetUserIKEnabled(bool to) {
    if (IsLocal() && to) return;
    SetUserIKEnabledDebug(to);
}

// Keeps the wish apart from its effect: a request made while the body is dead changes only
// userEnableIK, which OnRespawnFlag later applies to a remote body.
void TrackedBodyNetworked::SetUserIKEnabledDebug(bool to) {
    enableIK = to && isAlive;
    userEnableIK = to;
}

void TrackedBodyNetworked::SetIKMode(IKMode mode) {
    ikMode = mode;
}

void TrackedBodyNetworked::SetCameraHeight(float height) {
    if (!initiated) return Log::Error("Calling SetHeight before TrackedBody has initiated.");
    if (IsLocal()) return;
    cameraHeight = height;
    if (!(modelNeckHeight > 0.0f) || !IsFinite(height)) return;
    // With a height of 1.78 and a neck height of 1.5 the scale is 1.78 * 0.95 / 1.5 * 1.07, about
    // 1.21. The test above also turns away a neck height of zero or NaN, which leaves the scale as
    // it was.
    GetObject().SetLocalScale(Vec3(cameraHeight * 0.95f / modelNeckHeight * 1.07f));
}

void TrackedBodyNetworked::OnStart() {
    TrackedBodyHits::OnStart();
    flexes = GetComponentsInChildren<Flex>();
    ShowModels(false);
    enableIK = false;
    ik->weight = 0.0f;
    ik->SetEnabled(false);
    proxyTransforms = {ProxyTransform(centerEyeProxy), ProxyTransform(leftHandProxy), ProxyTransform(rightHandProxy)};
}

void TrackedBodyNetworked::OnFrame() {
    // ModelShowDelay is a point in time, not a span: a respawn at 10.0 stores 10.3, and the first
    // frame after that shows the model once and clears it.
    if (ModelShowDelay > 0.0f && Time::Now() > ModelShowDelay) {
        SetModelVisibility(true);
        ModelShowDelay = 0.0f;
    }
    if (initiated && spawned && !IsLocal()) InterpolateProxyAnchors();
    if (initiated) {
        // The head's height above the body chooses the swivel: at 1.0 it is swivelOffset, at 0.6
        // it lies 0.4 of the way to swivelOffsetCrouched. The left leg takes it negated, as a
        // mirror of the right.
        const float headHeight = ik->spine.headTarget ? ik->spine.headTarget->Position().y - Position().y : 1.0f;
        const float swivel = Lerp(swivelOffset, swivelOffsetCrouched, 1.0f - headHeight);
        ik->leftLeg.swivelOffset = -swivel;
        ik->rightLeg.swivelOffset = swivel;
    }
    CheckFlags();
    TrackedBodyHits::OnFrame();
}

void TrackedBodyNetworked::CheckFlags() {
    // Each flag is cleared before its step, so that a request made inside the step waits for the next frame.
    if (spawnFlag) {
        spawnFlag = false;
        OnSpawnFlag();
        OnAfterSpawned.Raise();
        return;
    }
    // Kill refuses an unspawned body but Respawn does not, so a respawn flag raised early stays
    // set here until the spawn is done. When kill and respawn are both queued, the body dies in
    // this frame and respawns in the next.
    if (!spawned) return;
    if (killFlag) {
        killFlag = false;
        OnKillFlag();
    } else if (respawnFlag) {
        respawnFlag = false;
        OnRespawnFlag();
    }
}

// The order matters: the body is placed and scaled first, then shown, and the proxies are set last
// because they copy the bones' poses. The local body stays hidden and without IK.
void TrackedBodyNetworked::OnSpawnFlag() {
    ReattachModelToParent();
    spawned = true;
    SetCameraHeight(cameraHeight);
    const bool local = IsLocal();
    enableIK = !local && userEnableIK;
    if (!local && !(spawnPoint && spawnPoint->IsAvatarHidden())) SetModelVisibility(true);
    // The cast gives null when this body is not an AvatarBody.
    if (locomotion) locomotion->Initiate(animator, ik, dynamic_cast<AvatarBody*>(this));
    if (!local) {
        ik->Restore();
        LookAround(true);
        SetFlexGroundHeight(clothGroundHeightNormal);
    }
    ResetProxyTransforms();
    if (const Ref<AvatarBase> avatar = Avatar()) {
        avatar->ArrivedAtPlace();
        avatar->OnPostIKRespawn();
    }
}

void TrackedBodyNetworked::OnKillFlag() {
    isAlive = false;
    enableIK = false;
    ikWeight = 0.0f;
    LookAround(false);
    const Ref<Object> model = Model();
    if (IsLocal()) {
        // The player now sees their own body fall.
        if (model) model->SetPose(Position(), Rotation());
        // When the model was hidden, ShowModels also puts it back in its authored pose before
        // activating it.
        ShowModels(true);
        for (size_t i = 0; i < props.size(); ++i) {
            if (const Ref<Prop> prop = props[i]) prop->OnReset();
        }
        for (const Ref<Flex>& flex : flexes) {
            if (flex) flex->ResetFlex();
        }
    }
    SetFlexGroundHeight(clothGroundHeightDead);

    // Must come before the forces below, since a kinematic body does not respond to them.
    SetRagdollKinematic(false);
    const Vec3 origin = Position();
    for (const Ref<RigidBody>& body : rigidbodies) {
        if (!body) continue;
        // For a hit along +z on a body at the origin, the first blast is centred at z = 1 and the
        // second, stronger one a metre up at z = -1.
        body->AddExplosionForce(40.0f, origin + hitVector, 3.0f);
        body->AddExplosionForce(70.0f, origin + kUp - hitVector, 5.0f);
        body->AddForce(5.0f * hitVector);
    }
    for (size_t i = 0; i < props.size(); ++i) {
        if (const Ref<Prop> prop = props[i]) prop->OnKill();
    }
    ikMode = IKMode::Normal;
    // It stays where it falls while the avatar moves on.
    if (model) model->SetParent(nullptr);
}

// The local body is only revived and moved, and stays hidden as Respawn left it. A remote body
// also gets its IK wish, hand locks, props and cloth back to their living state.
void TrackedBodyNetworked::OnRespawnFlag() {
    isAlive = true;
    ReattachModelToParent();
    SetRagdollKinematic(true);
    const bool local = IsLocal();
    if (!local) {
        LookAround(true);
        ikWeight = 0.0f;
        enableIK = userEnableIK;
        ikControllerLeftHand.ResetLocks();
        ikControllerRightHand.ResetLocks();
        // The solver takes no steps of its own, so the spawn point's obstacle blocking has nothing to change.
        if (!(spawnPoint && spawnPoint->IsAvatarHidden())) {
            const Ref<AvatarBase> avatar = Avatar();
            if (avatar && avatar->IsBot()) {
                SetModelVisibility(true);
            } else {
                // OnFrame shows a remote player's model once this time has passed, while a bot's
                // shows at once.
                ModelShowDelay = Time::Now() + 0.3f;
            }
            if (locomotion && spawnPoint) locomotion->OnRespawn(spawnPoint);
        }
        ik->Restore();
        for (size_t i = 0; i < props.size(); ++i) {
            if (const Ref<Prop> prop = props[i]) prop->OnReset();
        }
        SetFlexGroundHeight(clothGroundHeightNormal);
        for (const Ref<Flex>& flex : flexes) {
            if (flex) flex->ResetFlex();
        }
    }
    ikMode = IKMode::Normal;
    ResetProxyTransforms();
    if (const Ref<AvatarBase> avatar = Avatar()) {
        avatar->ArrivedAtPlace();
        avatar->OnPostIKRespawn();
    }
}

void TrackedBodyNetworked::ReattachModelToParent() {
    const Ref<Object> model = Model();
    if (!model) return;
    model->SetParent(&GetObject());
    const Ref<GameManager> manager = GameManager::Instance();
    // Under colocation the body is not moved to the point. Otherwise customSpawnLocation spares
    // the body one move and is then cleared, so the next respawn does go to its spawn point.
    if (spawnPoint && !(manager && manager->EnableColocation)) {
        if (!customSpawnLocation) GetObject().SetPose(spawnPoint->Position(), spawnPoint->Rotation());
        customSpawnLocation = false;
    }
    model->SetLocalPose(kZero, kIdentity);
}

void TrackedBodyNetworked::OnPreDespawn() {
    const Ref<Object> model = Model();
    if (!model || model->Parent()) return;
    model->SetParent(&GetObject());
    model->SetLocalPose(kZero, kIdentity);
}

Ref<Object> TrackedBodyNetworked::currentModel() const {
    return Model();
}

// The ragdoll is made kinematic even when the visibility does not change, because ShowModels
// returns early in that case.
void TrackedBodyNetworked::SetModelVisibility(bool to) {
    ShowModels(to);
    SetRagdollKinematic(true);
}

void TrackedBodyNetworked::SetRagdollKinematic(bool kinematic) {
    for (const Ref<RigidBody>& body : rigidbodies) {
        if (body) body->SetKinematic(kinematic);
    }
}

void TrackedBodyNetworked::SetFlexGroundHeight(float height) {
    for (const Ref<Flex>& flex : flexes) {
        if (!flex) continue;
        for (Flex::FlexColliderPlane& plane : flex->planeColliders) plane.heightOffset = height;
    }
}

void TrackedBodyNetworked::LookAround(bool on) {
    if (!eyes) return;
    if (on) eyes->ResetLookPosition();
    eyes->lookAtWeight = on ? 1.0f : 0.0f;
}

void TrackedBodyNetworked::OnDestroy() {
    TrackedBodyHits::OnDestroy();
    const Ref<Object> model = Model();
    // A model that fell was detached by OnKillFlag and would outlive the body, so it is destroyed
    // by hand.
    if (model && model->Parent() != &GetObject()) Destroy(model);
}

}  // namespace qh
