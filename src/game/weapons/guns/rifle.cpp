/*
 * Poses a two-handed rifle each frame on its owner's client and manages its magazine and scope on
 * all clients. AttachTo records the hold: the hands, the grip offsets and the camera's near clip.
 * UpdateRifle then blends the pose given by the hands with one braced on the shoulder, adds recoil
 * and places the hands on the result. UpdateAddons watches what the other hand holds and sends
 * attach and drop messages, and the gun's add-ons change only when those arrive. DetachFrom undoes
 * the changes to camera, layers and handles.
 */
#include "game/weapons/guns/rifle.h"

#include "engine/net/network.h"
#include "engine/physics/collision.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/body/body_types.h"
#include "game/core/game_utils.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/handles/immobile_grabbable.h"
#include "game/hands/haptics_manager.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/weapons/addons/magazine.h"
#include "game/weapons/addons/scope.h"
#include "game/weapons/chamber_slot.h"

namespace qh {
namespace {

constexpr std::string_view kTransparency = "_TransparencyOverall";
constexpr float kSupportSmoothSecs = 0.1f;
constexpr float kSupportUpShare = 0.3f;      ///< of the way from the holding hand's up to the support hand's
constexpr float kSupportBreakAngle = 65.0f;  ///< degrees off the barrel line that the support hand may stray
constexpr float kNearClipWhileHeld = 0.01f;  ///< metres, so that a sight at the eye is not cut away
constexpr float kGhostBlendRate = 3.0f;      ///< of transparency, a second
constexpr float kAddonTweenSecs = 0.15f;
constexpr float kScopeReattachSecs = 0.5f;
constexpr float kHandSwayShare = 0.05f;

}  // namespace

void Rifle::Describe(Type<Rifle>& type) {
    QH_FIELDS(type.Base<Weapon>(), magazinePrefab, semiAutoMode, reloadable, viewPoint, viewPointScope, shoulderPoint,
              leftHandTargetPrimary, rightHandTargetPrimary, supportHandleLeft, supportHandleRight, neckHeight,
              shoulderWidth, scopeRecoilMlp, scopeHandSwayMlp, shoulderWeightByDistance, aimByTilt, supportHandHaptics,
              addonAttachDistance, magazineAttachPoint, scopeAttachPoint, ghostMagazine, ghostScope,
              attachMagazineSound, dropMagazineSound, attachScopeSound, dropScopeSound, lastShotSound);
    type.Remote("OnRifleMessage", &Rifle::OnRifleMessage, Sender::Owner);
    GroundImpactSound::DescribeFields(type);
}

void Rifle::OnCreate() {
    Weapon::OnCreate();
    // Support handles cannot be taken until a hand holds the rifle; AttachTo then opens the one
    // for the other hand.
    for (const Ref<SupportHandle>& support : {supportHandleLeft, supportHandleRight}) {
        if (support) support->allowPickup = false;
    }
    if (ghostMagazine) SetTransparency(magazineMaterial = ghostMagazine->OwnMaterial(), 0.0f);
    if (ghostScope) SetTransparency(scopeMaterial = ghostScope->OwnMaterial(), 0.0f);
    rifleMesh = GetObject().Find("Rifle_Mesh");
    if (rifleMesh) SetMeshLayer(defaultLayer);
    PreloadMagazine();
}

void Rifle::OnStart() {
    Weapon::OnStart();
    PreloadMagazine();
}

// A rifle placed in a level is made before the room is joined, and would otherwise never be loaded.
void Rifle::OnJoinedRoom() {
    PreloadMagazine();
}

void Rifle::InitTransforms() {
    Object& self = GetObject();
    if (!self.Find("body")) return Log::Error("[Rifle] rifle transforms set up wrong or missing!");
    trigger = self.Find("body/trigger");
    hammer = self.Find("body/hammer");
    chamber = ejector = self.Find("body/chamber");
}

void Rifle::PreloadMagazine() {
    // Called at several points in the rifle's life, because the room or ownership may not be ready
    // at the first. The flag is set only once a magazine exists, so a failed attempt can be
    // repeated. Only the owner creates one, or each client would add its own.
    if (preloadedMagazine || !Network::InRoom() || currentMagazine || !magazinePrefab || !IsMine()) return;
    const Ref<Object> made = Network::Instantiate(
        fmt::format("{}{}", GameManager::WeaponPrefabPath, magazinePrefab->Name()), kZero, kIdentity);
    const Ref<Magazine> magazine = made ? made->GetComponent<Magazine>() : nullptr;
    if (!magazine) return;
    preloadedMagazine = true;
    // Goes by message, like any other add-on, so that all clients attach the same magazine.
    SendRifleMessage(RifleMsg::AttachAddon, magazine);
}

// Holding and letting go.

void Rifle::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    Weapon::AttachTo(owner, attachPoint);
    if (currentHand) {
        Hand& hand = *currentHand;
        isLeft = hand.leftHand;
        leadEye = isLeft ? CameraTracker::leftEyeAnchor() : CameraTracker::rightEyeAnchor();
        otherHand = HandController::GetHand(isLeft ? HandID::Right : HandID::Left);
        leadHandModel = hand.GetHandModel();
        if (const Ref<Camera> camera = Camera::Main()) {
            // Kept so that DetachFrom can put the camera back as it was.
            cachedNearClipPlane = camera->nearClip;
            camera->nearClip = kNearClipWhileHeld;
        }
        const Ref<SupportHandle> ownSide = isLeft ? supportHandleLeft : supportHandleRight;
        const Ref<SupportHandle> otherSide = isLeft ? supportHandleRight : supportHandleLeft;
        if (ownSide) ownSide->allowPickup = false;
        if (otherSide) otherSide->allowPickup = true;
        const Ref<Object> target = isLeft ? leftHandTargetPrimary : rightHandTargetPrimary;
        // The turn from the support handle's frame to the lead hand's target. Constrain applies it
        // to the other hand's rotation, to compare that hand's up with the rifle's.
        if (otherSide && target) leadHandRelToOther = Inverse(otherSide->Rotation()) * target->Rotation();
        if (currentScope) {
            currentScope->allowPickup = true;
            currentScope->OnWeaponPickedUp();
        }
        if (currentMagazine) currentMagazine->OnWeaponPickedUp();

        Object& self = GetObject();
        // The pose relative to the hand at pick-up. Constrain rebuilds the held pose from it each
        // frame, because UpdateRifle moves the rifle away from it.
        localPosition = self.LocalPosition();
        localRotation = self.LocalRotation();
        lastPosition = Position();
        lastRotation = Rotation();
        // The hand as seen from the rifle, the reverse of the pose above; UpdateHandOverrides uses
        // it to carry the avatar's hand along with the final pose.
        handPosRelativeToRifle = self.InverseTransformPoint(hand.Position());
        handRotRelativeToRifle = Inverse(Rotation()) * hand.Rotation();
        if (owner) owner->SetIKMode(isLeft ? IKMode::RifleLeft : IKMode::RifleRight);
    }
    SetMeshLayer(currentHand ? localPlayerLayer : defaultLayer);
}

void Rifle::DetachFrom(Ref<AttachPoint> attachPoint) {
    // Taken before the base call, because the steps after it still need to know whether a hand was
    // holding the rifle.
    const Ref<Hand> holding = currentHand;
    if (holding && currentOwner) currentOwner->SetIKMode(IKMode::Normal);
    Weapon::DetachFrom(attachPoint);
    if (IsMine()) {
        // UpdateRifle moved the hand model onto the grip target, so it goes back to its place on
        // the hand.
        if (holding && holding->GetHandModel()) holding->GetHandModel()->SetLocalPose(kZero, kIdentity);
        for (const Ref<SupportHandle>& support : {supportHandleLeft, supportHandleRight}) {
            if (support) support->allowPickup = false;
        }
        // Restored only if a hand held the rifle, since only then was a near clip saved.
        if (const Ref<Camera> camera = Camera::Main(); camera && holding) camera->nearClip = cachedNearClipPlane;
        if (currentScope) {
            currentScope->allowPickup = false;
            currentScope->OnWeaponDropped();
        }
        if (currentMagazine) currentMagazine->OnWeaponDropped();
    }
    SetMeshLayer(defaultLayer);
}

void Rifle::SetMeshLayer(Layer layer) {
    if (rifleMesh) TransformExtensions::SetLayerRecursive(*rifleMesh, layer);
}

bool Rifle::supportHandGripped() const {
    return otherHand && otherHand->IsGrabbingItem() && otherHand->CurrentItem().As<SupportHandle>();
}

// The pose.

void Rifle::OnLateFrame() {
    // Only the owner computes the pose and looks for add-ons within reach.
    if (IsMine()) {
        UpdateRifle();
        UpdateAddons();
    }
    Weapon::OnLateFrame();
}

void Rifle::UpdateRifle() {
    // Works out two poses, one from the hands and one braced on the shoulder, and blends them. The
    // later steps read the object's own transform as their running result, so their order matters.
    if (!currentHand) return;
    const Hand& hand = *currentHand;
    Object& self = GetObject();
    const float dt = Time::Delta();

    // The shoulder, below and beside the aiming eye.
    const Ref<Object> eye = leadEye ? leadEye : CameraTracker::centerEyeAnchor();
    const Vec3 eyePosition = eye ? eye->Position() : hand.Position();
    const Quat eyeRotation = eye ? eye->Rotation() : hand.Rotation();
    // Flattened to the horizontal, so that tilting the head does not lift or lower the sideways
    // offset; it is mirrored for a left-handed hold.
    Vec3 side = Normalized(ProjectOnPlane(eyeRotation * kRight, kUp));
    if (isLeft) side = -side;
    const Vec3 shoulder = eyePosition + eyeRotation * Vec3(0.0f, -neckHeight, 0.0f) + side * shoulderWidth;
    shoulderWeight = shoulderWeightByDistance.Evaluate(Distance(hand.Position(), shoulder));

    Vec3 heldPosition;
    Quat heldRotation;
    // Also writes this pose to the object, which is where the shoulder pose below starts from.
    Constrain(heldPosition, heldRotation);

    // Stock on the shoulder, pointing at the support hand.
    const Vec3 support = otherHand ? otherHand->Position() : heldPosition + heldRotation * kForward;
    // Turned first and moved second: turning swings the shoulder point about the rifle's origin,
    // so an earlier move would leave the stock off the shoulder.
    self.SetRotation(LookRotation(support - shoulder, kUp));
    if (shoulderPoint) self.SetPosition(self.Position() + (shoulder - shoulderPoint->Position()));

    // The sight comes up to the eye as far as the head is upright.
    float tilt = GameUtils::RollAngle(eyeRotation * kUp, eyeRotation * kForward);
    if (isLeft) tilt = -tilt;
    // With a scope, only closeness to the shoulder brings the sight to the eye; head tilt counts
    // for the built-in sights alone.
    const float aim = currentScope ? shoulderWeight : aimByTilt.Evaluate(tilt) * shoulderWeight;
    if (const Ref<Object> sight = currentViewPoint())
        self.SetPosition(Position() + (eyePosition - sight->Position()) * aim);
    const float sway = currentScope ? scopeHandSwayMlp : 1.0f;
    // Lets a little of the hand's movement through: fully aimed without a scope, the rifle goes 5%
    // of the way back towards the hand.
    self.SetPosition(Position() + (hand.Position() - Position()) * aim * sway * kHandSwayShare);

    // Both conditions must hold for the shoulder pose to win: a shoulder weight of 0.8 with the
    // support grip half faded in gives 0.4, and without a support grip the held pose stays.
    const float blend = shoulderWeight * secHandWeight;
    self.SetPose(Lerp(heldPosition, Position(), blend), Slerp(heldRotation, Rotation(), blend));
    // Held in one hand, the rifle turns from last frame's rotation by a share of dt * 10, or 20%
    // of the way at 0.02 s. At full support weight both ends are the new rotation, so there is no
    // lag.
    const Quat steadied = Slerp(lastRotation, Rotation(), secHandWeight);
    self.SetRotation(Slerp(steadied, Rotation(), dt * 10.0f));
    // Stored before recoil is added, so that the kick does not feed into the next frame's
    // smoothing.
    lastPosition = Position();
    lastRotation = Rotation();

    if (recoilTimer < recoilTime) {
        EnableLateUpdate(false);
        float kick = recoil.Evaluate(recoilTimer);
        if (currentScope) kick *= scopeRecoilMlp;
        // The push runs along the rifle's own axes, while the turn below is applied in its
        // parent's frame.
        self.SetPosition(Position() + Rotation() * (kick * rP));
        self.SetLocalRotation(Euler(kick * rR) * self.LocalRotation());
    } else {
        EnableLateUpdate(true);
    }
    recoilTimer += dt;

    // Done after recoil, so that the hand model sits on the grip where the rifle ends up.
    const Ref<Object> target = isLeft ? leftHandTargetPrimary : rightHandTargetPrimary;
    if (!leadHandModel) leadHandModel = hand.GetHandModel();
    if (!target || !leadHandModel) {
        Log::Error("[Rifle] error reading from hand targets: {}", !target ? "no hand target" : "no hand model");
    } else {
        leadHandModel->SetPose(target->Position(), target->Rotation());
    }
    UpdateHandOverrides();
}

void Rifle::Constrain(Vec3& position, Quat& rotation) {
    // Starts from the pick-up pose carried by the holding hand, then turns the barrel towards the
    // other hand by the support weight. The caller gets the result and the object is set to it as
    // well.
    const Object& hand = currentHand->GetObject();
    position = hand.TransformPoint(localPosition);
    rotation = hand.Rotation() * localRotation;
    const bool gripped = supportHandGripped();
    // The weight eases between 0 and 1, so that gripping or letting go does not make the barrel
    // jump.
    secHandWeight = SmoothDamp(secHandWeight, gripped ? 1.0f : 0.0f, setHandWeightV, kSupportSmoothSecs, Time::Delta());
    if (otherHand) {
        const Vec3 toSupport = otherHand->Position() - position;
        const Vec3 up = Lerp(rotation * kUp, otherHand->Rotation() * leadHandRelToOther * kUp, kSupportUpShare);
        rotation = Slerp(rotation, LookRotation(toSupport, up), secHandWeight);
        // Measured from the holding hand's plain rotation. The blended one already points at the
        // support hand, so its angle would shrink towards zero and the limit would hardly ever be
        // met.
        if (gripped && Angle(hand.Rotation() * localRotation * kForward, toSupport) > kSupportBreakAngle) {
            otherHand->DropCurrentItem();
        }
    }
    GetObject().SetPose(position, rotation);
}

void Rifle::UpdateHandOverrides() {
    if (!currentOwner) return;
    AvatarBase& avatar = *currentOwner;
    // The lead hand follows the rifle whenever there is an owner; the support hand is overridden
    // only while it grips.
    const Vec3 leadPosition = GetObject().TransformPoint(handPosRelativeToRifle);
    const Quat leadRotation = Rotation() * handRotRelativeToRifle;
    (isLeft ? avatar.overrideLeftHand : avatar.overrideRightHand) = true;
    (isLeft ? avatar.leftHandOverridePosition : avatar.rightHandOverridePosition) = leadPosition;
    (isLeft ? avatar.leftHandOverrideRotation : avatar.rightHandOverrideRotation) = leadRotation;
    if (!supportHandGripped()) return;
    const Ref<SupportHandle> support = isLeft ? supportHandleRight : supportHandleLeft;
    if (!support) return;
    // A support without a separate handle is gripped at its own transform.
    const Ref<Object> grip = support->Handle() ? support->Handle() : Ref<Object>(&support->GetObject());
    (isLeft ? avatar.overrideRightHand : avatar.overrideLeftHand) = true;
    (isLeft ? avatar.rightHandOverridePosition : avatar.leftHandOverridePosition) = grip->Position();
    (isLeft ? avatar.rightHandOverrideRotation : avatar.leftHandOverrideRotation) = grip->Rotation();
}

void Rifle::ApplyRecoil() {
    // Comes before the recoil check, so the support hand feels the shot even on a rifle without
    // recoil, once its grip has mostly faded in.
    if (secHandWeight > 0.75f && otherHand) HapticsManager::PlayHaptics(supportHandHaptics, otherHand->controller);
    if (!hasRecoil) return;
    // Setting the timer to zero starts the recoil curve, which UpdateRifle plays over the next
    // frames. Each shot scales the offsets by 0.8 to 1.2 and adds a small random shift, so that no
    // pattern repeats.
    recoilTimer = 0.0f;
    rP = recoilPositionOffset * Random::Range(0.8f, 1.2f) + Random::InsideUnitSphere() * 0.01f;
    rR = recoilRotationOffset * Random::Range(0.8f, 1.2f) + Random::InsideUnitSphere() * 0.01f;
}

// Firing.

void Rifle::FireBullet() {
    Weapon::FireBullet();
    requiresRoundChambering = true;
    if (!currentMagazine) return;
    // The magazine keeps its own count beside the gun's. When its last round goes, from 1 to 0,
    // the owner's message drops it.
    if (--currentMagazine->bullets < 1) {
        SendRifleMessage(RifleMsg::DropAddon, currentMagazine);
        PlayGunSound(lastShotSound);
    }
}

bool Rifle::CheckAmmo() {
    // Outside semi-automatic mode a shot blocks the next one until the chambering flag is cleared,
    // however many rounds are left.
    if (!semiAutoMode && requiresRoundChambering) return false;
    return Weapon::CheckAmmo();
}

void Rifle::RotateChamber(bool dryFired) {
    SpendChamberSlot(dryFired);
}

// Add-ons.

void Rifle::UpdateAddons() {
    // Runs before the early returns, so that the ghosts go on fading after the hand is emptied. At
    // 3 a second, a change of 0.6 takes 0.2 s.
    BlendTransparency(magazineMaterial, ghostMagazineT, kGhostBlendRate);
    BlendTransparency(scopeMaterial, ghostScopeT, kGhostBlendRate);
    const Ref<Grabbable> held = otherHand && currentHand ? otherHand->CurrentItem() : nullptr;
    if (!held) {
        ghostMagazineT = ghostScopeT = 0.0f;
        return;
    }
    const Ref<WeaponAddon> addon = held.As<WeaponAddon>();
    if (!addon) return;

    bool canAttach = false;
    // Stays infinite when the attach point is not set, so such an add-on never counts as close
    // enough.
    float distance = kInfinity;
    if (const Ref<Magazine> magazine = addon.As<Magazine>()) {
        if (currentMagazine) return;
        canAttach = magazine->CanAttach();
        if (magazineAttachPoint) distance = Distance(magazine->Position(), magazineAttachPoint->Position());
        // The ghost shows where the magazine would go, and only for one that can be attached.
        ghostMagazineT = canAttach ? targetTransparency : 0.0f;
    } else if (addon.As<Scope>()) {
        // An attached scope stays pickable, so gripping it takes it off.
        if (currentScope) return SendRifleMessage(RifleMsg::DropAddon, addon);
        canAttach = true;
        if (scopeAttachPoint) distance = Distance(addon->Position(), scopeAttachPoint->Position());
        ghostScopeT = targetTransparency;
    }
    if (canAttach && distance < addonAttachDistance) SendRifleMessage(RifleMsg::AttachAddon, addon);
}

// Buffered, so that a player who joins later sees the same add-ons on it, and not a magazine lying where it was made.
void Rifle::SendRifleMessage(RifleMsg msg, Ref<WeaponAddon> addon) {
    // Only the owner's calls go out, so code that runs on every client, such as AttachAddon, may
    // call this without repeating the message. The add-on travels as its view id and needs a net
    // view.
    if (!IsMine() || !addon || !addon->netView) return;
    netView->Call(&Rifle::OnRifleMessage, To::AllBuffered, int(msg), addon->netView->ViewId());
}

void Rifle::OnRifleMessage(int msg, int itemViewId) {
    // The id may match no object, or one that is not an add-on; such a message is logged and
    // changes nothing.
    const Ref<NetView> view = NetView::Find(itemViewId);
    const Ref<WeaponAddon> addon = view ? view->GetComponent<WeaponAddon>() : nullptr;
    if (addon && msg == int(RifleMsg::DropAddon)) return DropAddon(addon);
    if (addon && msg == int(RifleMsg::AttachAddon)) return AttachAddon(addon);
    Log::Warning("[Rifle] Could not handle {} for view id {} | {}", msg, itemViewId, view ? view->Name() : "n/a");
}

void Rifle::AttachAddon(Ref<WeaponAddon> addon) {
    // The time check applies after a scope comes off. The scope is then still in the hand and
    // within reach, and would otherwise snap straight back on.
    if (!addon || addon->IsAttached() || Time::Now() < nextAttachTime) return;
    // The hand lets go before the add-on is given its new parent below.
    if (otherHand && IsMine() && otherHand->CurrentItem()) otherHand->DropCurrentItem();

    Ref<Object> point;
    if (const Ref<Magazine> magazine = addon.As<Magazine>()) {
        if (currentMagazine) SendRifleMessage(RifleMsg::DropAddon, currentMagazine);
        // The gun's count starts from zero and its limit becomes what the magazine holds, both
        // before the reload. A magazine with 12 rounds makes the limit 12.
        bullets = 0;
        maxBullets = magazine->bullets;
        ReloadBullets();
        currentMagazine = magazine;
        point = magazineAttachPoint;
        PlayGunSound(attachMagazineSound, point);
        ghostMagazineT = 0.0f;
        // An attached magazine cannot be pulled out by hand, unlike a scope, which stays pickable
        // so that gripping it can remove it.
        magazine->allowPickup = false;
    } else if (const Ref<Scope> scope = addon.As<Scope>()) {
        if (currentScope) SendRifleMessage(RifleMsg::DropAddon, currentScope);
        currentScope = scope;
        point = scopeAttachPoint;
        PlayGunSound(attachScopeSound, point);
        ghostScopeT = 0.0f;
        scope->allowPickup = true;
    } else {
        return;
    }
    addon->OnAttach(this);
    Object& item = addon->GetObject();
    // Parented before the tweens, because their zero targets are relative to the attach point, or
    // to the rifle itself where there is none.
    item.SetParent(point ? point : Ref<Object>(&GetObject()));
    Tweens::MoveLocal(item, kZero, kAddonTweenSecs);
    Tweens::RotateLocal(item, kZero, kAddonTweenSecs);
}

// The owner's drop of the old add-on reaches the others after the attach of its successor, which it leaves alone.
void Rifle::DropAddon(Ref<WeaponAddon> addon) {
    if (!addon) return;
    if (addon.As<Magazine>()) {
        if (!currentMagazine) return;
        if (currentMagazine == addon) currentMagazine = nullptr;
        PlayGunSound(dropMagazineSound, magazineAttachPoint);
    } else if (addon.As<Scope>()) {
        if (!currentScope) return;
        if (currentScope == addon) currentScope = nullptr;
        PlayGunSound(dropScopeSound, scopeAttachPoint);
        nextAttachTime = Time::Now() + kScopeReattachSecs;
    }
    // An add-on still in the other hand now belongs to that hand, so it is told of the pick-up and
    // is neither unparented nor dropped into the world.
    if (otherHand && otherHand->CurrentItem() == addon) {
        addon->OnPickUp();
        return;
    }
    addon->OnDrop();
    addon->GetObject().SetParent(nullptr);
    addon->allowPickup = true;
}

// Looks and sounds.

void Rifle::SetTransparency(const std::shared_ptr<Material>& material, float value) {
    if (material) material->SetFloat(kTransparency, value);
}

void Rifle::BlendTransparency(const std::shared_ptr<Material>& material, float value, float speed) {
    if (!material) return;
    const float current = material->GetFloat(kTransparency);
    // Moves by at most speed times the frame time and stops at the target, so the fade takes
    // equally long at any frame rate.
    material->SetFloat(kTransparency, MoveTowards(current, value, speed * Time::Delta()));
}

void Rifle::OnCollisionEnter(const Collision& collision) {
    PlayGroundImpact(*this, collision, SoundPriority::High);
}

}  // namespace qh
