/*
 * Fires a spread of pellets from alternating barrels and keeps track of the muzzle flash on each.
 * FireBullet picks an aim point and a seed and sends both to every client, or calls the shot
 * directly outside a room; each receiver then builds the pellets itself. ResetTrigger switches
 * barrels between shots, and opening the action throws out spent cartridges and reloads. Flashes
 * are handed from the per-barrel fields to a delayed release, and CleanUp ends whatever is left in
 * either place.
 */
#include "game/weapons/guns/punisher.h"

#include "engine/net/network.h"
#include "game/app/game_switch.h"
#include "game/avatar/avatar_base.h"
#include "game/core/game_utils.h"
#include "game/core/pools/object_pool.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/weapons/bullets/bullet.h"
#include "game/weapons/chamber_slot.h"

namespace qh {
namespace {

constexpr float kAimDistance = 100.0f;
constexpr int kSeeds = 65535;  ///< a seed is below this
constexpr float kFlashSecs = 2.0f;
constexpr float kFlashReleaseSecs = 1.0f;

}  // namespace

void Punisher::Describe(Type<Punisher>& type) {
    QH_FIELDS(type.Base<Weapon>(), numProjectiles, shotSpread, shotAccuracy);
    type.Remote("OnFireShotgunProjectile", &Punisher::net_FireShotgunProjectile, Sender::Anyone);  // checked below
}

void Punisher::InitTransforms() {
    Object& self = GetObject();
    if (!self.Find("main")) return Log::Error("[Punisher] ERROR - expected transforms are missing.  Wrong mesh?");
    trigger = self.Find("main/trigger");
    chamber = ejector = self.Find("main/ejector");
    hammerLeft = self.Find("main/hammerL");
    hammerRight = self.Find("main/hammerR");
    // The left barrel comes first. Hammer and cached muzzle must change as a pair, because
    // ResetTrigger works out the current side from the hammer alone.
    hammer = hammerLeft;
    muzzleLeft = AttachPoint::FindAttachPointTransform(GetObject(), AttachPointType::Muzzle);
    muzzleRight = AttachPoint::FindAttachPointTransform(GetObject(), AttachPointType::Muzzle2);
    cachedMuzzleTransform = muzzleLeft;
}

// Barrels.

void Punisher::ResetTrigger() {
    Weapon::ResetTrigger();
    currentTriggerThreshold = triggerThreshold;
    const bool wasLeft = hammer == hammerLeft;
    hammer = wasLeft ? hammerRight : hammerLeft;
    cachedMuzzleTransform = wasLeft ? muzzleRight : muzzleLeft;
    // The flip negates y and z, so (30, 10, 5) becomes (30, -10, -5) for the mirrored hammer, and
    // the next switch restores it.
    hammerBackAngles *= hammerFlip;
    hammerForwardAngles *= hammerFlip;
}

void Punisher::RotateChamber(bool dryFired) {
    SpendChamberSlot(dryFired);
}

void Punisher::EjectSpentCartridges() {
    for (const Ref<ChamberSlot>& slot : slots) {
        // Slots that were not fired keep their cartridge; the refill comes after the loop, so that
        // new rounds are not taken for spent ones.
        if (!slot->IsSpent()) continue;
        slot->EjectFiredCartridgeWithForce(2.5f, 4.0f);
        PlayGunSound(bulletEjectSound, slot->GetObject());
    }
    ReloadBullets();
}

// Shots.

void Punisher::FireBullet() {
    nextShotTime = Time::Real() + delayBetweenShotsSecs;
    // The count drops even with unlimited ammo; only the reload event is held back. From 2 rounds,
    // the first shot sends nothing and the second, reaching 0, sends it.
    if (--bullets <= 0 && !IsOn(&GameManager::UnlimitedAmmo)) SendWeaponReloadEvent(ReloadStep::NeedsReload);
    const int seed = Random::Range(0, kSeeds);
    const Vec3 aim = MuzzlePosition() + (Muzzle() ? Muzzle()->Forward() : Forward()) * kAimDistance;
    if (Network::InRoom() && netView && currentOwner) {
        netView->Call(&Punisher::net_FireShotgunProjectile, To::All, aim, currentOwner->ViewID(), seed);
    } else {
        OnFireShotgunProjectile(aim, -1, seed);  // as the base does outside a room
    }
    ApplyRecoil();
}

void Punisher::net_FireShotgunProjectile(Vec3 hitPoint, int ownerViewID, int randomSeed) {
    if (IsSentByShooter(ownerViewID)) OnFireShotgunProjectile(hitPoint, ownerViewID, randomSeed);
}

void Punisher::OnFireShotgunProjectile(Vec3 hitPoint, int ownerViewID, int randomSeed) {
    // A point that is not finite would spoil the direction and every pellet built from it, so the
    // whole shot is dropped.
    if (!IsFinite(hitPoint) || !Muzzle()) return;
    const Ref<AvatarBase> shooter = AvatarBase::FindAvatar(ownerViewID);
    const Vec3 muzzle = MuzzlePosition();
    const Vec3 direction = Normalized(hitPoint - muzzle);

    // Every client draws the same pellets, and the others who use the generator go on with their own sequence.
    RandomGenerator& shared = Random::Shared();
    const RandomGenerator saved = shared;
    Random::Seed(randomSeed);
    for (int pellet = 0; pellet < numProjectiles; ++pellet) {
        const Vec3 spread = GameUtils::GetProjectileVector(direction, shotSpread, shotAccuracy);
        const DamageParams shot(shooter, weaponType, float(GetDamage()), muzzle, muzzle + spread * kAimDistance);
        const Ref<Bullet> bullet = ObjectPool::Instantiate<Bullet>(bulletPrefab, muzzle, LookRotation(spread));
        if (bullet) bullet->Launch(shot);
    }

    PlayGunSound(shootSounds);
    // A reference, so that the assignment below stores the new flash in the field of the barrel
    // that fired. The old flash goes to its delayed release before that field is overwritten.
    Ref<Object>& barrelFlash = Muzzle() == muzzleRight ? muzzleFXRight : muzzleFXLeft;
    if (barrelFlash) StartRoutine(ReleaseAfter(barrelFlash, kFlashReleaseSecs));
    muzzleFX = barrelFlash = FXManager::StartFX(muzzleFlashFXPrefab, muzzle, kIdentity, Muzzle(), kFlashSecs);
    SendWeaponFiredEvent(muzzle, direction);
    // Restored only after the sound and effects, so that numbers they may draw are undone as well.
    shared = saved;
}

// The flash stays in the pending list during the wait, where CleanUp can still find it, and is
// checked again afterwards because it may be gone by then.
Routine Punisher::ReleaseAfter(Ref<Object> flash, float secs) {
    pendingReleasedFX.push_back(flash);
    co_await Seconds(secs);
    if (flash) ReleaseLastFX(flash);
    std::erase(pendingReleasedFX, flash);
}

void Punisher::ReleaseLastFX(Ref<Object> effect) {
    // Ends an effect only while it still hangs on one of this gun's muzzles; one that has been
    // moved elsewhere is left alone.
    if (!effect) return;
    const Ref<Object> parent = effect->Parent();
    if (parent && (parent == muzzleLeft || parent == muzzleRight)) FXManager::EndFX(effect);
}

// Clean-up.

void Punisher::OnPreDestroy() {
    Weapon::OnPreDestroy();
    CleanUp();
}

void Punisher::OnDestroy() {
    Weapon::OnDestroy();
    if (muzzleLeft && muzzleLeft->ChildCount() > 0) CleanUp();
}

void Punisher::CleanUp() {
    // Each field and the list are emptied as they are read, so a second call, from OnDestroy after
    // OnPreDestroy, finds nothing to end twice.
    for (Ref<Object>* flash : {&muzzleFXLeft, &muzzleFXRight}) ReleaseLastFX(std::exchange(*flash, nullptr));
    for (const Ref<Object>& flash : std::exchange(pendingReleasedFX, {})) {
        if (flash) FXManager::EndFX(flash);
    }
}

}  // namespace qh
