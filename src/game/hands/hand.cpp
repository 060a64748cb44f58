/*
 * Runs what one hand holds, throws, holsters and high-fives with. When the hands may be used, a
 * frame first works out how near the hand is to its owner's holster, then takes one of three
 * paths: an empty hand looks for something to grab or draw, a weapon may go back into the holster,
 * and another item drops once the grip opens. currentItem and handBounds carry the state between
 * these steps, and allowPickup makes the grip open after a drop before it can grab again. SetOwner
 * must have run before the hand can draw or holster, since it finds the holster.
 */
#include "game/hands/hand.h"

#include "engine/physics/rigid_body.h"
#include "engine/render/effects/particle_system.h"
#include "game/app/game_switch.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/hands/hand_controller.h"
#include "game/hands/haptics_manager.h"
#include "game/hands/holster.h"
#include "game/match/game_mode.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

constexpr float maxThrowMagnitude = 12.0f;  ///< metres a second
// Walking adds only this part of its speed: an owner moving at 2 metres a second adds 1.6 to a
// throw.
constexpr float kWalkShareOfThrow = 0.8f;
// A squared distance, so 0.02 stands for about 0.14.
constexpr float kSqrHighFiveRange = 0.02f;

}  // namespace

void Hand::Describe(Type<Hand>& type) {
    QH_FIELDS(type.Base<AttachPoint>(), hand, handModelPrefab, closedFistHaptics, dropItemHaptics, highFiveSound,
              highFiveFXPrefab, highFiveHaptics, timeBetweenHighFivesSecs, useGestures, enableDebugTracking);
}

void Hand::OnCreate() {
    AttachPoint::OnCreate();
    leftHand = hand == HandID::Left;
    cameraTransform = GetObject().Find("../..");
    // An item that already sits below the hand counts as held from the start.
    currentItem = GetComponentInChildren<Grabbable>();
    handParticles = GetComponentsInChildren<ParticleSystem>();
    EmitTrail(true);
    // No high fives in the first second.
    nextHighFiveTime = Time::Now() + 1.0f;
    // Both events belong to all avatars together, so the handler itself has to sort out the local
    // player.
    AvatarBase::OnPlayerDied.Subscribe(this, [this](Ref<AvatarBase> avatar, Vec3) { OnDiedOrRespawned(avatar, true); });
    AvatarBase::OnPlayerRespawned.Subscribe(this,
                                            [this](Ref<AvatarBase> avatar, bool) { OnDiedOrRespawned(avatar, false); });
}

void Hand::OnDiedOrRespawned(Ref<AvatarBase> avatar, bool died) {
    if (!avatar || !avatar->IsLocalPlayer()) return;
    PauseGestures(avatar, died);
    // Death holsters or drops what the hands held; a round's respawn of the living leaves a drawn gun in the hand.
    if (died || !currentItem) Controllers::OpenHand(controller);
}

// Until this step has run IsRemote() holds, so held and pressed buttons read as false and a throw
// has no force.
void Hand::OnStart() {
    inputModel = InputModel::Standalone;
    controller = leftHand ? Controller::Left : Controller::Right;
    motion.Reset(GetObject());
}

void Hand::OnFrame() {
    if (CanUseHands()) {
        // Must come first: drawing and holstering below both decide by this frame's bounds.
        RecalculateHandBounds();
        if (!currentItem) {
            CheckGrab();
        } else if (HoldingWeapon()) {
            CheckHolsterWeapon();  // a weapon sees to its own dropping
        } else if (IsDroppingItem()) {
            DropCurrentItem();
        }
    }
    if (!IsRemote()) {
        const Ref<Weapon> weapon = CurrentWeapon();
        const Ref<Object> muzzle = weapon ? weapon->Muzzle() : nullptr;
        // The muzzle is given in the hand's own space. Without a weapon zero is sent, so that the
        // muzzle of a gun just put away does not linger.
        Controllers::SetMuzzle(controller, muzzle ? GetObject().InverseTransformPoint(muzzle->Position()) : kZero);
    }
    if (IsRemote()) {
        DetectOrientationGestures();
    } else {
        DetectGestures();
    }
    UpdateAnimation();
    if (IsRemote()) remoteControllerTracker.UpdateOrientation(GetLocalControllerOrientation());
}

// Menu mode is tested before the owner, because menus can be used with no owner at all. In play
// the owner must be alive and have a body that is not a ghost.
bool Hand::CanUseHands() const {
    if (!HandController::ReadyToInteractWithWorld() || GameManager::IsPaused()) return false;
    if (HandController::IsMenuMode()) return true;
    return owner && !owner->IsDead() && owner->Body() && !owner->Body()->ghostEnabled;
}

void Hand::SetOwner(AvatarPlayer& avatar) {
    owner = avatar;
    (leftHand ? avatar.leftHandModel : avatar.rightHandModel) = handModelObject;
    const AttachPointType side = leftHand ? AttachPointType::LeftHolster : AttachPointType::RightHolster;
    if (const Ref<AttachPoint> point = avatar.FindAttachPoint(side, true)) holster = point.As<Holster>();
}

bool Hand::OwnerIsDead() const {
    return owner && owner->IsDead();
}

// The two flags and the owner's invulnerability are separate reasons. Clearing one leaves the
// others in force.
bool Hand::ForceDryFire() const {
    if (forcingDryFire || FenceDryFire) return true;
    return owner && owner->IsAvatarInvulnerable() && GameMode::DryfireWhenInvulnerable();
}

Ref<Weapon> Hand::CurrentWeapon() const {
    return currentItem.As<Weapon>();
}

bool Hand::HasWeaponOrHolsteredWeapon() const {
    return HoldingWeapon() || (holster && holster->HoldingWeapon());
}

// The second test runs only inside the first, so the bounds go from None through NearHolster to
// Holstering. The owner hears of them only while the hand is empty and the holster is not, but
// handBounds keeps the real value, which CheckHolsterWeapon needs with a weapon in the hand.
void Hand::RecalculateHandBounds() {
    handBounds = HandBounds::None;
    if (holster && holster->HandInBounds(Position(), false)) {
        handBounds = holster->HandInBounds(Position(), true) ? HandBounds::Holstering : HandBounds::NearHolster;
    }
    const bool canDraw = !currentItem && holster && !holster->IsEmpty();
    if (owner) owner->SetHandBounds(hand, canDraw ? handBounds : HandBounds::None);
}

void Hand::CheckGrab() {
    const bool weaponsEnabled = IsOn(&GameManager::EnableWeapons);
    // True just for the first call that finds weapons enabled after one that did not, as the
    // exchange stores the new state at once.
    const bool justEnabled = !std::exchange(lastEnableWeapons, weaponsEnabled) && weaponsEnabled;
    // No head start in a duel for a grip that was closed before the signal.
    if (justEnabled && GameMode::CurrentGameType() == GameModeType::QuickDraw) allowPickup = false;
    if (OwnerIsDead() && !IsOn(&GameManager::EnableColocation)) return;

    // After a drop allowPickup is false, so a grip still at 0.6 grabs nothing. Once it falls to
    // 0.1 the flag is set again, and the next squeeze past 0.5 grabs.
    allowPickup = allowPickup || GetGrabTrigger() < dropThreshold;
    const bool grab = allowPickup && IsGrabTriggerPressed();
    if (grab) {
        const Ref<Grabbable> closest = Grabbable::FindClosestForPickup(fingersHandle);
        // With weapons off, other items can still be taken. A null closest gets through, and
        // PickupItem ignores it.
        if (weaponsEnabled || !closest.As<Weapon>()) PickupItem(closest);
    }
    // The grab above may have filled the hand, so a nearby item goes before the holstered one.
    if (weaponsEnabled && !currentItem && holster) CheckUnholster(grab);
}

// The haptics play once as the holster comes into reach, and are armed again when a later call
// finds it out of reach. With auto unholster on, a living owner has it in reach anywhere.
void Hand::CheckUnholster(bool grab) {
    const bool inReach = handBounds != HandBounds::None || (IsOn(&GameManager::EnableAutoUnholster) && !OwnerIsDead());
    if (inReach && !holsterHapticsPlayed) HapticsManager::PlayHaptics("holster_near", controller);
    holsterHapticsPlayed = inReach;
    if (inReach && grab) PickupItem(holster->CurrentItem());
}

// Relies on OnFrame having checked that a weapon is held. The grip must be down to 0.15 or less
// inside the inner bounds.
void Hand::CheckHolsterWeapon() {
    if (!CurrentWeapon()->allowHolstering || !IsOn(&GameManager::EnableHolstering, true)) return;
    if (!IsGrabbingWeapon() && handBounds == HandBounds::Holstering) HolsterWeapon(holster);
}

// If the holster is taken, nothing changes and the weapon stays in the hand.
void Hand::HolsterWeapon(Ref<Holster> into) {
    const Ref<Weapon> weapon = CurrentWeapon();
    if (!weapon || !into || !into->IsEmpty()) return;
    // A tween left running could go on changing the weapon after it has moved to the holster.
    Tweens::Cancel(weapon->GetObject());
    weapon->AttachTo(owner, into);
    currentItem = nullptr;
}

void Hand::AutoGrabWeapon() {
    if (!OwnerIsDead() && !currentItem && holster) PickupItem(holster->CurrentItem());
}

// A null result does not mean that the hand is empty: an item that is no weapon is picked up and
// still gives null.
Ref<Weapon> Hand::PickupItem(Ref<Grabbable> item) {
    if (!item) return nullptr;
    currentItem = item;  // a fixed handle stays where it is, and never calls Attach
    if (item->RequestOwnership()) {
        item->AquireAndAttach(owner, this);
    } else {
        item->AttachTo(owner, this);
    }
    return item.As<Weapon>();
}

void Hand::Attach(Grabbable& item) {
    Place(item, item.Handle(), leftHand);
}

void Hand::DropCurrentItem() {
    const Ref<Grabbable> item = currentItem;
    if (!item) return;
    if (const Ref<RigidBody> body = item->itemRB()) {
        // A kinematic body does not respond to forces, so this has to come before the push.
        body->SetKinematic(false);
        // A velocity change leaves mass out, so heavy and light items start equally fast but for
        // their own multiplier.
        body->AddForce(GetThrowForce() * item->GetThrowMultiplier(), ForceMode::VelocityChange);
    }
    item->DetachFrom(this);
    currentItem = nullptr;
    allowPickup = false;
    HapticsManager::PlayHaptics(dropItemHaptics, controller);
}

Vec3 Hand::GetThrowForce() const {
    if (IsRemote()) return kZero;
    Vec3 velocity = motion.Velocity();
    if (owner && IsOn(&GameManager::EnableLocomotion)) velocity += kWalkShareOfThrow * owner->Velocity();
    // Compared as squares, with 144 as the limit. A hand at 3 metres a second, walking the same
    // way at 2, gives 3 + 1.6 = 4.6 and passes unchanged.
    if (SqrLength(velocity) <= Square(maxThrowMagnitude)) return velocity;
    return Normalized(motion.Velocity()) * maxThrowMagnitude;
}

void Hand::CheckHighFives() {
    if (currentItem || Time::Now() <= nextHighFiveTime) return;
    const Ref<AttachPoint> closest = FindClosestHand(GetObject(), kSqrHighFiveRange);
    if (closest && closest != lastHighFiveHand) return HighFive(*closest);
    // The hand just met is not greeted again while it is remembered. It is forgotten after 1.5
    // seconds if a hand is still close, or after 0.5 if none is.
    if (Time::Now() - lastHighFiveTime > (closest ? 1.5f : 0.5f)) lastHighFiveHand = nullptr;
}

void Hand::HighFive(AttachPoint& other) {
    highFiveSound.PlayAt(Position());
    FXManager::StartFX(highFiveFXPrefab, Lerp(Position(), other.Position(), 0.5f), kIdentity);
    HapticsManager::PlayHaptics(highFiveHaptics, controller);
    const Ref<AvatarPlayer> partner = other.GetComponentInParent<AvatarPlayer>();
    // The square of the speed: the partner's hand is pulled along only above about 0.32.
    if (partner && SqrLength(Info().localAvgVel) > 0.1f) {
        const HandID side = other.pointType == AttachPointType::LeftHandAnchor ? HandID::Left : HandID::Right;
        partner->LockPoseableHandToTransform(side, GetObject(), 0.15f, IKLockMode::HighFive);
    }
    nextHighFiveTime = Time::Now() + timeBetweenHighFivesSecs;
    lastHighFiveTime = Time::Now();
    lastHighFiveHand = other;
}

void Hand::EnableTrail(Ref<HandVolume> volume, bool enable) {
    // A second volume that switches the trail on takes it over, and the first one's later
    // switch-off is then ignored.
    if (!enable && volume != currentHandVolume) return;
    currentHandVolume = enable ? volume : nullptr;
    EmitTrail(enable);
}

void Hand::EmitTrail(bool emit) {
    for (const Ref<ParticleSystem>& particles : handParticles) {
        if (particles) particles->emissionEnabled = emit;
    }
}

}  // namespace qh
