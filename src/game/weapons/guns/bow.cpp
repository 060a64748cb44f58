/*
 * Runs a bow that shoots when its string is let go. Each late frame the holder's client works from
 * its own two hands: the bow trails one, the nock follows the other, and a release past half the
 * draw shoots. String and arrow changes go to all clients as messages, and the arrows fade in
 * answer to those, on the holder's client too. Other clients pose the bow from the hand anchors
 * alone. Both paths bend limbs and string to wherever pullPoint is, so that point has to be placed
 * first.
 */
#include "game/weapons/guns/bow.h"

#include "engine/animation/ik/limb_ik.h"
#include "engine/physics/collision.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "game/avatar/avatar_player.h"
#include "game/body/body_types.h"
#include "game/core/game_utils.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/handles/string_handle.h"
#include "game/hands/haptics_manager.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/weapons/chamber_slot.h"

namespace qh {
namespace {

constexpr std::string_view kDissolve = "_Dissolve";
constexpr float kArrowFadeSecs = 0.4f;
constexpr float kNearClipWhileHeld = 0.01f;  ///< metres, so that a nock at the eye is not cut away
constexpr float kSmoothSecs = 0.1f;
constexpr float kDrawBreakAngle = 45.0f;  ///< degrees off the line through both hands that a draw may stray
constexpr float kRollForThree = 70.0f;    ///< degrees of the bow hand's roll that nock three arrows
constexpr float kRollForOne = 35.0f;      ///< and below which one is back

}  // namespace

void Bow::Describe(Type<Bow>& type) {
    QH_FIELDS(type.Base<Weapon>(), reloadTime, bow, pullPoint, relaxedPullPoint, arrowPivotLeft, arrowPivotRight,
              upperKnot, lowerKnot, stringHandleLeft, stringHandleRight, upperIK, lowerIK, stringBase, stringUpper1,
              stringUpper2, stringLower1, stringLower2, stringUpperAxis, stringLowerAxis, maxPull, pullFalloff,
              neckHeight, shoulderWeightByDistance, aimHorizontalOffset, aimVerticalOffset, aimZOffset, muzzleTop,
              muzzleCenter, muzzleBottom, singleShotSound, tripleShotSound, singleArrowKnockSound,
              tripleArrowKnockSound);
    type.Remote("OnBowMessage", &Bow::OnBowMessage, Sender::Owner);
    GroundImpactSound::DescribeFields(type);
}

void Bow::OnCreate() {
    Weapon::OnCreate();
    for (const Ref<StringHandle>& string : {stringHandleLeft, stringHandleRight}) {
        if (!string) continue;
        string->allowPickup = false;
        string->Init(*this);
    }
    // Taken before any draw has moved the point; SpringHome and AimRemotely bring it back here.
    if (pullPoint) defaultPullPoint = pullPoint->LocalPosition();
    for (const Ref<LimbIK>& limb : {upperIK, lowerIK}) {
        if (limb) limb->SetEnabled(false);  // solved by hand, below
    }
    // ResetBones lists the bones in this same order, and the saved poses are matched by index, so
    // the two lists must change together.
    const std::array bones{stringBase, stringUpper1, stringUpper2, stringLower1, stringLower2};
    for (size_t i = 0; i < bones.size(); ++i) {
        if (!bones[i]) continue;
        stringLocalPositions[i] = bones[i]->LocalPosition();
        stringLocalRotations[i] = bones[i]->LocalRotation();
    }
}

void Bow::OnStart() {
    // OnPreDestroy sets this and it silences the bow's messages, so a bow that starts again has to
    // clear it.
    preDestroy = false;
    Weapon::OnStart();
    arrowMaterials.clear();
    for (const Ref<ChamberSlot>& slot : slots) {
        const Ref<Renderer> renderer = slot->GetComponentInChildren<Renderer>();
        std::shared_ptr<Material> material = renderer ? renderer->OwnMaterial() : nullptr;
        if (material) material->SetFloat(kDissolve, dissolved);
        // Pushed even when null, so that index i means the same arrow here and in slots.
        arrowMaterials.push_back(std::move(material));
    }
    SetArrowCount(0);
}

void Bow::InitTransforms() {
    const Ref<Object> body = GetObject().Find("body");
    if (!body) {
        Log::Error("[Bow] bow transforms set up wrong or missing!");
    } else {
        trigger = body->Find("trigger");
        hammer = body->Find("hammer");
        chamber = ejector = body->Find("Pull Point/chamber");
    }
    // The string's length at rest, measured while the limbs are still straight. UpdateBones takes
    // any path longer than this as draw.
    if (upperKnot && lowerKnot) stringLength = Distance(upperKnot->Position(), lowerKnot->Position());
}

// Holding and letting go.

void Bow::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    Weapon::AttachTo(owner, attachPoint);
    // With no local hand on the bow, only the anchor is kept, for AimRemotely to work from. A
    // point that is not the left hand counts as right.
    if (!currentHand) {
        currentHandRemote = attachPoint ? Ref<Object>(&attachPoint->GetObject()) : nullptr;
        isLeft = attachPoint && attachPoint->pointType == AttachPointType::LeftHandAnchor;
        return;
    }
    Hand& hand = *currentHand;
    isLeft = hand.leftHand;
    // The eye on the side of the drawing hand does the aiming: a bow in the left hand is drawn
    // with the right, and aimed with the right eye.
    leadEye = isLeft ? CameraTracker::rightEyeAnchor() : CameraTracker::leftEyeAnchor();
    otherHand = HandController::GetHand(isLeft ? HandID::Right : HandID::Left);
    leadHandModel = hand.GetHandModel();
    if (const Ref<Camera> camera = Camera::Main()) {
        lastNearClipPlane = camera->nearClip;
        camera->nearClip = kNearClipWhileHeld;
    }
    // Only the free hand may take the string, so the handle on the holding hand's side is shut and
    // the other opened.
    if (const Ref<StringHandle> ownSide = isLeft ? stringHandleLeft : stringHandleRight) ownSide->allowPickup = false;
    if (const Ref<StringHandle> otherSide = isLeft ? stringHandleRight : stringHandleLeft)
        otherSide->allowPickup = true;

    Object& self = GetObject();
    // The trailing starts from where the bow is now. Without this it would glide in from the place
    // where it was last held.
    lastPosition = Position();
    lastRotation = Rotation();
    defaultLocalPosition = self.LocalPosition();
    defaultLocalRotation = self.LocalRotation();
    if (leadHandModel) {
        // The hand model's pose as seen from the bow. AimLocally applies it every frame, so the
        // hand stays on the grip while the bow lags behind the real hand.
        leadHandRelativePosition = self.InverseTransformPoint(leadHandModel->Position());
        leadHandRelativeRotation = Inverse(Rotation()) * leadHandModel->Rotation();
    }
    shoulderWeight = 0.0f;
    if (pullPoint) pullPoint->SetLocalPosition(defaultPullPoint);
    pullPointV = kZero;
}

void Bow::DetachFrom(Ref<AttachPoint> attachPoint) {
    // Kept from before the base class detaches, because the camera and hand model are put back
    // afterwards and need to know which hand it was.
    const Ref<Hand> holding = currentHand;
    if (holding && currentOwner) currentOwner->SetIKMode(IKMode::Normal);
    Weapon::DetachFrom(attachPoint);
    if (!IsMine()) {
        currentHandRemote = nullptr;
        return;
    }
    for (const Ref<StringHandle>& string : {stringHandleLeft, stringHandleRight}) {
        if (string) string->allowPickup = false;
    }
    if (const Ref<Camera> camera = Camera::Main(); camera && holding) camera->nearClip = lastNearClipPlane;
    ResetBones();
    // A bow dropped at more than half draw would otherwise shoot as soon as it was held again,
    // since AimLocally takes a leftover pull for a release.
    pullProgress = secHandWeight = 0.0f;
    if (holding && holding->GetHandModel()) holding->GetHandModel()->SetLocalPose(kZero, kIdentity);
    ChangeArrowState(ArrowState::Hidden);
}

void Bow::StringHandledGrabbed(StringHandle& handle, Ref<AttachPoint> /*attachPoint*/) {
    if (!IsMine()) return;
    if (currentOwner) currentOwner->SetIKMode(isLeft ? IKMode::BowLeft : IKMode::BowRight);
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // The hand travels as an avatar's view ID and an anchor type, from which each client finds its
    // own object for it.
    const AttachPointType point =
        &handle == stringHandleLeft.Get() ? AttachPointType::LeftHandAnchor : AttachPointType::RightHandAnchor;
    SendBowMessage(BowMsg::GrabbedString, 0, local ? local->ViewID() : -1, int(point));
}

void Bow::StringHandleReleased() {
    if (!IsMine()) return;
    if (currentOwner) currentOwner->SetIKMode(IKMode::Normal);
    if (!preDestroy) SendBowMessage(BowMsg::ReleasedString, 0, -1, -1);
}

void Bow::OnPreDestroy() {
    Weapon::OnPreDestroy();
    // Set before the handles are released, so that what the releases set off sends no messages
    // from a bow that is going away.
    preDestroy = true;
    for (const Ref<StringHandle>& string : {stringHandleLeft, stringHandleRight}) {
        if (string) string->ReleaseFromHand();
    }
    StringHandleReleased();
    // The braced list holds copies of both references, so the loop does not depend on currentHand
    // staying set while the items are dropped.
    for (const Ref<Hand>& hand : {currentHand, otherHand}) {
        if (!hand) continue;
        hand->UnlockPoseableHand();
        hand->DropCurrentItem();
    }
}

// Messages.

void Bow::SendBowMessage(BowMsg msg, int parm0, int viewID, int pointType) {
    if (IsMine() && netView) netView->Call(&Bow::OnBowMessage, To::All, int(msg), parm0, viewID, pointType);
}

void Bow::OnBowMessage(int msg, int parm0, int viewID, int pointType) {
    switch (BowMsg(msg)) {
        case BowMsg::ChangeArrowState: {
            // The number comes from the network, and one outside the enum is dropped before it can
            // become the state.
            if (!IsEnumMember(ArrowState(parm0))) return;
            arrowState = ArrowState(parm0);
            return SetArrowCount(arrowState == ArrowState::Hidden ? 0 : arrowState == ArrowState::OneShot ? 1 : 3);
        }
        case BowMsg::ReleasedString: otherHandRemote = nullptr; return;
        case BowMsg::GrabbedString: {
            const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
            const auto type = AttachPointType(pointType);
            if (!avatar) {
                return Log::Error("[Bow] ERROR - couldn't find viewID {} for AttachPoint ({}) on {}", viewID,
                                  EnumName(type), Name());
            }
            const Ref<AttachPoint> point = IsEnumMember(type) ? avatar->FindAttachPoint(type) : nullptr;
            if (!point) return Log::Error("[Bow] ERROR - couldn't find {} on {}", EnumName(type), avatar->Name());
            otherHandRemote = point->GetObject();
            return;
        }
        default: return;
    }
}

// Changes the state but not the look: the arrows fade when the message arrives. Calling it with
// the present state sends nothing.
void Bow::ChangeArrowState(ArrowState state) {
    if (state != arrowState) {
        if (!preDestroy) SendBowMessage(BowMsg::ChangeArrowState, int(state), -1, -1);
        arrowState = state;
    }
    // Hiding leaves tripleShot alone, so Rearm can bring back as many arrows as were shot.
    if (state != ArrowState::Hidden) tripleShot = state == ArrowState::ThreeShot;
}

void Bow::SetArrowCount(int count) {
    if (arrowMaterials.empty()) return;
    for (size_t i = 0; i < arrowMaterials.size(); ++i) {
        const std::shared_ptr<Material>& material = arrowMaterials[i];
        if (!material) continue;
        // Our dissolve leaves specks at the hidden value, so a hidden arrow is not drawn at all.
        const Ref<Renderer> renderer = slots[i]->GetComponentInChildren<Renderer>();
        const auto fade = [material, renderer](float value) {
            material->SetFloat(kDissolve, value);
            if (renderer) renderer->SetEnabled(value < dissolved);
        };
        const Ref<Object> arrow = slots[i]->GetObject();
        // The first `count` slots show. Going from three to one, slot 0 stays and the other two
        // fade out over 0.4 seconds.
        if (int(i) < count) {
            Tweens::Value(arrow, material->GetFloat(kDissolve), 0.0f, kArrowFadeSecs, {this, fade});
        } else if (count > 0) {
            Tweens::Value(arrow, material->GetFloat(kDissolve), dissolved, kArrowFadeSecs, {this, fade});
        } else {
            // With no arrows left they vanish at once, as after a shot. A fade still running has
            // to be cancelled first, or it would go on to draw the arrow again.
            Tweens::Cancel(arrow);
            fade(dissolved);
        }
    }
    const Ref<Object> first = slots.empty() ? nullptr : Ref<Object>(&slots.front()->GetObject());
    if (count == 3) PlayGunSound(tripleArrowKnockSound, first);
    if (count == 1) PlayGunSound(singleArrowKnockSound, first);
}

// Shots.

void Bow::FireBullet() {
    // The base class shoots once per call, from the cached muzzle, so three arrows take three
    // calls with the muzzle changed between them. The centre one is put back at the end.
    if (tripleShot) {
        PlayGunSound(tripleShotSound);
        for (const Ref<Object>& muzzle : {muzzleTop, muzzleCenter, muzzleBottom}) {
            cachedMuzzleTransform = muzzle;
            Weapon::FireBullet();
        }
        cachedMuzzleTransform = muzzleCenter;
    } else {
        PlayGunSound(singleShotSound);
        Weapon::FireBullet();
    }
    ChangeArrowState(ArrowState::Hidden);
    CallAfter(reloadTime, &Bow::Rearm);
}

// Runs reloadTime after the shot. If the bow has been let go by then, the arrows stay hidden.
void Bow::Rearm() {
    if (currentHand) ChangeArrowState(tripleShot ? ArrowState::ThreeShot : ArrowState::OneShot);
}

// Aiming.

void Bow::OnLateFrame() {
    if (IsMine()) {
        AimLocally();
    } else {
        AimRemotely();
    }
    // The base class comes last, so that it finds the bow already in this frame's pose.
    Weapon::OnLateFrame();
}

void Bow::AimLocally() {
    if (!currentHand) return;
    const Hand& hand = *currentHand;
    const Ref<Object> eye = leadEye ? leadEye : CameraTracker::centerEyeAnchor();
    const Vec3 eyePosition = eye ? eye->Position() : hand.Position();
    const Quat eyeRotation = eye ? eye->Rotation() : hand.Rotation();

    bool drawing = otherHand && otherHand->IsGrabbingItem() && otherHand->CurrentItem().As<StringHandle>();
    if (drawing) {
        // The bow hand's forward, tilted 30 degrees about its right axis, is compared with the
        // line from the drawing hand to the bow hand. Past 45 degrees the string slips from the
        // drawing hand.
        const Vec3 along = hand.Rotation() * AngleAxis(30.0f, kRight) * kForward;
        if (Angle(along, hand.Position() - otherHand->Position()) > kDrawBreakAngle) {
            otherHand->DropCurrentItem();
            // Zeroed so that the code below does not see a release past half draw and shoot.
            pullProgress = 0.0f;
            StringHandleReleased();
            drawing = false;
        }
    }
    secHandWeight = SmoothDamp(secHandWeight, drawing ? 1.0f : 0.0f, secHandWeightV, kSmoothSecs, Time::Delta());

    float roll = GameUtils::RollAngle(hand.Rotation() * kUp, eyeRotation * kForward);
    // Turned over for the right hand, so that one pair of limits serves both.
    if (!isLeft) roll = -roll;
    // The gap between the limits keeps the count from flickering: at 50 degrees the bow stays with
    // one arrow or three, whichever it had.
    if (!tripleShot && roll > kRollForThree) ChangeArrowState(ArrowState::ThreeShot);
    if (roll < kRollForOne && tripleShot) ChangeArrowState(ArrowState::OneShot);

    TrailTheHand();
    if (drawing) {
        Draw(eyePosition, eyeRotation);
    } else {
        // pullProgress still holds the value of the last drawn frame. With a maxPull of 0.5 m,
        // letting go more than 0.25 m beyond rest shoots. It is zeroed just after, so one release
        // gives one shot.
        if (pullProgress > 0.5f) {
            Fire();
            secHandWeight = 0.0f;
        }
        shoulderWeight = pullProgress = 0.0f;
        SpringHome();
    }
    if (pullPoint) UpdateBones(pullPoint->Position());
    LookAlongTheArrow();

    if (!leadHandModel) leadHandModel = hand.GetObject().Find(isLeft ? "LeftHandModel" : "RightHandModel");
    if (leadHandModel) {
        leadHandModel->SetPose(GetObject().TransformPoint(leadHandRelativePosition),
                               Rotation() * leadHandRelativeRotation);
    }
}

// At rest the bow trails the hand; while drawn it follows it exactly.
void Bow::TrailTheHand() {
    Object& self = GetObject();
    // Back to the grip pose first, so that Position() and Rotation() below give the place where
    // the hand would have the bow now.
    self.SetLocalPose(defaultLocalPosition, defaultLocalRotation);
    const float dt = Time::Delta();
    // A secHandWeight of 1 makes the inner Lerp reach the hand, with no lag. At 0, a frame of 10
    // ms closes 20% of the gap in position, and below 10% of that in rotation.
    const Vec3 position = Lerp(Lerp(lastPosition, Position(), secHandWeight), Position(), dt * 20.0f);
    const Quat rotation = Slerp(Slerp(lastRotation, Rotation(), secHandWeight), Rotation(), dt * 10.0f);
    self.SetPose(position, rotation);
    lastPosition = position;
    lastRotation = rotation;
}

void Bow::Draw(Vec3 eyePosition, Quat eyeRotation) {
    if (!pullPoint || !relaxedPullPoint) return;
    pullPoint->SetLocalPosition(defaultPullPoint);
    const float rest = Distance(relaxedPullPoint->Position(), Position());
    const Vec3 drawn = otherHand->Position() - Position();
    const float reach = Length(drawn);
    // Taken from the real hand, before the nock is eased or anchored, so neither of those changes
    // whether a release shoots. It can exceed 1.
    pullProgress = std::max(reach - rest, 0.0f) / maxPull;
    const Vec3 beyond = drawn - Normalized(drawn) * rest;
    // The nock falls behind the hand by the square of the draw, so the string seems to stiffen.
    // With a falloff of 0.75, a hand 0.2 m beyond rest loses 0.03 m, and one at 0.4 m loses 0.12
    // m.
    Vec3 nock = otherHand->Position() - beyond * Length(beyond) * pullFalloff;
    const Vec3 fromBow = nock - Position();
    if (Length(fromBow) > rest + maxPull) nock = Position() + Normalized(fromBow) * (rest + maxPull);
    pullPoint->SetPosition(nock);
    UpdateHaptics(reach);

    const Vec3 forward = eyeRotation * kForward;
    // A guess at the shoulder from the head alone: neckHeight below the eye and 0.15 m behind it.
    // The nearer or farther the drawing hand is, the more or less the curve draws the nock to a
    // steady point by the eye.
    const Vec3 shoulder = eyePosition + kDown * neckHeight - forward * 0.15f;
    Vec3 side = Normalized(ProjectOnPlane(eyeRotation * kRight, kUp));
    if (isLeft) side = -side;
    // Three arrows are never drawn to the eye; the nock then stays with the hand.
    const float anchorWeight =
        tripleShot ? 0.0f : shoulderWeightByDistance.Evaluate(Distance(otherHand->Position(), shoulder));
    shoulderWeight = SmoothDamp(shoulderWeight, anchorWeight, shoulderWeightV, kSmoothSecs, Time::Delta());
    const Vec3 anchor = eyePosition + side * aimHorizontalOffset + kUp * aimVerticalOffset + forward * aimZOffset;
    pullPoint->SetPosition(Lerp(pullPoint->Position(), anchor, shoulderWeight));
}

void Bow::SpringHome() {
    const float dt = Time::Delta();
    if (bow) bow->SetLocalRotation(Slerp(bow->LocalRotation(), kIdentity, dt * 15.0f));
    if (pullPoint) {
        Vec3 local = pullPoint->LocalPosition();
        // A damped spring, which lets the string quiver after a shot. With 0.2 m to go and a frame
        // of 10 ms, pullPointV gains 0.08, which moves the point 0.056 m, and the Lerp then takes
        // 35% of the 0.144 m left.
        pullPointV += (defaultPullPoint - local) * dt * 40.0f;
        local += pullPointV * dt * 70.0f;
        local = Lerp(local, defaultPullPoint, dt * 35.0f);
        pullPointV = Lerp(pullPointV, kZero, dt * 15.0f);
        pullPoint->SetLocalPosition(local);
    }
    ResetBones();
}

void Bow::AimRemotely() {
    if (!currentHandRemote) return;
    if (otherHandRemote && pullPoint) {
        // Straight to the drawing hand, without the easing or the eye anchor that the holder's
        // client applies.
        pullPoint->SetPosition(otherHandRemote->Position());
        UpdateBones(pullPoint->Position());
    } else {
        if (pullPoint) pullPoint->SetLocalPosition(defaultPullPoint);
        if (bow) bow->SetLocalRotation(Slerp(bow->LocalRotation(), kIdentity, Time::Delta() * 15.0f));
        ResetBones();
    }
    LookAlongTheArrow();
}

// Turns the nock so that the arrow points at the pivot on its side of the bow. It has to follow
// UpdateBones, which may turn the bow and so its up axis.
void Bow::LookAlongTheArrow() {
    const Ref<Object> pivot = isLeft ? arrowPivotRight : arrowPivotLeft;
    if (!pullPoint || !pivot) return;
    const Vec3 up = bow ? bow->Up() : GetObject().Up();
    pullPoint->SetRotation(LookRotation(pivot->Position() - pullPoint->Position(), up));
}

void Bow::UpdateBones(Vec3 nock) {
    if (!bow || !upperKnot || !lowerKnot) return;
    const Vec3 up = bow->Up();
    // Flattened across the bow's up axis, so the body only swings round that axis to put its back
    // to the nock. A nock right on the axis gives no direction, and the body is left as it is.
    const Vec3 facing = Normalized(ProjectOnPlane(nock - bow->Position(), up));
    if (facing != kZero) bow->SetRotation(FromToRotation(-bow->Forward(), facing) * bow->Rotation());

    // The knots must be measured with the limbs at rest. Otherwise each frame would add its bend
    // to that of the last.
    ResetBones();
    const Vec3 upper = upperKnot->Position();
    const Vec3 lower = lowerKnot->Position();
    // How much longer the path through the nock is than the string; each limb tip gives half of
    // it. With knots 1.2 m apart and a nock 0.65 m from each, the excess is 0.1 m, and each tip is
    // sent 0.05 m towards the nock.
    const float excess = Distance(nock, upper) + Distance(nock, lower) - stringLength;
    Vec3 upperTip = upper, lowerTip = lower;
    if (upperIK) {
        upperIK->targetPosition = upper + Normalized(nock - upper) * excess * 0.5f;
        upperIK->Solve();
        if (upperIK->tip) upperTip = upperIK->tip->Position();
    }
    if (lowerIK) {
        lowerIK->targetPosition = lower + Normalized(nock - lower) * excess * 0.5f;
        lowerIK->Solve();
        if (lowerIK->tip) lowerTip = lowerIK->tip->Position();
    }

    // The base goes to the nock before the segments turn, since their directions are taken from
    // where they stand at that moment.
    if (stringBase) stringBase->SetPosition(nock);
    if (stringUpper1) {
        stringUpper1->SetRotation(
            FromToRotation(stringUpper1->Rotation() * stringUpperAxis, upperTip - stringUpper1->Position()) *
            stringUpper1->Rotation());
    }
    if (stringLower1) {
        stringLower1->SetRotation(
            FromToRotation(stringLower1->Rotation() * stringLowerAxis, lowerTip - stringLower1->Position()) *
            stringLower1->Rotation());
    }
    // The middle bones are placed last, halfway from the nock to each bent tip, so that the turns
    // above cannot shift them.
    if (stringUpper2) stringUpper2->SetPosition((nock + upperTip) * 0.5f);
    if (stringLower2) stringLower2->SetPosition((nock + lowerTip) * 0.5f);
}

void Bow::ResetBones() {
    for (const Ref<LimbIK>& limb : {upperIK, lowerIK}) {
        if (limb) limb->Restore();
    }
    const std::array bones{stringBase, stringUpper1, stringUpper2, stringLower1, stringLower2};
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i]) bones[i]->SetLocalPose(stringLocalPositions[i], stringLocalRotations[i]);
    }
}

void Bow::UpdateHaptics(float distanceMoved) {
    // Waits until the grab message has named the drawing hand.
    if (otherHandRemote && otherHand) HapticsManager::UpdateHaptics(otherHand->controller, distanceMoved);
}

void Bow::OnCollisionEnter(const Collision& collision) {
    PlayGroundImpact(*this, collision, SoundPriority::High);
}

}  // namespace qh
