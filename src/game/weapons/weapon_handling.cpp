/*
 * Moves a gun between hands, holsters and the ground, and keeps its grip, heat and power-up state.
 * AttachTo and DetachFrom mirror each other in events and colliders, and what depends on the hand
 * is undone before the base class detaches. A dropped gun either falls or goes through
 * AutoHolster, which lets it fly from the hand and hands it to its owner's holster when the flight
 * ends. autoHolstering marks that flight and keeps the gun from being grabbed in the middle of it.
 */
#include "engine/physics/collider.h"
#include "engine/render/components/renderer.h"
#include "game/app/game_switch.h"
#include "game/avatar/avatar_base.h"
#include "game/core/game_utils.h"
#include "game/hands/hand.h"
#include "game/hands/holster.h"
#include "game/match/game_variables_manager.h"
#include "game/presentation/visibility/cullable_object.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

using enum AttachPointType;

constexpr float kHolsterFlightSecs = 0.1f;
// A frame of 0.01 s takes away a fifth of the remaining angle.
constexpr float kStraighteningRate = 20.0f;  ///< the share of the angle, a second

}  // namespace

void Weapon::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    Grabbable::AttachTo(owner, attachPoint);
    if (!attachPoint) return;
    // The timer spares only a gun in a hand, so without this a dropped gun put in a holster would
    // still be destroyed.
    CancelCalls(&Weapon::DelayedAutoDestroy);

    if (IsCarriedByPerson()) {
        // The event is raised for hands as well; its last argument is true when no hand holds the
        // gun.
        OnWeaponHolstered.Raise(*this, attachPoint, !currentHand);
        if (currentHand && cullableObject && owner->IsLocalPlayer()) cullableObject->DisableFirstPersonCulling();
        if (currentHand) SubscribeToEvents(true);
        SetupReloadGestures(attachPoint);
    }
    // Counts as a finished reload, so that the motion of grabbing the gun does not open the
    // chamber at once.
    lastReloadFinished = Time::Now();
    const bool open = chamberState != ChamberState::Closed && chamberState != ChamberState::Closing;
    // Gestures work only in a hand, so nothing else would close an open gun once it is holstered.
    if (open && attachPoint.As<Holster>()) FinishReload();
    EnableColliders(false);
}

void Weapon::DetachFrom(Ref<AttachPoint> attachPoint) {
    if (currentHand) {
        // The hand's events can be unsubscribed only while currentHand still names it.
        SubscribeToEvents(false);
        EnableLateUpdate(true);  // it may leave in mid-recoil
        OnWeaponDropped.Raise(*this);
    }
    Grabbable::DetachFrom(attachPoint);
    EnableColliders(true);
}

void Weapon::EnableColliders(bool enable) {
    for (const Ref<Collider>& collider : colliders) {
        if (collider) collider->SetEnabled(enable);
    }
}

void Weapon::SubscribeToEvents(bool subscribe) {
    // A repeated call with the same value does nothing, so no handler is subscribed twice.
    if (std::exchange(subscribedToEvents, subscribe) == subscribe) return;
    const auto listen = [&](auto& event, auto handler) {
        subscribe ? event.Subscribe(this, handler) : event.Unsubscribe(this, handler);
    };
    if (currentHand) {
        listen(currentHand->OnReloadGesture, &Weapon::OnHandGesture);
        listen(currentHand->OnGesture, &Weapon::OnHandGesture);
    }
    listen(AvatarBase::OnPlayerRespawned, &Weapon::OnPlayerRespawned);
    listen(GameManager::OnWeaponsPoweredUp, &Weapon::GameManager_OnWeaponsPoweredUp);
}

// Refuses a bot's gun, an inactive one, one in flight to a holster and one already held. Past
// that, the gun must be this client's own or belong to the scene.
bool Weapon::IsGrabbable() const {
    if ((currentOwner && currentOwner->IsBot()) || !GetObject().IsActive() || autoHolstering || currentHand)
        return false;
    return netView && (netView->IsMine() || netView->IsSceneView());
}

// The holding hand decides; without one, the side follows from the holster or anchor the gun is
// on.
HandID Weapon::WhichHand() const {
    if (currentHand) return currentHand->hand;
    const AttachPointType type = PointType();
    if (type == RightHolster || type == RightHandAnchor || type == ThirdPersonRightHolster) return HandID::Right;
    if (type == LeftHolster || type == LeftHandAnchor || type == ThirdPersonLeftHolster) return HandID::Left;
    return HandID::Undefined;
}

// Meant to be called repeatedly: the first call changes the state, and each one passes on the
// signed angle between the gun and its hanging direction, which is the hand's forward turned by
// looseGripAngle.
void Weapon::LooseGrip() {
    if (IsGripped()) {
        gripState = GripState::LooseGrip;
        PlayGunSound(looseGripSound);
        OnGripChanged.Raise(*this, true);
    }
    if (!currentHand) return;
    const Vec3 hanging = AngleAxis(looseGripAngle, currentHand->GetObject().Right()) * currentHand->Forward();
    UpdateSpinWeapon(GameUtils::GetAngleSigned(hanging, Forward(), -GetObject().Right()));
}

// Works over several calls, each turning the gun by a share of the angle still left: at 90 degrees
// and 0.01 s, by 18. The grip becomes firm only within one degree of the hand's pose.
void Weapon::FirmGrip() {
    if (IsGripped() || !currentHand) return;
    Object& object = GetObject();
    const float angle = GameUtils::GetAngleSigned(currentHand->Forward(), Forward(), -object.Right());
    // Turning about the trigger keeps the gun on the finger.
    object.RotateAround(trigger ? trigger->Position() : Position(), object.Right(),
                        angle * Time::Delta() * kStraighteningRate);
    if (Angle(object.LocalRotation(), kIdentity) > 1.0f) return;

    gripState = GripState::FirmGrip;
    PlayGunSound(firmGripSound);
    StopSpinWeapon();
    OnGripChanged.Raise(*this, false);
}

void Weapon::CheckDropping() {
    if (!currentHand || currentHand->OwnerIsDead() || !currentHand->IsDroppingItem()) return;
    // A gun that may be holstered is not let fall here, so it gets no destruction timer.
    if (allowHolstering) return AutoHolster(true);
    currentHand->DropCurrentItem();
    if (autoDestroySecs > 0.0f) CallAfter(autoDestroySecs, &Weapon::DelayedAutoDestroy);
}

void Weapon::DelayedAutoDestroy() {
    if (!currentHand) DestroyItem();
}

void Weapon::AutoHolster(bool playSounds) {
    if (!IsOn(&GameManager::EnableHolstering, true)) return;
    // Kept apart from currentOwner because the flight ends after the hand has let go.
    holsterOwner = currentOwner;
    if (!holsterOwner) return;
    // A gun in a holster is holstered: a first-person one would otherwise go to the body's right holster, where two
    // guns then share one holster and the first can no longer be taken off it.
    if (currentAttachPoint && currentAttachPoint->IsHolsterType()) return;

    if (currentHand) {
        holsterAttachPoint = PointType() == FirstPersonLeftHand ? LeftHolster : RightHolster;
    } else {
        holsterAttachPoint = PointType() == LeftHandAnchor ? ThirdPersonLeftHolster : ThirdPersonRightHolster;
    }
    const Ref<Holster> holster = holsterOwner->FindAttachPoint(holsterAttachPoint).As<Holster>();
    // Checked before the drop, so without a holster the gun stays in the hand.
    if (!holster) {
        return Log::Error("[Weapon] weapon owner {} does not have a holster: {} ", holsterOwner->Name(),
                          EnumName(holsterAttachPoint));
    }
    if (playSounds && !GameVariablesManager::GameOver()) PlayGunSound(autoHolsterSound);
    // A gun outside a hand skips the flight and is holstered at once.
    if (!currentHand) return holsterOwner->HolsterWeapon(this, holsterAttachPoint, true);

    currentHand->DropCurrentItem();
    OnWeaponDropped.Raise(*this);
    FlyToHolster(*holster);
}

void Weapon::FlyToHolster(AttachPoint& holster) {
    autoHolstering = true;
    // Tweens of an earlier flight would pull the gun elsewhere.
    CancelAutoHolsterTweens();
    // The holster moves with the body, so the destination is read in every step.
    const auto follow = [this, from = Position(), to = Ref<AttachPoint>(holster)](float progress) {
        if (to) GetObject().SetPosition(Lerp(from, to->GetAttachPosition(), progress));
    };
    autoHolsterMove = Tweens::Value(GetObject(), 0.0f, 1.0f, kHolsterFlightSecs, {this, follow});
    // Unlike the position, the angles are read once, at the start.
    autoHolsterRotate = Tweens::Rotate(GetObject(), holster.GetAttachAngles(), kHolsterFlightSecs);
    CallAfter(kHolsterFlightSecs, &Weapon::FinishAutoHolster);
}

void Weapon::FinishAutoHolster() {
    // Stopped first, so that no late step moves the gun after it is holstered.
    CancelAutoHolsterTweens();
    autoHolstering = false;
    if (holsterOwner) holsterOwner->HolsterWeapon(this, holsterAttachPoint, false);
}

void Weapon::CancelAutoHolsterTweens() {
    autoHolsterMove.Cancel();
    autoHolsterRotate.Cancel();
}

// Hides the gun without deactivating its object; OnHandGesture ignores it while softEnabled is
// false.
void Weapon::SoftEnable(bool enable) {
    softEnabled = enable;
    if (!enable) EndMuzzleFlash();
    GetObject().ForEachComponentInChildren<Renderer>([&](Renderer& renderer) { renderer.SetEnabled(enable); },
                                                     Inactive::Include);
}

void Weapon::InitMaterials() {
    // A material already found is kept, so repeated calls change nothing.
    if (!canOverheat || overheatedMaterial || !chamber) return;
    if (const Ref<Renderer> renderer = chamber->GetComponent<Renderer>()) overheatedMaterial = renderer->OwnMaterial();
}

void Weapon::HandleOverheating() {
    if (!canOverheat) return;
    ++shotsFired;
    VisualOverheat();
    if (shotsFired >= shotsToOverheat) Overheat();
}

void Weapon::VisualOverheat() {
    // With shotsToOverheat at 6, the third shot gives 0.5 and the sixth 1, where Overheat follows.
    // The lower bound of 1 avoids a division by zero.
    overheatValue = float(shotsFired) / float(std::max(shotsToOverheat, 1));
    ShowHeat();
}

void Weapon::ShowHeat() {
    if (overheatedMaterial) overheatedMaterial->SetFloat("_EmissionAddIntensity", overheatValue);
}

void Weapon::Overheat() {
    overheated = true;
    PlayGunSound(overheatingSound, chamber);
    SendWeaponMsg(WeaponMsg::WeaponOverheat);
}

void Weapon::GameManager_OnWeaponsPoweredUp(bool enabled) {
    if (!currentHand) return;
    if (enabled) {
        OnStartPowerup();
    } else if (poweredUp) {
        OnFinishPowerup();
    }
    // Comes last because the branch above needs the old poweredUp.
    PowerUp(enabled);
}

void Weapon::PowerUp(bool enabled) {
    // Listeners run before the field changes, so they still find the old state in it.
    if (IsCarriedByPerson()) OnWeaponPoweredUp.Raise(*this, enabled);
    poweredUp = enabled;
}

void Weapon::OnPlayerRespawned(Ref<AvatarBase> avatar, bool /*wasDead*/) {
    // The event reports other players too; only the local owner's return refills the gun.
    if (avatar && avatar == currentOwner && avatar->netView && avatar->netView->IsMine()) AutoReload(false);
}

}  // namespace qh
