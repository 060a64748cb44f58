/*
 * Keeps a gun posed between two hands. Attaching records which side holds the grip and where that
 * hand sits in the gun's space, and opens the support handle for the other side. The late frame
 * step turns the recorded pose back into world space and hands it to the owner's avatar, adding
 * the second hand while a support handle is held. Detaching gives back the avatar's normal IK mode
 * and the hand model's place. Helpers for derived guns handle following sounds and particles.
 */
#include "game/weapons/guns/two_handed_weapon.h"

#include "engine/render/effects/particle_system.h"
#include "game/avatar/avatar_base.h"
#include "game/body/body_types.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/handles/immobile_grabbable.h"

namespace qh {

void TwoHandedWeapon::Describe(Type<TwoHandedWeapon>& type) {
    QH_FIELDS(type.Base<Weapon>(), leftHandTargetPrimary, rightHandTargetPrimary, supportHandleLeft,
              supportHandleRight);
}

void TwoHandedWeapon::OnCreate() {
    Weapon::OnCreate();
    SetHandlesPickable(false, false);
}

void TwoHandedWeapon::SetHandlesPickable(bool left, bool right) {
    if (supportHandleLeft) supportHandleLeft->allowPickup = left;
    if (supportHandleRight) supportHandleRight->allowPickup = right;
}

void TwoHandedWeapon::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    Weapon::AttachTo(owner, attachPoint);
    // An attach that leaves the gun in no hand stops here, so the side, the offsets and the IK
    // mode stay as they were.
    if (!currentHand) return;
    isLeft = currentHand->leftHand;
    otherHand = HandController::GetHand(isLeft ? HandID::Right : HandID::Left);
    leadHandModel = currentHand->GetHandModel();
    // Held in the left hand this gives (false, true): just the right handle can be picked up, as
    // the right hand is the free one.
    SetHandlesPickable(!isLeft, isLeft);

    const Object& hand = currentHand->GetObject();
    // Stored relative to the gun, so OnLateFrame can rebuild the hand's pose from wherever the gun
    // has moved since.
    handPosRelativeToRifle = GetObject().InverseTransformPoint(hand.Position());
    handRotRelativeToRifle = Inverse(Rotation()) * hand.Rotation();
    if (owner) owner->SetIKMode(isLeft ? IKMode::RifleLeft : IKMode::RifleRight);
}

void TwoHandedWeapon::DetachFrom(Ref<AttachPoint> attachPoint) {
    // Tested ahead of the base detach, while the hand and owner that held the gun can still be
    // read.
    if (currentHand && currentOwner) currentOwner->SetIKMode(IKMode::Normal);
    Weapon::DetachFrom(attachPoint);
    if (!IsMine()) return;
    // PlaceLeadHandModel moved the model in world space, so its local pose has to be zeroed to put
    // it back on its parent.
    if (leadHandModel) leadHandModel->SetLocalPose(kZero, kIdentity);
    SetHandlesPickable(false, false);
}

bool TwoHandedWeapon::IsSupported() const {
    return otherHand && otherHand->IsGrabbingItem() && otherHand->CurrentItem().As<SupportHandle>();
}

void TwoHandedWeapon::OnLateFrame() {
    if (IsMine() && currentHand) {
        PlaceLeadHandModel();
        if (const Ref<AvatarBase> owner = currentOwner) {
            const Vec3 position = GetObject().TransformPoint(handPosRelativeToRifle);
            const Quat rotation = Rotation() * handRotRelativeToRifle;
            (isLeft ? owner->overrideLeftHand : owner->overrideRightHand) = true;
            (isLeft ? owner->leftHandOverridePosition : owner->rightHandOverridePosition) = position;
            (isLeft ? owner->leftHandOverrideRotation : owner->rightHandOverrideRotation) = rotation;

            // IsSupported has already proved that the other hand holds a SupportHandle, so the
            // item can be followed here without another check.
            const Ref<Object> grip = IsSupported() ? otherHand->CurrentItem()->Handle() : nullptr;
            if (grip) {
                (isLeft ? owner->overrideRightHand : owner->overrideLeftHand) = true;
                (isLeft ? owner->rightHandOverridePosition : owner->leftHandOverridePosition) = grip->Position();
                (isLeft ? owner->rightHandOverrideRotation : owner->leftHandOverrideRotation) = grip->Rotation();
            }
        }
    }
    Weapon::OnLateFrame();
}

void TwoHandedWeapon::PlaceLeadHandModel() {
    const Ref<Object> target = isLeft ? leftHandTargetPrimary : rightHandTargetPrimary;
    if (!leadHandModel || !target) {
        LogHandTargetsError(leadHandModel ? "no target for the holding hand" : "the holding hand has no model");
        return;
    }
    leadHandModel->SetPosition(target->Position());
    leadHandModel->SetRotation(target->Rotation());
}

int TwoHandedWeapon::PlayAndFollow(SoundRef sound, Object& at) {
    const int emitter = sound.PlayAt(at.Position());
    if (currentOwner && currentOwner->IsLocalPlayer()) Sounds::SetPriority(emitter, SoundPriority::High);
    Sounds::Attach(emitter, at);
    return emitter;
}

void TwoHandedWeapon::StopFollowing(int& emitter, float fadeSecs) {
    Sounds::Detach(emitter);
    fadeSecs > 0.0f ? Sounds::FadeOut(emitter, fadeSecs) : Sounds::Stop(emitter);
    // The caller's variable is cleared through the reference, so it no longer names the stopped
    // emitter.
    emitter = -1;
}

void TwoHandedWeapon::PlayVFX(const Ref<Object>& effect, bool play) {
    const Ref<ParticleSystem> particles = effect ? effect->GetComponent<ParticleSystem>() : nullptr;
    if (!particles) return;
    particles->emissionEnabled = play;
    play ? particles->Play() : particles->Stop();
}

}  // namespace qh
