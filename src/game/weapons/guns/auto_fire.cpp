/*
 * Shoots pooled bullets at the local player, or at a set target, on a timer that is drawn afresh
 * after each shot.
 */
#include "game/weapons/guns/auto_fire.h"

#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"
#include "game/core/pools/object_pool.h"
#include "game/weapons/bullets/bullet.h"

namespace qh {
namespace {

constexpr float kAimAbove = 1.5f;  ///< metres above the player's feet
constexpr float kOvershoot = 1.2f;

}  // namespace

void AutoFire::Describe(Type<AutoFire>& type) {
    QH_FIELDS(type.Base<Damageable>(), target, damage, bulletPrefab, fireRatePerSec, minRandomOffset, maxRandomOffset,
              shotSounds);
}

float AutoFire::NextInterval() const {
    return Random::Range(fireRatePerSec.x, fireRatePerSec.y);
}

void AutoFire::OnFrame() {
    if (!Network::InRoom()) {
        // Pushed ahead on every frame outside a room, so the first shot comes a whole interval
        // after joining, not at once.
        nextFireTime = Time::Now() + NextInterval();
        return;
    }
    if (!player) {
        player = AvatarPlayer::GetLocalAvatar();
        return;
    }
    if (Time::Now() > nextFireTime && !player->IsDead()) Fire();
}

void AutoFire::Fire() {
    const Vec3 origin = Position();
    shotSounds.PlayAt(origin);
    const float sideways = Random::Range(minRandomOffset.x, maxRandomOffset.x);
    const float up = Random::Range(minRandomOffset.y, maxRandomOffset.y) + kAimAbove;
    const Vec3 aimAt = target ? target->Position() : player->Position() + Vec3(sideways, up, 0.0f);
    // The aim point lies a fifth of the way beyond the target: for one 10 m off, it is 12 m from
    // the gun.
    const Vec3 aim = origin + (aimAt - origin) * kOvershoot;

    const DamageParams shot(Ref<Damageable>(this), WeaponType::Turret, damage, origin, aim);
    if (const Ref<Bullet> bullet = ObjectPool::Instantiate<Bullet>(bulletPrefab, origin, LookRotation(aim - origin))) {
        bullet->Launch(shot);
    }
    // Set even if the pool gave no bullet, so a failed shot waits its turn like any other.
    nextFireTime = Time::Now() + NextInterval();
}

}  // namespace qh
