#include "game/weapons/guns/utility/torch.h"

#include "engine/base/math/noise.h"
#include "engine/base/math/random.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "game/avatar/avatar_base.h"

namespace qh {
namespace {

constexpr float kHoldingHighFrom = 1.78f;  ///< metres above the holder's feet
constexpr float kHoldingHighTo = 2.0f;
constexpr float kRadiusChangePerSec = 0.5f;
constexpr float kPlacingSecs = 0.1f;  ///< after a drop, in which a touch holds it where it is

/// A flame's flicker is for the eye alone, so it draws from a generator of its own and leaves the shared one, which
/// the rules draw from alike on every client, as it was.
RandomGenerator& FlickerSeeds() {
    static RandomGenerator seeds(0x70C4);
    return seeds;
}

}  // namespace

void Torch::Describe(Type<Torch>& type) {
    QH_FIELDS(type.Base<Throwable>(), autoDestroyAfterSecs, registerAsLightsource, lightRadius,
              holdingHighRadiusModifier, droppedRadiusModifier, flickerSpeed, torchSound, bounceSound,
              minCollisionVelocity);
}

void Torch::OnCreate() {
    Throwable::OnCreate();
    rigidBodySyncing = false;
    random = float(FlickerSeeds().Range(0, 65535));
}

void Torch::OnStart() {
    // Only the very first frame's torches; every later one registers as it is enabled.
    if (registerAsLightsource && Time::Now() == 0.0f) DynamicLighting::RegisterLightSource(this);
}

void Torch::OnEnable() {
    Throwable::OnEnable();
    if (registerAsLightsource && Time::Now() > 0.0f) DynamicLighting::RegisterLightSource(this);
}

void Torch::OnDisable() {
    Throwable::OnDisable();
    DynamicLighting::UnRegisterLightSource(this);
}

float Torch::GetLightRadius() const {
    if (currentAttachPoint) {
        // The local player's hands hang from the rig rather than from the avatar, which holds them all the same.
        Ref<AvatarBase> holder = currentAttachPoint->GetComponentInParent<AvatarBase>();
        if (!holder) holder = currentOwner;
        if (holder) {
            const float height = Position().y - holder->Position().y;
            targetRadiusModifier =
                Lerp(1.0f, holdingHighRadiusModifier, InverseLerp(kHoldingHighFrom, kHoldingHighTo, height));
        }
    } else {
        targetRadiusModifier = droppedRadiusModifier;
    }
    radiusModifier = MoveTowards(radiusModifier, targetRadiusModifier, Time::Delta() * kRadiusChangePerSec);
    return Lerp(lightRadius.x, lightRadius.y, PerlinNoise(random, Time::Now() * flickerSpeed)) * radiusModifier;
}

DynamicLighting::Importance Torch::GetImportance() const {
    return currentAttachPoint ? DynamicLighting::Importance::Player : DynamicLighting::Importance::Important;
}

void Torch::PlayTorchSound(bool play) {
    burning.Stop(!play);
    if (!play) return;
    PlaySoundAt(torchSound, Position(), 1.0f, SoundPriority::High);
    burning.emitter = torchSound.Emitter();
    if (burning.emitter >= 0) Sounds::Attach(burning.emitter, GetObject());
}

void Torch::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    TakeOverOnFirstPersonGrab(attachPoint);
    Throwable::AttachTo(owner, attachPoint);
    PlayTorchSound(true);
    autoDestroyTime = 0.0f;
    targetRadiusModifier = 1.0f;
}

void Torch::DetachFrom(Ref<AttachPoint> attachPoint) {
    if (!attachPoint) return;
    Throwable::DetachFrom(attachPoint);
    SettleAfterRelease();
    if (IsMine() && autoDestroyAfterSecs > 0.0f) autoDestroyTime = Time::Now() + autoDestroyAfterSecs;
    if (IsMine() && attachPoint->IsFirstPerson()) droppedTime = Time::Now();
    targetRadiusModifier = droppedRadiusModifier;
    PlayTorchSound(false);
}

void Torch::OnCollisionEnter(const Collision& collision) {
    PlayBounceSound(collision, bounceSound, minCollisionVelocity, lastBounceSound, true);
}

void Torch::OnCollisionStay(const Collision& /*collision*/) {
    if (!rb || rb->IsKinematic() || droppedTime <= 0.0f || Time::Now() - droppedTime >= kPlacingSecs) return;
    rb->SetKinematic(true);
    StopDropBobbing();
}

void Torch::OnFrame() {
    if (autoDestroyTime <= 0.0f || Time::Now() < autoDestroyTime || !IsMine()) return;
    autoDestroyTime = 0.0f;
    DestroyItem();
}

}  // namespace qh
