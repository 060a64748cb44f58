/*
 * Runs a spectator, an avatar that takes no damage, carries the main camera on its own client and
 * appears to others as a figure that grows and shrinks. OnCreate collects the parts and hides the
 * figure, OnStart asks for a place, and SpawnAt hangs the camera on the object. The owner streams
 * its pose, which the other clients store in OnStream and approach in OnLateFrame. Showing and
 * hiding travel as messages to PlayAnim, which switches the renderers and sets targetScale, and
 * OnLateFrame moves the scale towards it.
 */
#include "game/avatar/avatar_spectator.h"

#include "engine/animation/animator.h"
#include "engine/net/network.h"
#include "engine/render/components/renderer.h"
#include "engine/xr/tracked_rig.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player_events.h"
#include "game/avatar/spectator_extensions.h"
#include "game/hands/attach_point.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/net_manager.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {
namespace {

constexpr float kSpectatorHealth = 10000.0f;
constexpr float kFollowRate = 20.0f;  ///< of a remote copy towards the streamed pose, each second
constexpr float kScaleRate = 5.0f;    ///< of the figure's scale, each second

bool Colocation() {
    return GameManager::Instance() && GameManager::Instance()->EnableColocation;
}

}  // namespace

void AvatarSpectator::Describe(Type<AvatarSpectator>& type) {
    QH_FIELDS(type.Base<AvatarBase>(), defaultScale, showHideAnimLengthSecs, crossFadeSecs, hideDelay, syncAnimators);
    // Registered with Sender::Owner, so the message is meant to come from the client that owns
    // this spectator.
    type.Remote("OnSpectatorEVent", &AvatarSpectator::OnSpectatorEVent, Sender::Owner);
}

Ref<Object> AvatarSpectator::DefaultCameraRigTransform() const {
    return defaultCameraRig ? Ref<Object>(defaultCameraRig->GetObject()) : nullptr;
}

// The life of a spectator.

void AvatarSpectator::OnCreate() {
    // Set ahead of the base class, so code running there already sees a spectator;
    // RequestInitialSpawn later picks the spawn group by it.
    isSpectator = true;
    AvatarBase::OnCreate();
    // Follows the base call, so these values replace whatever health was set there.
    health = defaultHealth = realHealth = kSpectatorHealth;
    FindParts();

    if (netView && (netView->Owner() || Network::IsOffline())) {
        allSpectators.Add(this);
        // Each client marks its own player; the others learn it from the room.
        if (IsLocal()) SpectatorExtensions::SetSpectator(&Network::LocalPlayer(), true);
    }
    if (IsLocal()) {
        localSpectator = this;
        localSpectatorHasSpawned = true;
        LocalSpectatorCameraMode = CameraMode::NotSet;
    }
    if (!GetComponentInChildren<AvatarPlayerEvents>(Inactive::Include)) {
        if (pivot) {
            pivot->AddComponent<AvatarPlayerEvents>();
        } else {
            Log::Error("[AvatarSpectator] could not find ModelRoot/Model.. character events disabled!");
        }
    }
    // Has to come before InitNetworking, which is handed the defaultCameraRig found here.
    if (IsLocal() || !NetManager::IsValid()) FindPlayerCamera();
    InitNetworking(IsLocal(), defaultCameraRig);

    // ShowModels returns when the state does not change. Claiming to be visible first makes the
    // call go through and really switch off the renderers that FindParts collected.
    visible = true;
    ShowModels(false);
}

void AvatarSpectator::FindParts() {
    pivot = GetObject().Find("Model");
    animator = pivot ? pivot->GetComponent<Animator>() : nullptr;
    if (pivot && pivot->ChildCount() > 0) {
        cameraAnimator = pivot->Child(0).GetComponentInChildren<Animator>(Inactive::Include);
    }
    renderers = GetComponentsInChildren<Renderer>();
    visibleScale = Vec3(defaultScale);
}

void AvatarSpectator::FindPlayerCamera() {
    playerCamera = SceneCamera::Find(CameraType::Main);
    if (!playerCamera) {
        Log::Error("[AvatarSpectator] Failed to find the main SceneCamera!");
    } else {
        defaultCameraRig = playerCamera->cameraRig;
    }
    // Subscribed even when no camera was found, so the round messages do not depend on it.
    GameMode::OnRoundStarted.Subscribe(this, &AvatarSpectator::HandleRoundStarted);
    GameMode::OnRoundFinished.Subscribe(this, &AvatarSpectator::HandleRoundFinished);
}

void AvatarSpectator::OnStart() {
    GetObject().SetName(fmt::format("Spectator_[{}]", allSpectators.Count()));
    if (IsLocal()) GetObject().SetName(Name() + "_(Local)");
    attachPoints = GatherAttachPoints();
    apLookup.clear();
    if (IsMine()) {
        for (const Ref<AttachPoint>& point : attachPoints) {
            // Points on inactive objects are not marked as the owner's.
            if (point->GetObject().IsActive()) point->isMine = true;
        }
    }
    RequestInitialSpawn(false);
    isInitialized = true;
}

void AvatarSpectator::OnDestroy() {
    AvatarBase::OnDestroy();
    // The shared state is cleared by the local spectator alone; a remote one leaving must not wipe
    // it.
    if (localSpectator == this) {
        localSpectator = nullptr;
        localSpectatorHasSpawned = false;
        LocalSpectatorCameraMode = CameraMode::NotSet;
    }
    GameMode::OnRoundStarted.Unsubscribe(this);
    GameMode::OnRoundFinished.Unsubscribe(this);
}

void AvatarSpectator::RemoveFromStaticLists() {
    AvatarBase::RemoveFromStaticLists();
    allSpectators.RemoveFast(this);
}

std::vector<Ref<AttachPoint>> AvatarSpectator::GatherAttachPoints() const {
    std::vector<Ref<AttachPoint>> points = AvatarBase::GatherAttachPoints();
    if (!defaultCameraRig || !IsMine()) return points;
    Object& rig = defaultCameraRig->GetObject();
    // Once the camera hangs below the spectator, its points are among those found already.
    if (rig.IsWithin(GetObject())) return points;
    rig.CollectComponents(points, Inactive::Include);
    return points;
}

// Returns false without touching health, whatever the damage.
bool AvatarSpectator::OnDamaged(DamageParams&) {
    return false;
}

// Every frame.

void AvatarSpectator::OnFrame() {
    AvatarBase::OnFrame();
    HandOffMasterClient();
}

void AvatarSpectator::HandOffMasterClient() const {
    if (localSpectator != this || !Network::InRoom() || !Network::IsMasterClient()) return;
    // With fewer than two players there is nobody to hand the role to. The check runs each frame,
    // so a spectator that becomes master later gives the role up too.
    if (Network::Client().Players().size() < 2) return;
    NetManager::HandoffMasterClient();
}

void AvatarSpectator::OnStream(NetStream& stream) {
    try {
        if (stream.IsWriting()) {
            stream.Write(Position());
            stream.Write(Rotation());
            return;
        }
        // Read in the order written, position then rotation. Both are read and checked before
        // either is stored, so a bad or short stream leaves the previous target whole.
        const Vec3 position = stream.Read<Vec3>();
        const Quat rotation = stream.Read<Quat>();
        if (!IsFinite(position) || !IsFinite(rotation)) return;
        desiredPos = position;
        desiredRot = rotation;
        receivedData = true;
    } catch (const Fault& fault) {
        Log::Error("[AvatarSpectator] Serialization error: {}", fault.what());
    }
}

void AvatarSpectator::OnLateFrame() {
    const float dt = Time::Delta();
    // Until a pose has arrived, desiredPos holds nothing received, and following it would drag the
    // copy away from its place. At 60 frames a second, each frame covers 20/60, a third of the
    // remaining gap.
    if (receivedData && netView && !netView->IsMine()) {
        Object& root = GetObject();
        root.SetPose(Lerp(root.Position(), desiredPos, kFollowRate * dt),
                     Lerp(root.Rotation(), desiredRot, kFollowRate * dt));
    }
    if (pivot) {
        // Each axis on its own, so that a hidden figure has shrunk away before it is switched off.
        const Vec3 scale = pivot->LocalScale();
        // A fixed step per second, not a share of the gap: an axis at scale 1 reaches zero in 0.2
        // s.
        const float step = kScaleRate * dt;
        pivot->SetLocalScale({MoveTowards(scale.x, targetScale.x, step), MoveTowards(scale.y, targetScale.y, step),
                              MoveTowards(scale.z, targetScale.z, step)});
    }
}

// Spawning.

void AvatarSpectator::SpawnAt(int spawnIdx, bool bCustomSpawnLocation) {
    AttachCamera();
    AvatarBase::SpawnAt(spawnIdx, bCustomSpawnLocation);
    if (localSpectator == this) MoveCameraTo(defaultCameraPos, true);
    Show();
}

void AvatarSpectator::RespawnAt(int spawnIdx, bool bCustomSpawnLocation) {
    // A local camera without a parent has been detached, so the full SpawnAt runs to hang it on
    // the spectator again. Otherwise only the new point is noted.
    if (localSpectator == this && playerCamera && !playerCamera->GetObject().Parent()) {
        return SpawnAt(spawnIdx, bCustomSpawnLocation);
    }
    AvatarBase::RespawnAt(spawnIdx, bCustomSpawnLocation);
}

// Does not call the base version, so a spectator gets no respawn effects, protection timer or
// respawn events.
void AvatarSpectator::OnRespawn(bool, bool) {
    health = realHealth = defaultHealth;
    if (!Colocation() && spawnPoint) GetObject().SetPosition(spawnPoint->position());
    Show();
}

// The camera, which the local spectator carries.

void AvatarSpectator::AttachCamera() {
    if (localSpectator != this || !playerCamera) return;
    Object& camera = playerCamera->GetObject();
    camera.SetParent(GetObject(), Keep::LocalPose);
    camera.SetLocalPose({0.0f, DefaultAvatarHeight(), 0.0f}, kIdentity);
    // The world position after attaching, which MoveCameraTo uses as its reference.
    defaultCameraPos = camera.Position();
}

void AvatarSpectator::DetachCamera() {
    if (localSpectator != this || !playerCamera) return;
    // Leaves the camera without a parent, the state RespawnAt looks for.
    playerCamera->GetObject().SetParent(nullptr);
}

void AvatarSpectator::OnPlayerDisconnect() {
    DetachCamera();
}

void AvatarSpectator::MoveCameraTo(Vec3 cameraPosition, bool resetOrientation) {
    if (!playerCamera) return;
    Object& camera = playerCamera->GetObject();
    if (!Colocation()) {
        // Moves the camera by the difference from defaultCameraPos and so keeps any offset it has
        // from there: with a default height of 1.7 and a request for 2.7, it rises by 1. Under
        // colocation position and rotation are left alone, but the tracker is still enabled.
        camera.SetPosition(camera.Position() + cameraPosition - defaultCameraPos);
        if (resetOrientation) camera.SetLocalRotation(kIdentity);
    }
    if (playerCamera->cameraTracker) playerCamera->cameraTracker->SetEnabled(true);
}

// Showing and hiding the figure.

void AvatarSpectator::SendEvent(SpectatorMsg msg) {
    if (!netView || !netView->IsMine()) return;
    netView->Call(&AvatarSpectator::OnSpectatorEVent, To::Others, msg);
}

void AvatarSpectator::OnSpectatorEVent(SpectatorMsg msg) {
    if (netView && netView->IsMine()) return;
    // Show and Hide are the messages that play something here; the round messages pass through
    // without effect.
    if (msg == SpectatorMsg::Show) PlayAnim(AnimState::Show);
    if (msg == SpectatorMsg::Hide) PlayAnim(AnimState::Hide);
}

void AvatarSpectator::PlayAnim(AnimState anim) {
    // A hidden figure cannot be hidden again, which would start both timers for nothing.
    if (!visible && anim != AnimState::Show) return;
    if (anim == AnimState::Show) {
        // Starts from nothing, so OnLateFrame lets the figure grow. visibleScale has to be set
        // before ShowModels, which copies it into targetScale.
        if (pivot) pivot->SetLocalScale(kZero);
        visibleScale = Vec3(defaultScale);
        ShowModels(true);
        if (animator) animator->Play(AnimatorId("Show"), 0, crossFadeSecs);
    } else if (anim == AnimState::Hide) {
        if (animator) animator->CrossFadeSecs(AnimatorId("Hide"), crossFadeSecs);
        // Shrinking begins at hideDelay and the renderers go off at showHideAnimLengthSecs, both
        // counted from now. For the shrinking to finish in sight, the gap between them must be at
        // least the scale divided by 5, or 0.2 s at scale 1.
        CallAfter(hideDelay, &AvatarSpectator::StartShrinking);
        CallAfter(showHideAnimLengthSecs, &AvatarSpectator::SwitchOffFigure);
    }
}

void AvatarSpectator::ShowModels(bool show) {
    if (visible == show) return;
    for (const Ref<Renderer>& renderer : renderers) {
        if (renderer) renderer->SetEnabled(show);
    }
    for (const Ref<Animator>& each : {animator, cameraAnimator}) {
        if (each) each->SetEnabled(show);
    }
    visible = show;
    targetScale = show ? visibleScale : kZero;
}

void AvatarSpectator::StartShrinking() {
    targetScale = kZero;
}

void AvatarSpectator::SwitchOffFigure() {
    ShowModels(false);
}

void AvatarSpectator::HandleRoundStarted(Ref<GameMode>) {
    // SendEvent returns on a client that does not own this spectator, so the others hear of the
    // round from the owner alone.
    SendEvent(SpectatorMsg::StartSpectating);
}

void AvatarSpectator::HandleRoundFinished(Ref<GameMode>) {
    SendEvent(SpectatorMsg::StopSpectating);
}

}  // namespace qh
