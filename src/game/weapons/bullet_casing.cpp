/*
 * Takes a cartridge round a cycle. LoadBullet parents it to a slot, an eject call sends out its
 * casing, ComeLoose hands it to physics and releases it to the gun, and AutoDisable hides it when
 * its time is up. Eject slides the casing before it comes loose, while EjectWithForce frees it at
 * once. SetWeapon has to come first, as without a parent gun a spent casing is neither released
 * nor hidden.
 */
#include "game/weapons/bullet_casing.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

/// In the slot's space.
constexpr Vec3 kBeforeLoading{0.0f, 0.0f, -0.1f};
// Further back than kBeforeLoading, so a casing slides out past the point where loading starts.
constexpr float kEjectedDepth = -0.15f;

}  // namespace

void BulletCasing::Describe(Type<BulletCasing>& type) {
    QH_FIELDS(type, woodImpactSound, stoneImpactSound, metalImpactSound, dirtImpactSound);
}

void BulletCasing::OnCreate() {
    rb = GetComponent<RigidBody>();
    collider = GetComponent<Collider>();
    bullet = GetObject().Find("bullet");
    casing = GetObject().Find("casing");
}

void BulletCasing::SetWeapon(Weapon& weapon) {
    parentWeapon = weapon;
    weapon.HideBullet(*this);
}

void BulletCasing::Show(bool showBullet, bool showCasing) {
    ShowBullet(showBullet);
    GameUtils::SetActiveSelf(casing, showCasing);
}

void BulletCasing::ShowBullet(bool show) {
    GameUtils::SetActiveSelf(bullet, show);
}

// Collider and body switch together: in the gun it is kinematic and touches nothing, and loose it
// falls and collides.
void BulletCasing::SetLoose(bool loose) {
    if (collider) collider->SetEnabled(loose);
    if (!rb) return;
    rb->SetKinematic(!loose);
    rb->detectCollisions = loose;
}

void BulletCasing::LoadBullet(Object& parent, Vec3 bulletScale, bool positionImmediately, float bulletInsertTimeSecs) {
    Object& object = GetObject();
    inUse = true;
    SetEnabled(true);
    // The cartridge may still be lying about from its last use; its pending AutoDisable would
    // otherwise hide it in the slot.
    CancelCalls();
    Tweens::Cancel(object);
    SetLoose(false);
    Show(true, true);
    object.SetParent(parent, Keep::LocalPose);
    object.SetLocalScale(bulletScale);
    // An animated load starts 0.1 behind the slot's origin and slides to it; an immediate one is
    // placed there and skips the tween.
    object.SetLocalPose(positionImmediately ? kZero : kBeforeLoading, kIdentity);
    if (positionImmediately) return DelayedHideInGun();

    Tweens::MoveLocal(object, kZero, bulletInsertTimeSecs);
    CallAfter(bulletInsertTimeSecs, &BulletCasing::DelayedHideInGun);
}

void BulletCasing::DelayedHideInGun() {
    if (parentWeapon && parentWeapon->hideLoadedBullets) Show(false, false);
}

void BulletCasing::Eject(Vec3 from, Vec3 defaultScale) {
    Show(false, true);
    dropPosition = from;
    dropScale = defaultScale;
    // The slide takes a random time, so casings ejected together need not drop in step.
    Tweens::MoveLocal(GetObject(), kForward * kEjectedDepth, Random::Range(0.02f, 0.3f))
        .OnComplete({this, &BulletCasing::DropToGround});
}

void BulletCasing::DropToGround() {
    ComeLoose(dropScale, 50.0f, GameMode::BulletCasingLifetime());
    // Comes after ComeLoose, because a kinematic body would not respond to the impulse.
    if (rb) rb->AddExplosionForce(Random::Range(0.05f, 0.4f), dropPosition, 0.5f, ForceMode::Impulse);
}

void BulletCasing::EjectWithForce(float force, Vec3 defaultScale) {
    Show(false, true);
    ComeLoose(defaultScale, 4.0f, Random::Range(4.0f, 6.0f));
    if (rb) rb->AddForce(-Forward() * force, ForceMode::Impulse);
}

void BulletCasing::ComeLoose(Vec3 scale, float maxTorque, float lifetimeSecs) {
    GetObject().SetParent(nullptr);
    // Set once there is no parent, when the local scale is also the world scale.
    GetObject().SetLocalScale(scale);
    SetLoose(true);
    if (rb) {
        // A higher threshold lets the body go to sleep sooner.
        rb->sleepThreshold = 1.5f;
        rb->AddTorque(Random::InsideUnitSphere() * maxTorque, ForceMode::Impulse);
    }
    // From here the gun may load it again before the timer below has run out, which LoadBullet
    // allows for by cancelling pending calls.
    if (parentWeapon) parentWeapon->ReleaseBullet(*this);
    inUse = false;
    landed = false;
    CallAfter(lifetimeSecs, &BulletCasing::AutoDisable);
}

void BulletCasing::AutoDisable() {
    if (parentWeapon) parentWeapon->HideBullet(*this);
}

void BulletCasing::OnCollisionEnter(const Collision& collision) {
    // landed starts true and is cleared in ComeLoose, so contacts before the first ejection make
    // no sound.
    if (landed || !collision.collider) return;
    // The layer number is cast straight to a SurfaceType, so the two numberings must agree. A
    // surface without a sound leaves landed false, and a later contact can still ring.
    landed = PlaySoundFXForSurfaceType(SurfaceType(collision.collider->GetObject().GetLayer()));
}

bool BulletCasing::PlaySoundFXForSurfaceType(SurfaceType surface) const {
    switch (surface) {
        case SurfaceType::Stone: stoneImpactSound.PlayAt(Position()); return true;
        case SurfaceType::Dirt: dirtImpactSound.PlayAt(Position()); return true;
        case SurfaceType::Metal: metalImpactSound.PlayAt(Position()); return true;
        case SurfaceType::Wood: woodImpactSound.PlayAt(Position()); return true;
        default: return false;
    }
}

}  // namespace qh
