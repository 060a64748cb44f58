/*
 * Tests and sounds the holstering of weapons, and keeps the holsters at the waist as the head
 * moves. Holster checks whether a hand is within its box and plays a sound as a weapon goes in or
 * out. HolsterParent reads the head's transform each frame: with position tracking, FollowHeading
 * first updates `faceDir` and PlaceTracked then uses it; without, PlaceUntracked works from the
 * head's rotation alone.
 */
#include "game/hands/holster.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/xr/headset.h"
#include "game/avatar/avatar_base.h"
#include "game/core/game_utils.h"
#include "game/core/orientation.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

constexpr float kHolsteringInset = 0.05f;  ///< metres off each dimension of the box
constexpr float maxFaceAngle = 25.0f;      ///< degrees by which the holsters may lag the head
constexpr float kFaceRate = 3.0f;
constexpr Vec3 kNeck{0.0f, -0.2f, -0.1f};  ///< in the head's frame

}  // namespace

void Holster::Describe(Type<Holster>& type) {
    QH_FIELDS(type.Base<AttachPoint>(), weaponHand, holsterSound, unholsterSound, handPositionOffset, holsterRadius,
              alphaFadeRange, fadeOutTime, useHaptics, hapticsBump);
}

void Holster::OnCreate() {
    AttachPoint::OnCreate();
    collider = GetComponentInChildren<BoxCollider>();
    const bool onBody = IsHolsterType() && !IsFirstPerson();
    if (!collider && !onBody) Log::Error("[Holster] collider on holster is null!");
    if (!collider || GetComponent<RigidBody>()) return;
    GetObject().AddComponent<RigidBody>([](RigidBody& body) {
        body.SetKinematic(true);
        body.useGravity = false;
        body.angularDrag = 0.0f;
    });
}

bool Holster::HandInBounds(Vec3 point, bool holstering) const {
    if (!collider) return false;
    Bounds bounds = collider->GetBounds();
    // Both sides share the five centimetres, so holstering needs the hand 2.5 centimetres deeper
    // at each face than drawing does.
    if (holstering) bounds.Expand(-kHolsteringInset);
    return bounds.Contains(point);
}

bool Holster::HoldingWeapon() const {
    return currentItem.As<Weapon>() != nullptr;
}

void Holster::ReloadHolsteredWeapon() {
    if (const Ref<Weapon> weapon = currentItem.As<Weapon>()) weapon->AutoReload(false);
}

void Holster::Attach(Grabbable& item) {
    AttachPoint::Attach(item);
    PlayFor(item, holsterSound);
}

void Holster::Detach(Grabbable& item) {
    // Comes before the base detaches the item, since PlayFor still needs its owner.
    PlayFor(item, unholsterSound);
    AttachPoint::Detach(item);
}

void Holster::PlayFor(Grabbable& item, SoundRef sound) const {
    if (!dynamic_cast<Weapon*>(&item) || !item.CurrentOwner() || item.CurrentOwner()->IsBot()) return;
    if (GameMode::IsValid() && !GameMode::RoundStarted()) return;
    if (HandController::EnableHolsterSounds()) sound.PlayAt(Position());
}

void HolsterParent::Describe(Type<HolsterParent>& type) {
    QH_FIELDS(type, pitchLimit, smoothingSpeed, minimumLocalHeight, rotationOffset, mobilePositionOffset,
              positionOffset);
}

void HolsterParent::OnCreate() {
    trackingTransform = GetObject().Find("../../TrackingSpace/CenterEyeAnchor");
    TransformExtensions::SetLayerRecursive(GetObject(), Layer::IgnoreRaycast);
}

void HolsterParent::OnFrame() {
    if (!trackingTransform) return;
    if (Headset::Settings().usePositionTracking) {
        FollowHeading();
        PlaceTracked();
    } else {
        PlaceUntracked();
    }
}

void HolsterParent::FollowHeading() {
    // With the head's up in it, this still points ahead when the player looks straight down.
    const Vec3 heading = Flattened(Normalized(trackingTransform->Forward() + trackingTransform->Up()) * 0.5f);
    const Vec3 seen = Inverse(LookRotation(faceDir)) * heading;
    const float angle = std::atan2(seen.x, seen.z) * kRadToDeg;
    // Whatever exceeds the 25 degrees is made up at once: a head 40 degrees to the side turns
    // `faceDir` by 15, and one at 20 by nothing. The slerp then closes the rest slowly.
    faceDir = AngleAxis(angle - Clamp(angle, -maxFaceAngle, maxFaceAngle), kUp) * faceDir;
    faceDir = Flattened(Slerp(faceDir, heading, Time::Delta() * kFaceRate));
}

void HolsterParent::PlaceTracked() {
    Object& object = GetObject();
    const Object& parent = *object.Parent();
    Vec3 waist = trackingTransform->TransformPoint(kNeck);
    // Only the neck's horizontal place is kept. The height hangs from the head in world space, so
    // the neck's dip when the head tilts does not reach it.
    waist.y = trackingTransform->Position().y + positionOffset.y;
    waist = parent.InverseTransformPoint(waist);
    waist.y = std::max(waist.y, minimumLocalHeight);

    // `faceDir` is in world space, but the pose is set relative to the parent.
    const Quat facing = Inverse(parent.Rotation()) * LookRotation(faceDir) * rotationOffset;
    const float t = Time::Delta() * smoothingSpeed;
    object.SetLocalPose(Lerp(object.LocalPosition(), waist, t), Slerp(object.LocalRotation(), facing, t));
}

void HolsterParent::PlaceUntracked() {
    Object& object = GetObject();
    const Quat target = CameraMathUtils::GetRollAdjustedPlanarOrientation(trackingTransform->Rotation());
    // Takes the new target only when it differs in heading, the y part of the relative rotation;
    // otherwise the last one stands.
    if ((Inverse(target) * CameraMathUtils::GetPlanarOrientation(Rotation())).y != 0.0f) targetRotation = target;
    object.SetRotation(Lerp(Rotation(), targetRotation * rotationOffset, 0.25f));
    object.SetLocalPosition(mobilePositionOffset);
    // Forward already has the new rotation in it here, and setting the local position afresh each
    // frame keeps the two centimetres from adding up.
    object.SetPosition(Position() - Forward() * 0.02f);
}

}  // namespace qh
