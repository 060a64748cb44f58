/*
 * Builds the visible hand, poses its fingers and fastens it to things it grips. InitHandModel
 * creates the model on first use and picks the mesh to show. UpdateAnimation then turns input or
 * the held item into two poses: `handPose` drives the local animator, and `networkPose` is the one
 * meant for other players. LockPoseableHand moves the model from the hand to a gripped object and
 * may start routines that keep it aligned, until UnlockPoseableHand stops them and brings it back.
 */
#include "engine/animation/animator.h"
#include "engine/base/text/text.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/scene/object_log.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/hand.h"
#include "game/hands/haptics_manager.h"
#include "game/weapons/guns/utility/menu_gun.h"

namespace qh {
namespace {

constexpr AnimatorId kHandPose = "HandPose";
constexpr AnimatorId kGripPull = "GripPull";
constexpr AnimatorId kIndexUp = "IndexUp";
constexpr AnimatorId kTriggerPull = "TriggerPull";
constexpr AnimatorId kThumbUp = "ThumbUp";
constexpr AnimatorId kThumbPull = "ThumbPull";
constexpr AnimatorId kHammerPull = "HammerPull";

constexpr float kFingerRate = 30.0f;  ///< a second
constexpr float kOpenGrip = 0.1f;

}  // namespace

void Hand::BuildHandModel() {
    if (handModelPrefab) {
        handModelObject = Instantiate(*handModelPrefab, GetObject());
        handModelObject->SetName(handModelPrefab->Name());
        handModelObject->SetLocalPose(kZero, kIdentity);
        handModelHandle = handModelObject->Find("handle");
        fingersHandle = handModelObject->Find("fingers");
    }
    // Sought even without a prefab, so an animator already among the hand's children will do.
    animator = GetComponentInChildren<Animator>();
}

Ref<Object> Hand::InitHandModel(HandModel model) {
    if (!handModelObject) BuildHandModel();
    // After a failed search `currentHandMesh` is null, so asking for the same model again repeats
    // the search.
    if (model == currentHandModel && currentHandMesh) return currentHandMesh;
    currentHandModel = model;
    if (!handModelObject) {
        Log::Error("[Hand] Invalid/missing hand model transforms on {}", Name());
        return nullptr;
    }

    const std::string prefix = ToLower(EnumName(model));
    currentHandMesh = nullptr;
    // Inactive ones must be included, since an earlier choice has switched off the meshes it did
    // not want.
    for (const auto& mesh : handModelObject->GetComponentsInChildren<SkinnedMeshRenderer>(Inactive::Include)) {
        // The mesh's name need only begin with the model's name, in any case. If several match,
        // all are shown and the last one is returned.
        const bool worn = ToLower(mesh->Name()).starts_with(prefix);
        mesh->GetObject().SetActive(worn);
        if (worn) currentHandMesh = mesh->GetObject();
    }
    if (!currentHandMesh) Log::Error("[Hand] Error - could not find hand mesh for {}", EnumName(model));
    return currentHandMesh;
}

void Hand::UpdateAnimation() {
    if (!animator || !animator->IsInitialized()) return;
    // Only pulling the stick down cocks the hammer: y = -0.6 gives 0.6, and any upward push gives
    // 0. While it is pulled the thumb cannot count as raised.
    const float hammerPull = std::max(-GetJoystick().y, 0.0f);
    const bool index = GetIndexPointing();
    const bool thumb = GetThumbUp() && hammerPull == 0.0f;
    animator->SetFloat(kHammerPull, hammerPull);
    // Runs before this frame's pose is chosen, so its test for the gun grip sees the pose of the
    // frame before.
    PoseFingers(index, thumb);

    const Ref<MenuGun> menuGun = currentItem.As<MenuGun>();
    // A menu gun that is not gripping leaves the fingers free, as if the hand were empty.
    if (!currentItem || (menuGun && !menuGun->IsGripping())) {
        ChooseEmptyPose(index, thumb);
    } else {
        handPose = networkPose = currentItem->handPose;
    }
    animator->SetInteger(kHandPose, int(handPose));
    const AnimatorId state = StateOf(handPose);
    // Waits for a running transition to end; otherwise a new fade would start in each frame until
    // the state is reached.
    if (!animator->CurrentState().IsName(state) && !animator->IsInTransition()) animator->CrossFade(state, 0.05f, 0);
}

void Hand::PoseFingers(bool index, bool thumb) {
    const auto ease = [&](AnimatorId parameter, float target, float t) {
        animator->SetFloat(parameter, Lerp(animator->GetFloat(parameter), target, t));
    };
    const float step = Time::Delta() * kFingerRate;
    const bool onGun = handPose == HandPose::GunGrip;  // where the fingers must keep up with trigger and hammer

    ease(kGripPull, GetGrabTrigger(), 0.5f);
    // On a gun the index finger snaps both ways, but the thumb snaps only when it goes down and
    // eases when it rises.
    ease(kIndexUp, float(index), onGun ? 1.0f : step);
    ease(kThumbUp, float(thumb), onGun && !thumb ? 1.0f : step);
    animator->SetFloat(kTriggerPull, index ? 0.0f : GetTrigger());
    if (thumb) {
        // Follows the raised thumb inversely, up to 0.4: a ThumbUp of 0.9 gives 0.1, and one of
        // 0.2 gives 0.4.
        animator->SetFloat(kThumbPull, std::min(1.0f - animator->GetFloat(kThumbUp), 0.4f));
    } else {
        ease(kThumbPull, GetIsMakingAFist() ? GetGrabTrigger() : 0.0f, step);
    }
}

// The local model makes its fist through the finger parameters; only other players need that by name.
void Hand::ChooseEmptyPose(bool index, bool thumb) {
    handPose = networkPose = HandPose::Open;
    if (GetIsMakingAFist()) {
        networkPose = HandPose::ClosedFist;
        // The exchange plays the haptics only as the fist closes, not in each frame that it stays
        // closed.
        if (!std::exchange(isFistClosed, true)) HapticsManager::PlayHaptics(closedFistHaptics, controller);
    } else if (GetGrabTrigger() < kOpenGrip) {
        // The fist opens only below a grip of 0.1. If the grip slackens to 0.3, `isFistClosed`
        // stays set, so pointing and thumb poses hold and the haptics do not repeat.
        isFistClosed = false;
        if (GetTrigger() > grabThreshold) handPose = networkPose = thumb ? HandPose::HangLoose : HandPose::OKSign;
    }
    if (!isFistClosed) return;

    if (index) {
        networkPose = thumb ? HandPose::PointingThumbsUp : HandPose::PointingFist;
    } else if (thumb) {
        // The hand's own up axis decides: pointing below the horizon, it makes the raised thumb a
        // thumbs down.
        networkPose = GetObject().Up().y < 0.0f ? HandPose::ThumbsDown : HandPose::ThumbsUp;
    }
}

void Hand::ResetHandPose() {
    // Jumps without a fade and leaves `handPose` alone, so the next UpdateAnimation fades back to
    // whatever pose it chooses.
    if (animator) animator->Play(StateOf(HandPose::Open), 0);
}

void Hand::LockPoseableHand(Object& parent, Ref<Object> handle, const PoseLocks& poseLocks,
                            std::span<const HandOffset> handOffsets, Ref<NetView> movingHandleView) {
    if (!handModelObject || !handModelHandle) return;
    const HandModelLock lock{.model = handModelObject,
                             .grip = handModelHandle,
                             .hand = GetObject(),
                             .anchor = handModelObject->Parent() ? handModelObject->Parent() : handModelObject,
                             .handle = handle,
                             .locks = poseLocks,
                             .position = HandModelLock::Offsets::Sum(handOffsets, HandOffsetType::Position, hand),
                             .rotation = HandModelLock::Offsets::Sum(handOffsets, HandOffsetType::Rotation, hand)};
    handModelObject->SetParent(parent);
    handModelObject->SetLocalScale(kOne);
    if (!handle) return Log::Error(GetObject(), "[Hand] Trying to call LockPosableHand with a null handle.");

    // Comes before the routines, because the angular one takes the pose set here as its starting
    // point.
    lock.Apply();
    if (poseLocks.updateAngular && poseLocks.angular != PoseLock::Locked) StartRoutine(UpdateAngularPoseLock(lock));
    if (poseLocks.updateLinear && poseLocks.linear != PoseLock::Locked) StartRoutine(UpdateLinearPoseLock(lock));
    if (owner && !poseLocks.remoteDisabled) {
        owner->LockPoseableHandToProxy(hand, 0.0f, poseLocks.lockMode, movingHandleView, handle);
    }
}

// The lock is taken by value because the routine outlives the caller's local variable.
Routine Hand::UpdateAngularPoseLock(HandModelLock lock) {
    const Vec3 position = lock.model->LocalPosition();
    const Quat rotation = lock.model->LocalRotation();
    while (lock.model && lock.handle) {
        // Returns to the starting pose first, so that each frame's correction is made afresh and
        // does not add to the last.
        lock.model->SetLocalPose(position, rotation);
        lock.ApplyAngularPoseLock();
        co_await NextFrame();
    }
}

Routine Hand::UpdateLinearPoseLock(HandModelLock lock) {
    while (lock.model && lock.handle) {
        lock.ApplyLinearPoseLock();
        co_await NextFrame();
    }
}

void Hand::UnlockPoseableHand() {
    // Must come first, or a lock routine still running could move the model again after it is back
    // on the hand.
    StopRoutines();
    if (handModelObject) {
        handModelObject->SetParent(GetObject());
        handModelObject->SetLocalPose(kZero, kIdentity);
        handModelObject->SetLocalScale(kOne);
    }
    if (owner) owner->UnlockPoseableHand(hand);
}

}  // namespace qh
