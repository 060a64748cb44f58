/*
 * Runs a local pointer gun that stays attached to a hand and appears or dissolves with the grip.
 * Each frame the hand's grabbing state picks FirmGrip or LooseGrip, which act once per change, and
 * a firm grip also runs the trigger and chamber. While the grip is loose, the late frame step lets
 * the other hand take the gun over. Visibility is one dissolve value, written to private copies of
 * the gun and web materials and tweened from wherever it last stood.
 */
#include "game/weapons/guns/utility/menu_gun.h"

#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/time.h"
#include "engine/scene/tween/tween.h"
#include "game/app/game_manager.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"

namespace qh {

namespace {

constexpr const char* kDissolve = "_Dissolve";
constexpr float kClickTravel = 0.5f;

/// One shared copy of `material` for every renderer under the gun that uses it.
std::shared_ptr<Material> ShareCopy(Object& root, const std::shared_ptr<Material>& material) {
    if (!material) return nullptr;
    std::shared_ptr<Material> copy;
    for (const Ref<Renderer>& renderer : root.GetComponentsInChildren<Renderer>(Inactive::Include)) {
        // Matched by identity, so parts with another material keep it. The copy is made on the
        // first match, and with no match the result is null, which SetDissolve accepts.
        if (renderer->SharedMaterial() != material) continue;
        if (!copy) copy = std::make_shared<Material>(*material);
        renderer->SetSharedMaterial(copy);
    }
    return copy;
}

}  // namespace

void MenuGun::Describe(Type<MenuGun>& type) {
    QH_FIELDS(type.Base<Weapon>(), oneTimePickupActions, pickupGunSound, pickupHaptics, dissolveFxPrefab, gunMaterial,
              webMaterial, dissolveTime, laserPointer);
}

void MenuGun::OnCreate() {
    // These flags are set before the base's OnCreate, so that they already hold while it runs.
    localOnly = true;
    autoReload = true;
    allowHolstering = false;
    allowDropping = false;
    Weapon::OnCreate();
    hasRecoil = false;
    gunDissolveMaterial = ShareCopy(GetObject(), gunMaterial);
    webDissolveMaterial = ShareCopy(GetObject(), webMaterial);
    SetDissolve(0.0f);
    ShowLaserPointer(false);
    GameManager::OnPreSceneLoad.Subscribe(this, &MenuGun::OnPreSceneLoad);
}

void MenuGun::OnDestroy() {
    Weapon::OnDestroy();
    SubscribeToEvents(false);
    gunDissolveMaterial.reset();
    webDissolveMaterial.reset();
    GameManager::OnPreSceneLoad.Unsubscribe(this, &MenuGun::OnPreSceneLoad);
}

void MenuGun::OnPreSceneLoad() {
    // From here OnFrame returns early, so neither the grip nor the trigger is handled while the
    // scene changes.
    disabledForLevelLoad = true;
    OnPreDestroy();
}

void MenuGun::OnStart() {
    Weapon::OnStart();
    rightHand = HandController::GetHand(HandID::Right);
    leftHand = HandController::GetHand(HandID::Left);
}

void MenuGun::SetDissolve(float dissolveAmt) {
    dissolve = dissolveAmt;
    if (gunDissolveMaterial) gunDissolveMaterial->SetFloat(kDissolve, dissolveAmt);
    if (webDissolveMaterial) webDissolveMaterial->SetFloat(kDissolve, dissolveAmt);
}

void MenuGun::ShowLaserPointer(bool show) {
    if (laserPointer) laserPointer->SetActive(show);
}

void MenuGun::TweenDissolve(float to) {
    // A quick grip and release would otherwise leave two tweens writing opposite values to the
    // same materials.
    Tweens::Cancel(&GetObject());
    // Starts at the last written value, so a fade cut off at 0.4 turns back from 0.4 without a
    // jump. It still takes the full dissolveTime.
    Tweens::Value(&GetObject(), dissolve, to, dissolveTime, {this, [this](float value) { SetDissolve(value); }});
}

void MenuGun::StartDissolved() {
    SetDissolve(1.0f);
    handPose = HandPose::Open;
    // Set directly rather than through LooseGrip, which would play its sound and effect. The next
    // firm grip then counts as a change and fades the gun in.
    gripState = GripState::LooseGrip;
    // The first grip will therefore play the firm grip sound, not the pickup sound.
    firstGrab = false;
}

bool MenuGun::IsGrabbable() const {
    return GetObject().IsActive() && !autoHolstering && !currentHand;
}

void MenuGun::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    // Raised before the base call, so the flag is already set when the base does its attaching.
    inhibitSendNetworkUpdates = true;
    Weapon::AttachTo(owner, attachPoint);
    // The pickup actions get one chance per gun; later attaches, such as a swap of hands, stop
    // here.
    if (checkedPickupActions) return;
    if (oneTimePickupActions) oneTimePickupActions->StartActions();
    checkedPickupActions = true;
}

void MenuGun::DetachFrom(Ref<AttachPoint> attachPoint) {
    inhibitSendNetworkUpdates = true;
    Weapon::DetachFrom(attachPoint);
}

void MenuGun::OnFrame() {
    if (!currentHand || disabledForLevelLoad) return;
    if (currentHand->IsGrabbingItem()) {
        FirmGrip();
        UpdateTrigger();
        UpdateChamber();
        CheckTrigger();
    } else {
        LooseGrip();
    }
}

void MenuGun::OnLateFrame() {
    // Only a relaxed gun may change hands, so a firm grip keeps it where it is.
    if (!currentHand || !checkForHandSwap || gripState != GripState::LooseGrip) return;
    // A holding hand that is neither of the two found in OnStart gives null, and no swap takes
    // place.
    const Ref<Hand> other = currentHand == rightHand ? leftHand : currentHand == leftHand ? rightHand : nullptr;
    if (!other || !other->CanGrabItem()) return;
    other->PickupItem(this);
    // Keeps the gun invisible in its new hand until that hand grips it.
    SetDissolve(1.0f);
}

void MenuGun::FirmGrip() {
    // OnFrame calls this on every gripping frame; this test keeps the sound, haptics and tween to
    // the first of them.
    if (gripState == GripState::FirmGrip) return;
    TweenDissolve(0.0f);
    gripState = GripState::FirmGrip;
    if (firstGrab) {
        PlayGunSound(pickupGunSound);
        firstGrab = false;
    } else {
        PlayGunSound(firmGripSound);
    }
    PlayHaptics(pickupHaptics);
    handPose = HandPose::GunGrip;
    ShowLaserPointer(true);
}

void MenuGun::LooseGrip() {
    if (gripState == GripState::LooseGrip) return;
    TweenDissolve(1.0f);
    gripState = GripState::LooseGrip;
    PlayGunSound(looseGripSound);
    if (dissolveFxPrefab) {
        // The effect is not parented to the gun, and is destroyed two seconds later.
        Destroy(&Instantiate(*dissolveFxPrefab, Position(), Rotation()), 2.0f);
    }
    handPose = HandPose::Open;
    ShowLaserPointer(false);
}

void MenuGun::UpdateChamber() {
    if (!chamber || chamberState != ChamberState::Closed || !readyToFire) return;
    if (!currentHand || currentHand->GetGrabTrigger() <= Hand::dropThreshold) return;
    // A cocked hammer holds the chamber at the end of its turn, whatever the trigger does.
    if (hammerCocked) return SetAngles(chamber, kForward * (lastChamberAngle + chamberRotation.Evaluate(1.0f)));

    const float stick = currentHand->GetJoystick().y;
    // Pulling the stick back takes precedence over the trigger and reaches full travel at -0.8. At
    // -0.4 travel is 0.5, just enough for the click; with the stick at rest or forward, the
    // trigger's own range decides.
    const float travel =
        stick < 0.0f ? InverseLerp(0.0f, -0.8f, stick)
                     : InverseLerp(currentTriggerThreshold.x, currentTriggerThreshold.y, currentHand->GetTrigger());
    const bool clicked = travel >= kClickTravel;
    // exchange stores the new side and returns the old one, so a sound plays only when travel
    // crosses the halfway point: one click going in, the reverse click coming back.
    if (std::exchange(hammerClickPlayed, clicked) != clicked) {
        PlayGunSound(clicked ? hammerClickSound : hammerReverseClickSound, chamber);
    }
    const float roll = EulerAngles(chamber->LocalRotation()).z;
    // Covers 0.6 of the remaining angle on each call: 50 degrees away becomes 20, then 8. The
    // smoothing goes by frames, not by elapsed time.
    SetAngles(chamber, kForward * LerpAngle(roll, lastChamberAngle + chamberRotation.Evaluate(travel), 0.6f));
}

void MenuGun::FireBullet() {
    nextShotTime = Time::Real() + delayBetweenShotsSecs;
    --bullets;
    const Ref<GameManager> manager = GameManager::Instance();
    // With no manager the ammunition counts as limited, so an empty gun asks for a reload.
    if (bullets <= 0 && !(manager && manager->UnlimitedAmmo)) SendWeaponReloadEvent(ReloadStep::NeedsReload);
    PlayHaptics(hapticsShoot);
    // Its menu bullet flies here alone, for no one, and presses the shootable buttons that it meets.
    if (Muzzle() && bulletPrefab) LaunchBullet(AimPoint(), nullptr);
}

void MenuGun::FinishReload() {
    reloadQueued = false;
    // UpdateChamber does nothing until the gun is both ready and closed, so these two lines bring
    // the chamber back to life after a reload.
    readyToFire = true;
    chamberState = ChamberState::Closed;
    lastReloadFinished = Time::Now();
}

}  // namespace qh
