/*
 * Runs a hand-held shield that opens with the trigger, wears down under damage and finally
 * dissolves. The owner decides: trigger changes, damage and the timeout after a drop become
 * messages to all, and OnShieldMessage applies them on each client, the owner included. Wear and
 * the final fade share one dissolve value, kept in the material itself, which also tells whether
 * the shield can be grabbed. Meanwhile the owner's frame step makes a gun in the other hand dry
 * fire when its muzzle is inside the shield's box, and the physics step tracks spin for the
 * release.
 */
#include "game/weapons/guns/utility/shield.h"

#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/haptics_manager.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

constexpr std::string_view kDissolve = "_Dissolve";
constexpr std::string_view kTriggerPull = "TriggerPull";

}  // namespace

void Shield::Describe(Type<Shield>& type) {
    QH_FIELDS(type.Base<Grabbable>(), defaultHealth, triggerPullToExpand, impactHaptics, contractHaptics, expandHaptics,
              autoDestroySecs, expandingSound, retractingSound, pickupSound, dropSound, impactSound, dissolveSound,
              animator);
    type.Remote("OnShieldMessage", &Shield::OnShieldMessage, Sender::Owner);
    GroundImpactSound::DescribeFields(type);
}

void Shield::OnCreate() {
    Grabbable::OnCreate();
    if (const Ref<Object> box = GetObject().Find("dryfire_collider_retracted")) {
        dryfireRetractedCollider = box->GetComponent<BoxCollider>();
    }
    if (const Ref<Object> box = GetObject().Find("dryfire_collider_expanded")) {
        dryfireExpandedCollider = box->GetComponent<BoxCollider>();
    }
    if (!animator) animator = GetComponent<Animator>();
    renderers = GetComponentsInChildren<SkinnedMeshRenderer>(Inactive::Include);
    // A copy of its own, or every shield would wear with this one.
    if (!targetMaterial && !renderers.empty()) targetMaterial = renderers.front()->OwnMaterial();
    // All parts share one material, so a single write in SetDissolve changes the whole shield.
    for (const Ref<SkinnedMeshRenderer>& renderer : renderers) renderer->SetSharedMaterial(targetMaterial);
    SetDissolve(0.0f);
}

void Shield::OnEnable() {
    Grabbable::OnEnable();
    health = defaultHealth;
    // The health at which wear starts to show, a quarter rounded down: 100 gives 25, and 10 gives
    // 2.
    deterioratedHealth = FloorToInt(float(defaultHealth) * 0.25f);
    if (rb) rb->SetKinematic(true);
    // A shield from a pool comes back whole and shut.
    dissolving.Cancel();
    SetDissolve(0.0f);
    expanded = false;
    // Sets the animator and the boxes directly, without the sound and haptics that ExpandShield
    // would add.
    ShowExpanded(false);
}

// Or a gun in the other hand would go on clicking after a held shield is put away.
void Shield::OnDisable() {
    // Must come before the base call, since OtherHand finds the hand through currentHand.
    if (const Ref<Hand> other = OtherHand()) other->SetForceDryFire(false);
    Grabbable::OnDisable();
}

bool Shield::IsGrabbable() const {
    if (!GetObject().IsActive() || currentHand || !netView) return false;
    // A shield parented under a player, such as one put away on the body, cannot be taken by the
    // general grab.
    if (GetObject().Parent() && GetComponentInParent<AvatarPlayer>()) return false;
    // An exact zero is required, so a shield that shows wear or has begun to dissolve is refused.
    return Dissolve() == 0.0f;
}

float Shield::Dissolve() const {
    return targetMaterial ? targetMaterial->GetFloat(kDissolve) : 0.0f;
}

void Shield::SetDissolve(float value) {
    if (targetMaterial) targetMaterial->SetFloat(kDissolve, value);
}

Ref<Hand> Shield::OtherHand() const {
    if (!currentHand) return nullptr;
    return HandController::GetHand(currentHand->leftHand ? HandID::Right : HandID::Left);
}

// Holding.

void Shield::OnFrame() {
    if (IsMine() && currentHand) {
        if (animator) {
            const bool pulled = currentHand->GetTrigger() > triggerPullToExpand;
            // A message goes out only when the trigger crosses the threshold, not on each frame it
            // is held.
            if (pulled != expanded) {
                expanded = pulled;
                // The owner's own shield opens through this message too; only the flag changes
                // here, which keeps the next frame from sending again.
                SendShieldMessage(ShieldMsg::Expand, pulled ? Expand : Contract);
            }
        }
        const Ref<Hand> other = OtherHand();
        if (dryfireRetractedCollider && other) {
            // The box follows the shield's shape, so an open shield blocks a muzzle over its
            // expanded area and a shut one over the retracted area.
            const Ref<BoxCollider> box = expanded ? dryfireExpandedCollider : dryfireRetractedCollider;
            if (const Ref<Weapon> gun = other->CurrentWeapon(); gun && box) {
                // Written on each frame with a gun in the other hand, so moving the muzzle out of
                // the box lifts the dry fire again.
                other->SetForceDryFire(CheckPointInOABB(*box, gun->MuzzlePosition()));
            }
        }
    }
    // It opens at the speed of real time, in slow motion too.
    if (animator && Time::Scale() > 0.0f) animator->speed = 1.0f / Time::Scale();
}

bool Shield::CheckPointInOABB(const BoxCollider& box, Vec3 point) {
    // In the box's own space its sides line up with the axes, so a turned box needs just three
    // comparisons with half its size. A point exactly on a face counts as outside.
    const Vec3 local = box.GetObject().InverseTransformPoint(point) - box.Center();
    const Vec3 half = box.Size() * 0.5f;
    return std::abs(local.x) < half.x && std::abs(local.y) < half.y && std::abs(local.z) < half.z;
}

void Shield::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    Grabbable::AttachTo(owner, attachPoint);
    if (!currentAttachPoint) return;
    // A left-hand anchor counts as well as a left hand, so the shield is mirrored even where no
    // currentHand is set.
    const bool left =
        (currentHand && currentHand->leftHand) || currentAttachPoint->pointType == AttachPointType::LeftHandAnchor;
    if (left) {
        Vec3 angles = EulerAngles(GetObject().LocalRotation());
        // The yaw is negated after the base has attached the shield, mirroring its resting pose
        // for the left side.
        angles.y = -angles.y;
        GetObject().SetLocalRotation(Euler(angles));
    }
    PlaySoundAt(pickupSound, Position(), 1.0f, SoundPriority::High);
    // Picking a dropped shield up stops its countdown. One with no health left keeps its pending
    // calls.
    if (health > 0) CancelCalls(&Shield::DelayedAutoDestroy);
    // Starts the spin measurement from the pose in the hand; otherwise the first physics step
    // would read the jump into the hand as a fast turn.
    lastRotation = Rotation();
}

void Shield::DetachFrom(Ref<AttachPoint> attachPoint) {
    // Lifted while currentHand still names the holder, as OtherHand gives null without it.
    if (const Ref<Hand> other = OtherHand()) other->SetForceDryFire(false);
    Grabbable::DetachFrom(attachPoint);
    // Passes on the spin that OnPhysicsStep smoothed while the shield was held, so a thrown shield
    // keeps turning.
    if (rb) rb->SetAngularVelocity(angularVelocity);
    if (!IsMine() || !attachPoint) return;
    PlaySoundAt(dropSound, Position(), 1.0f, SoundPriority::High);
    if (expanded) {
        // A dropped shield shuts for everyone, since OnFrame reads the trigger only while a hand
        // holds it.
        SendShieldMessage(ShieldMsg::Expand, Contract);
        expanded = false;
    }
    if (health >= 1) {
        // Cancelled first, so that dropping it again restarts the full wait instead of leaving two
        // calls pending. An autoDestroySecs of 0 means it stays.
        CancelCalls(&Shield::DelayedAutoDestroy);
        if (autoDestroySecs > 0.0f) CallAfter(autoDestroySecs, &Shield::DelayedAutoDestroy);
    }
}

void Shield::OnPhysicsStep() {
    if (!IsMine() || !currentAttachPoint) return;
    // The rotation from the last pose to this one, in world axes, as the new pose is multiplied by
    // the inverse of the old from the left.
    const AngleAndAxis turn = ToAngleAxis(Rotation() * Inverse(lastRotation));
    // Angle to radians, then divided by the step: 9 degrees is about 0.157 radians, and over a
    // step of 0.02 seconds that makes about 7.85 radians a second.
    const Vec3 target = turn.axis * (turn.angle * kDegToRad) / Time::kPhysicsStep;
    // Eases toward the measured spin in proportion to elapsed time: a delta of 1/120 second moves
    // it halfway, and 1/60 all the way.
    angularVelocity = Lerp(angularVelocity, target, Time::Delta() * 60.0f);
    lastRotation = Rotation();
}

// Messages.

void Shield::SendShieldMessage(ShieldMsg msg, int parm) {
    if (netView) netView->Call(&Shield::OnShieldMessage, To::All, int(msg), parm);
}

void Shield::OnShieldMessage(int msg, int parm) {
    switch (ShieldMsg(msg)) {
        case ShieldMsg::SetHealth: return SetHealth(parm);
        case ShieldMsg::Despawn: return DissolveShield();
        // Health is zeroed on each client here, because this message carries no health value.
        // Despawn fades the shield the same way but leaves health alone.
        case ShieldMsg::Destroy: health = 0; return DissolveShield();
        case ShieldMsg::Expand: return ExpandShield(parm > 0);
        default: return;
    }
}

void Shield::SetHealth(int healthVal) {
    health = healthVal;
    if (healthVal <= deterioratedHealth) {
        // Wear runs from 0 at the threshold to 0.4 at no health. With a threshold of 25 and 10
        // health left, 15/25 gives 0.6, and the dissolve becomes 0.24. Above the threshold the
        // value is not touched.
        SetDissolve(InverseLerp(float(deterioratedHealth), 0.0f, float(healthVal)) * 0.4f);
    }
}

void Shield::ExpandShield(bool expand) {
    if (animator) animator->SetFloat(kTriggerPull, expand ? 1.0f : 0.0f);
    PlaySoundAt(expand ? expandingSound : retractingSound, Position(), 1.0f, SoundPriority::High);
    ShowExpanded(expand);
    // Everyone hears the shield move, but only the owner's holding hand feels it.
    if (IsMine() && currentHand) {
        HapticsManager::PlayHaptics(expand ? expandHaptics : contractHaptics, currentHand->controller);
    }
}

void Shield::ShowExpanded(bool expand) {
    // Closing also resets the animator's parameter, which OnEnable relies on. Opening it is left
    // to ExpandShield.
    if (!expand && animator) animator->SetFloat(kTriggerPull, 0.0f);
    // Exactly one of the two boxes is active at a time, matching the shield's shape.
    if (dryfireExpandedCollider) dryfireExpandedCollider->GetObject().SetActive(expand);
    if (dryfireRetractedCollider) dryfireRetractedCollider->GetObject().SetActive(!expand);
}

// Wear.

bool Shield::OnDamaged(DamageParams& dmg) {
    // Only the owner counts damage, so a hit seen on several clients is taken off once. A shield
    // already at 0 sends no second Destroy.
    if (!IsMine() || health <= 0) return false;
    if (currentHand) HapticsManager::PlayHaptics(impactHaptics, currentHand->controller);
    // Fractions are dropped for each hit: 12.7 takes 12, and 0.9 takes nothing.
    health -= FloorToInt(dmg.damage);
    if (health < 1) {
        health = 0;
        SendShieldMessage(ShieldMsg::Destroy, 0);
    } else {
        // Sends the health that remains, not the loss, so a client ends up at the right value
        // whatever it held before.
        SendShieldMessage(ShieldMsg::SetHealth, health);
    }
    return false;
}

void Shield::DissolveShield() {
    // A shield destroyed by damage may still have a timeout pending, which would start the fade
    // again.
    CancelCalls(&Shield::DelayedAutoDestroy);
    PlaySoundAt(dissolveSound, Position(), 1.0f, SoundPriority::High);
    dissolving.Cancel();
    // Starts from the present wear, so a shield at 0.24 fades on from there instead of first
    // turning whole.
    dissolving = Tweens::Value(GetObject(), Dissolve(), 1.0f, dissolveTimeSecs,
                               {this, [this](float value) { SetDissolve(value); }});
    // Every client plays the fade, but the owner alone removes the shield, once the fade's time is
    // up.
    if (IsMine()) CallAfter(dissolveTimeSecs, &Shield::DetachAndDestroy);
}

void Shield::DelayedAutoDestroy() {
    // Sent to all rather than faded here, so that the shield disappears on every client.
    SendShieldMessage(ShieldMsg::Despawn, 0);
}

void Shield::OnCollisionEnter(const Collision& collision) {
    PlayGroundImpact(*this, collision, SoundPriority::High);
}

}  // namespace qh
