/*
 * Carries an avatar's state from the client that runs it to the copies on other clients. OnStream
 * either packs health, flags, head and hands into an update or unpacks one into the network
 * fields. On a copy that is not ours, UpdateLocomotion then moves the root and Interpolate hands
 * those stored poses to the tracked body as proxy anchors. Hand poses, hand locks, IK modes,
 * gestures and hiding travel as separate remote calls, each with a receiving method that applies
 * it. SetPlaybackFrame drives the same anchors from a recorded frame instead of the network.
 */
#include "engine/net/network.h"
#include "engine/xr/controllers.h"
#include "engine/xr/headset.h"
#include "engine/xr/tracked_rig.h"
#include "game/avatar/avatar_base.h"
#include "game/body/avatar_body.h"
#include "game/body/builders/model_builder.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/core/game_utils.h"
#include "game/hands/attach_point.h"
#include "game/weapons/weapon.h"

namespace qh {

namespace {

// Multiplied by the frame time and clamped to 1 in Interpolate. A frame of 1/60 s covers half of
// the remaining distance, and one of 1/30 s or longer covers all of it.
constexpr float kRootFollowRate = 30.0f;  ///< of the remaining distance, per second
// Kept squared because it is compared with SqrDistance, which needs no square root.
constexpr float kSnapDistanceSqr = 1.0f;  ///< squared metres beyond which the root jumps

bool Has(int bits, AvatarBase::NetworkBits bit) {
    return (bits & int(bit)) != 0;
}

// Gives the mask or zero, so that several conditions can be joined with | into one word.
int Bit(bool set, AvatarBase::NetworkBits bit) {
    return set ? int(bit) : 0;
}

/// A pose in the frame of `parent`.
Vec3 LocalPosition(const Object& parent, Vec3 position) {
    // The offset is taken first and then turned back by the parent's rotation. With a parent at
    // (1, 0, 0) turned 180 degrees about y, the point (3, 0, 0) has the offset (2, 0, 0) and
    // becomes (-2, 0, 0). The parent's scale is not divided out.
    return Inverse(parent.Rotation()) * (position - parent.Position());
}

// The inverse has to stand on the left: the world rotation is parent * local, so local is
// Inverse(parent) * world.
Quat LocalRotation(const Object& parent, Quat rotation) {
    return Inverse(parent.Rotation()) * rotation;
}

}  // namespace

// Gives only the local avatar its rig anchors. For other copies, or without a rig, nothing is set
// here, and WriteStream falls back to the avatar's own pose for an anchor that is null.
void AvatarBase::InitNetworking(bool isLocal, Ref<TrackedRig> cameraRig) {
    if (!isLocal || !cameraRig) return;
    centerEyeAnchor = cameraRig->centerEyeAnchor;
    trackingSpace = cameraRig->trackingSpace;
    leftHandAnchor = cameraRig->leftHandAnchor;
    rightHandAnchor = cameraRig->rightHandAnchor;
}

bool AvatarBase::ShouldEnableRemoteIK() const {
    return Headset::IsUserPresent();
}

// Builds the flag word of an update. Besides carrying states such as talking, it tells the reader
// which optional fields follow, so a flag that announces a field must be set exactly when
// WriteStream writes that field.
int AvatarBase::GetNetworkBits() const {
    int bits = Bit(enableRemoteIK, NetworkBits::EnableIK) |
               // Without its hand model a lock has no pose to send.
               Bit(leftHandProxyParent && leftHandModel, NetworkBits::LeftHandLocked) |
               Bit(rightHandProxyParent && rightHandModel, NetworkBits::RightHandLocked) |
               Bit(Controllers::IsPositionTracked(Controller::Left), NetworkBits::LeftHandTracked) |
               Bit(Controllers::IsPositionTracked(Controller::Right), NetworkBits::RightHandTracked) |
               Bit(IsTalking(), NetworkBits::IsTalking);
    if (trackedBody) {
        bits |= int(NetworkBits::HasBody);
        // Both locomotion flags depend on a body being there, which is why the reader tests
        // HasBody as well before it expects a running weight.
        if (const Ref<BodyAnimatedLocomotion> locomotion = trackedBody->locomotion) {
            bits |= int(NetworkBits::HasBodyLocomotion) | Bit(locomotion->thumbstickMove, NetworkBits::ThumbstickMove);
        }
    }
    return bits;
}

// Ends a Fault from reading or writing here with a log entry. On the reading side the avatar keeps
// its former state if a read fails, because ReadStream assigns members only after its last read.
void AvatarBase::OnStream(NetStream& stream) {
    try {
        if (stream.IsWriting()) {
            WriteStream(stream);
        } else {
            ReadStream(stream);
        }
    } catch (const Fault& fault) {
        Log::Error("XXXXXX  Serialization error!  stream.IsWriting = {}, counter = {}Exception: {}",
                   stream.IsWriting() ? "True" : "False", stream.Position(), fault.what());
    }
}

// The order of the writes is the format: health, flags, body height and running weight if flagged,
// head, left hand, right hand, then the flagged lock poses, left before right. ReadStream must
// take them in the same order and with the same types, so change both together.
void AvatarBase::WriteStream(NetStream& stream) {
    // Taken once and used for every decision below, so that the flags sent and the fields written
    // cannot disagree.
    const int bits = GetNetworkBits();
    // While the avatar is invulnerable, the special value replaces its health, and the receiver
    // stores it as plain health.
    stream.Write(isInvulnerable || IsInvulnerable() ? INVULNERABLE_HEALTH : health);
    stream.Write(bits);
    if (Has(bits, NetworkBits::HasBody)) {
        stream.Write(trackedBody->Position().y);
        if (Has(bits, NetworkBits::HasBodyLocomotion)) stream.Write(cachedRunningWeight);
    }

    // Without position tracking the head's position comes from the tracking space, while its
    // rotation below still comes from the eye anchor.
    const bool headTracked = Headset::Settings().usePositionTracking;
    const Ref<Object> head = headTracked ? centerEyeAnchor : trackingSpace;
    stream.Write(head ? head->Position() : Position());
    stream.Write(centerEyeAnchor ? centerEyeAnchor->Rotation() : Rotation());
    // The order of choice for each hand is the override, then the rig's anchor, then the avatar
    // itself. Some pose is written in every case, so the hands need no flag for their presence.
    stream.Write(overrideLeftHand ? leftHandOverridePosition
                 : leftHandAnchor ? leftHandAnchor->Position()
                                  : Position());
    stream.Write(overrideLeftHand ? leftHandOverrideRotation
                 : leftHandAnchor ? leftHandAnchor->Rotation()
                                  : Rotation());
    stream.Write(overrideRightHand ? rightHandOverridePosition
                 : rightHandAnchor ? rightHandAnchor->Position()
                                   : Position());
    stream.Write(overrideRightHand ? rightHandOverrideRotation
                 : rightHandAnchor ? rightHandAnchor->Rotation()
                                   : Rotation());
    // The flag is set only when both the proxy parent and the hand model exist, which is what
    // allows the dereferences here.
    if (Has(bits, NetworkBits::LeftHandLocked)) {
        const Object& model = *leftHandModel;
        // Sent relative to the parent, so that the hand stays in place on a moving target even if
        // that target stands elsewhere on the receiving client.
        stream.Write(LocalPosition(*leftHandProxyParent, model.Position()));
        stream.Write(LocalRotation(*leftHandProxyParent, model.Rotation()));
    }
    if (Has(bits, NetworkBits::RightHandLocked)) {
        const Object& model = *rightHandModel;
        stream.Write(LocalPosition(*rightHandProxyParent, model.Position()));
        stream.Write(LocalRotation(*rightHandProxyParent, model.Rotation()));
    }
    // An override counts for one written update. Whoever wants to keep it must set it again before
    // the next.
    overrideLeftHand = false;
    overrideRightHand = false;
}

// Works in three stages: read all fields into locals, check them, then assign them. The poses are
// only stored here; Interpolate brings them to the body later.
void AvatarBase::ReadStream(NetStream& stream) {
    // Everything is read before anything is taken, so that a short or poisoned update changes nothing.
    const float receivedHealth = stream.Read<float>();
    const int bits = stream.Read<int>();
    // An update without a body carries no height, so the last known one is kept.
    const float characterY = Has(bits, NetworkBits::HasBody) ? stream.Read<float>() : networkCharacterY;
    const bool hasLocomotion = Has(bits, NetworkBits::HasBody) && Has(bits, NetworkBits::HasBodyLocomotion);
    const float runningWeight = hasLocomotion ? stream.Read<float>() : 0.0f;
    const Vec3 headPos = stream.Read<Vec3>();
    const Quat headRot = stream.Read<Quat>();
    const Vec3 leftPos = stream.Read<Vec3>();
    const Quat leftRot = stream.Read<Quat>();
    const Vec3 rightPos = stream.Read<Vec3>();
    const Quat rightRot = stream.Read<Quat>();
    // These defaults are finite, so a lock that was not sent passes the check below. They are not
    // applied, since applying a lock needs its flag as well.
    Vec3 leftLockPos = kZero, rightLockPos = kZero;
    Quat leftLockRot = kIdentity, rightLockRot = kIdentity;
    if (Has(bits, NetworkBits::LeftHandLocked)) {
        leftLockPos = stream.Read<Vec3>();
        leftLockRot = stream.Read<Quat>();
    }
    if (Has(bits, NetworkBits::RightHandLocked)) {
        rightLockPos = stream.Read<Vec3>();
        rightLockRot = stream.Read<Quat>();
    }
    // One NaN or infinity anywhere rejects the whole update. Once stored, it would pass through
    // the interpolation into the root and the anchors and stay in later results.
    const bool finite = IsFinite(receivedHealth) && IsFinite(characterY) && IsFinite(runningWeight) &&
                        IsFinite(headPos) && IsFinite(headRot) && IsFinite(leftPos) && IsFinite(leftRot) &&
                        IsFinite(rightPos) && IsFinite(rightRot) && IsFinite(leftLockPos) && IsFinite(leftLockRot) &&
                        IsFinite(rightLockPos) && IsFinite(rightLockRot);
    if (!finite) return Log::Warning("[AvatarBase] Dropped an update of {} that is not finite", Name());

    // Both values are overwritten, so a change made to either on this copy lasts only until the
    // next accepted update.
    health = realHealth = receivedHealth;
    deathAnnouncedElsewhere = false;
    networkCharacterY = characterY;
    if (trackedBody) {
        trackedBody->ikControllerLeftHand.isTracked = Has(bits, NetworkBits::LeftHandTracked);
        trackedBody->ikControllerRightHand.isTracked = Has(bits, NetworkBits::RightHandTracked);
        // The sender may have locomotion where this copy has none. The weight has been read by now
        // in any case, which keeps the later fields aligned.
        if (hasLocomotion && trackedBody->locomotion) {
            trackedBody->locomotion->thumbstickMove = Has(bits, NetworkBits::ThumbstickMove);
            trackedBody->locomotion->SetRunningWeight(runningWeight);
        }
    }
    enableRemoteIK = Has(bits, NetworkBits::EnableIK);
    SetIsTalking(Has(bits, NetworkBits::IsTalking));
    networkCenterEyePos = headPos;
    networkCenterEyeRot = headRot;
    networkLeftHandPos = leftPos;
    networkLeftHandRot = leftRot;
    networkRightHandPos = rightPos;
    networkRightHandRot = rightRot;
    // A cleared flag does not release a hand that is already locked; the release comes through
    // OnUnlockPoseableHand.
    if (trackedBody && Has(bits, NetworkBits::LeftHandLocked))
        trackedBody->UpdateLeftHandLock(leftLockPos, leftLockRot);
    if (trackedBody && Has(bits, NetworkBits::RightHandLocked)) {
        trackedBody->UpdateRightHandLock(rightLockPos, rightLockRot);
    }
    // Opens the gate in UpdateLocomotion, which leaves the copy alone until there are poses to
    // follow.
    receivedData = true;
}

// Sends only when a pose has changed, so it may be called every frame. The call goes to the others
// alone, so this copy stores the poses itself, also when offline. UpdateHandPoses later passes
// them on to the models.
void AvatarBase::SetHandPoses(HandPose leftPose, HandPose rightPose) {
    if (leftPose == leftHandPose && rightPose == rightHandPose) return;
    if (Network::InRoom() && !Network::IsOffline() && netView) {
        netView->Call(&AvatarBase::OnUpdateHandPoses, To::Others, leftPose, rightPose);
    }
    leftHandPose = leftPose;
    rightHandPose = rightPose;
}

void AvatarBase::OnUpdateHandPoses(HandPose leftPose, HandPose rightPose) {
    // Any copy of a bot may pose its hands; a person's come from their own client.
    if (!IsBot() && netView && !netView->IsControlledBy(Network::CurrentCall())) {
        return Log::Warning("[AvatarBase] Dropped hand poses for {} from a client that does not run it", Name());
    }
    // The values come from the network. If either is no member of the enum, both are dropped and
    // the former pair stays.
    if (!IsEnumMember(leftPose) || !IsEnumMember(rightPose)) return;
    leftHandPose = leftPose;
    rightHandPose = rightPose;
}

// Applies the stored poses, whether they were set here or received, to the tracked body and to the
// active model builder. Either may be absent.
void AvatarBase::UpdateHandPoses() {
    if (trackedBody) trackedBody->SetHandPoses(leftHandPose, rightHandPose);
    if (const Ref<ModelBuilder> builder = ActiveBuilder()) builder->SetHandPoses(leftHandPose, rightHandPose, 0.0f);
}

void AvatarBase::SetHandBounds(HandID hand, HandBounds handBounds) {
    if (!IsMine()) return;
    (hand == HandID::Right ? rightHandBounds : leftHandBounds) = handBounds;
}

// Changes nothing directly: the call goes to all, so this copy's body gets the mode through
// OnSetIKMode as well. Without a net view the request is dropped.
void AvatarBase::SetIKMode(IKMode mode) {
    if (!IsMine() || !netView) return;
    netView->Call(&AvatarBase::OnSetIKMode, To::All, uint8_t(mode));
}

// The byte is checked against the enum before the body sees it, and an unknown mode is ignored.
void AvatarBase::OnSetIKMode(uint8_t mode) {
    if (trackedBody && IsEnumMember(IKMode(mode))) trackedBody->SetIKMode(IKMode(mode));
}

// Locks the hand on this copy's body only and sends nothing. LockPoseableHandToProxy is the
// counterpart that tells the other clients.
void AvatarBase::LockPoseableHandToTransform(HandID hand, Ref<Object> target, float duration, IKLockMode lockMode) {
    if (!trackedBody) return;
    if (hand == HandID::Right) {
        trackedBody->LockRightHandToTransform(target, duration, lockMode);
    } else {
        trackedBody->LockLeftHandToTransform(target, duration, lockMode);
    }
}

// Makes the other copies hold this avatar's hand in place; the body on this client is not locked
// here. The call carries the starting pose relative to a parent, and storing that parent makes
// each later update carry a fresh one. Each early return comes before both steps, so a refused
// lock leaves a former parent as it was.
void AvatarBase::LockPoseableHandToProxy(HandID hand, float duration, IKLockMode lockMode,
                                         Ref<NetView> movingTargetView, Ref<Object> movingTarget) {
    if (!IsMine() || !netView) return;
    const Ref<Object> model = hand == HandID::Right ? rightHandModel : leftHandModel;
    if (!model) return;

    Ref<Object> parent;
    // The parent is the avatar's own body, which each receiver finds by itself. The view id and
    // the name are therefore only placeholders, and the receiver does not read them in this mode.
    if (lockMode == IKLockMode::AvatarRelative) {
        if (!trackedBody) return;
        parent = &trackedBody->GetObject();
        netView->Call(&AvatarBase::OnLockPoseableHandToProxy, To::Others, hand, duration, uint8_t(lockMode), -1,
                      std::string(), LocalPosition(*parent, model->Position()),
                      LocalRotation(*parent, model->Rotation()));
    } else {
        if (!movingTarget || !movingTargetView) return;
        parent = movingTarget;
        // An object reference means nothing on another client, so the target is sent as a view id
        // and a name. The receiver searches for that name below the view's object, so the target
        // must be found there by its name.
        netView->Call(&AvatarBase::OnLockPoseableHandToProxy, To::Others, hand, duration, uint8_t(lockMode),
                      movingTargetView->ViewId(), movingTarget->Name(), LocalPosition(*parent, model->Position()),
                      LocalRotation(*parent, model->Rotation()));
    }
    (hand == HandID::Right ? rightHandProxyParent : leftHandProxyParent) = parent;
}

// Clearing the parent also clears the lock flag in GetNetworkBits, so later updates stop carrying
// a pose for this hand.
void AvatarBase::UnlockPoseableHand(HandID hand) {
    if (netView) netView->Call(&AvatarBase::OnUnlockPoseableHand, To::Others, hand);
    (hand == HandID::Right ? rightHandProxyParent : leftHandProxyParent) = nullptr;
}

void AvatarBase::OnLockPoseableHandToProxy(HandID hand, float duration, uint8_t lockMode, int movingTargetViewID,
                                           const std::string& movingTargetName, Vec3 localPosition,
                                           Quat localRotation) {
    // Numbers from the network are checked before use, as in ReadStream: a NaN here would go
    // straight into the hand's pose.
    if (!IsFinite(duration) || !IsFinite(localPosition) || !IsFinite(localRotation)) return;
    if (!IsEnumMember(IKLockMode(lockMode)) || !trackedBody) return;

    Ref<Object> target;
    if (IKLockMode(lockMode) == IKLockMode::AvatarRelative) {
        target = &trackedBody->GetObject();
    } else {
        const Ref<NetView> view = NetView::Find(movingTargetViewID);
        // The id may belong to an object that does not exist on this client. The lock is then
        // given up, and the hand goes on as before.
        if (!view) {
            return Log::Error("[AvatarBase] Locking a hand failed: no view has the id {}", movingTargetViewID);
        }
        target = GameUtils::FindChild(&view->GetObject(), movingTargetName, false, false);
        // The part names no child that is missing: there is nothing to hold on to then.
        if (!target) return;
        Log::Info("    viewObject = {} movingTarget = {}/{}", view->Name(),
                  target->Parent() ? target->Parent()->Name() : std::string(), target->Name());
    }
    if (hand == HandID::Right) {
        trackedBody->LockRightHandToProxy(duration, IKLockMode(lockMode), target, localPosition, localRotation);
    } else {
        trackedBody->LockLeftHandToProxy(duration, IKLockMode(lockMode), target, localPosition, localRotation);
    }
}

void AvatarBase::OnUnlockPoseableHand(HandID hand) {
    if (!trackedBody) return;
    if (hand == HandID::Right) {
        trackedBody->UnlockRightHand();
    } else {
        trackedBody->UnlockLeftHand();
    }
}

// Returns the length of the gesture, or 0 without a body. It starts nothing on this copy; only the
// local player's call makes the others play it through PlayGesture.
float AvatarBase::PlayAnimation(Gesture gestureAnim) {
    if (IsLocalPlayer() && netView) netView->Call(&AvatarBase::PlayGesture, To::Others, gestureAnim);
    return trackedBody ? trackedBody->GetLengthOfGestureAnimation(gestureAnim) : 0.0f;
}

void AvatarBase::PlayGesture(Gesture gestureAnim) {
    if (IsLocalPlayer() || !trackedBody || !IsEnumMember(gestureAnim)) return;
    trackedBody->PlayGesture(gestureAnim);
}

// Only the master client sends this, so that one request goes out for each avatar instead of one
// from every client. Spectators are passed over.
void AvatarBase::HideCharacters(bool destroyGuns) {
    if (!Network::InRoom() || !Network::IsMasterClient()) return;
    for (int i = 0; i < allAvatars.Count(); ++i) {
        const Ref<AvatarBase> avatar = allAvatars[i];
        if (avatar && !avatar->isSpectator && avatar->netView) {
            avatar->netView->Call(&AvatarBase::HideCharacterModels, To::All, destroyGuns);
        }
    }
}

void AvatarBase::HideCharacterModels(bool destroyGuns) {
    HideModels(destroyGuns);
}

// The event is raised for the local player only, and destroyGuns goes no further than its
// listeners. Hiding the body happens on every kind of avatar that has one.
void AvatarBase::HideModels(bool destroyGuns) {
    if (IsLocalPlayer()) OnHideLocalPlayerModels.Raise(this, destroyGuns);
    if (trackedBody) trackedBody->SetModelVisibility(false);
}

void AvatarBase::UpdateLocomotion() {
    if (IsMine() || !receivedData || !trackedBody) return;
    const Vec3 body = trackedBody->Position();
    // Only the height comes from the network; x and z come from where the body stands on this
    // copy. With the body at (2, 0.3, 5) and a received height of 0.1, the root heads for (2, 0.1,
    // 5).
    targetRootPosition = Vec3(body.x, networkCharacterY, body.z);
    Interpolate(targetRootPosition, trackedBody->Rotation());
}

// Moves the root towards the target, carries the stored network poses along with it, and then sets
// them as anchors. That order matters, since the anchors must match the root of this frame. A dead
// body is left where it is.
void AvatarBase::Interpolate(Vec3 targetPosition, Quat targetRotation) {
    if (!trackedBody || !trackedBody->isAlive) return;

    Object& root = GetObject();
    const Vec3 p0 = root.Position();
    const Quat r0 = root.Rotation();
    // At 0.4 m the squared distance is 0.16, so the root glides: with a frame of 1/60 s, t is 0.5
    // and it moves 0.2 m. From 1 m on it jumps, so a teleport is not drawn as a slide.
    if (SqrDistance(p0, targetPosition) < kSnapDistanceSqr) {
        const float t = Clamp01(kRootFollowRate * Time::Delta());
        root.SetPosition(Lerp(p0, targetPosition, t));
        root.SetRotation(Slerp(r0, targetRotation, t));
    } else {
        root.SetPosition(targetPosition);
        root.SetRotation(targetRotation);
    }

    const Vec3 p1 = root.Position();
    const Vec3 d = p1 - p0;
    // The turn made in this frame, in world space: q * r0 gives the new rotation.
    const Quat q = root.Rotation() * Inverse(r0);
    // Without a turn, a root that moves 0.2 m along x takes a hand from x = 1 to x = 1.2. The
    // stored poses are changed in place, so these shifts add up over the frames until ReadStream
    // overwrites them.
    const auto follow = [&](Vec3& position, Quat& rotation) {
        position = p1 + q * (position - p1) + d;
        rotation = q * rotation;
    };
    follow(networkCenterEyePos, networkCenterEyeRot);
    follow(networkLeftHandPos, networkLeftHandRot);
    follow(networkRightHandPos, networkRightHandRot);
    trackedBody->SetProxyAnchor(Anchor::CenterEye, networkCenterEyePos, networkCenterEyeRot);
    trackedBody->SetProxyAnchor(Anchor::LeftHand, networkLeftHandPos, networkLeftHandRot);
    trackedBody->SetProxyAnchor(Anchor::RightHand, networkRightHandPos, networkRightHandRot);
    // Run by hand, so that the legs follow this pose in this frame.
    if (const Ref<BodyAnimatedLocomotion> locomotion = trackedBody->locomotion) {
        locomotion->SetEnabled(false);
        locomotion->LateUpdate();
    }
}

void AvatarBase::SetPlaybackFrame(const AvatarRecorder::AvatarFrame* frame, bool allowShooting, bool ignoreHandPoses) {
    using Bits = AvatarRecorder::FrameBits;
    // A null frame only switches remote IK off. The last pose and receivedData stay as they are.
    if (!frame) {
        enableRemoteIK = false;
        return;
    }
    enableRemoteIK = true;
    if (trackedBody) {
        if (!ignoreHandPoses) trackedBody->SetHandPoses(frame->lhpose, frame->rhpose);
        // Recorded poses are in the space of the body's camera rig proxy.
        if (const Ref<Object> rig = trackedBody->cameraRigProxy) {
            trackedBody->SetProxyAnchor(Anchor::CenterEye, rig->TransformPoint(frame->campos),
                                        rig->Rotation() * frame->camrot);
            trackedBody->SetProxyAnchor(Anchor::LeftHand, rig->TransformPoint(frame->lhp),
                                        rig->Rotation() * frame->lhr);
            trackedBody->SetProxyAnchor(Anchor::RightHand, rig->TransformPoint(frame->rhp),
                                        rig->Rotation() * frame->rhr);
        }
    }

    // A dead avatar still follows the recorded poses but no longer handles weapons. The steps run
    // in a fixed order: shots, grabs, reloads, holstering. Each looks up the hand's weapon anew,
    // so a shot uses what was held before this frame's grab.
    if (!isDead) {
        const auto anchored = [this](AttachPointType type) { return GetWeapon(type); };
        if (allowShooting) {
            if (frame->Has(Bits::LeftShotFired)) {
                if (const Ref<Weapon> weapon = anchored(AttachPointType::LeftHandAnchor)) weapon->Fire();
            }
            if (frame->Has(Bits::RightShotFired)) {
                if (const Ref<Weapon> weapon = anchored(AttachPointType::RightHandAnchor)) weapon->Fire();
            }
        }
        const auto grab = [this](AttachPointType holster, AttachPointType anchor) {
            // Any item in the hand blocks the grab, not just a weapon, so nothing already held is
            // displaced.
            if (GetItem(anchor)) return;
            const Ref<Weapon> weapon = GetWeapon(holster);
            const Ref<AttachPoint> point = FindAttachPoint(anchor);
            if (weapon && point) weapon->AttachTo(this, point);
        };
        if (frame->Has(Bits::LeftGunGrabbed))
            grab(AttachPointType::ThirdPersonLeftHolster, AttachPointType::LeftHandAnchor);
        if (frame->Has(Bits::RightGunGrabbed)) {
            grab(AttachPointType::ThirdPersonRightHolster, AttachPointType::RightHandAnchor);
        }
        if (frame->Has(Bits::LeftGunReloaded)) {
            if (const Ref<Weapon> weapon = anchored(AttachPointType::LeftHandAnchor)) weapon->AutoReload(true);
        }
        if (frame->Has(Bits::RightGunReloaded)) {
            if (const Ref<Weapon> weapon = anchored(AttachPointType::RightHandAnchor)) weapon->AutoReload(true);
        }
        if (frame->Has(Bits::LeftGunHolstered)) {
            HolsterWeapon(anchored(AttachPointType::LeftHandAnchor), AttachPointType::ThirdPersonLeftHolster, true);
        }
        if (frame->Has(Bits::RightGunHolstered)) {
            HolsterWeapon(anchored(AttachPointType::RightHandAnchor), AttachPointType::ThirdPersonRightHolster, true);
        }
    }
    // Lets UpdateLocomotion run for a played-back copy that has never had a network update.
    receivedData = true;
}

// Does the same as passing a null frame to SetPlaybackFrame.
void AvatarBase::StopPlayback() {
    enableRemoteIK = false;
}

}  // namespace qh
