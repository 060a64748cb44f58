#include "game/registration.h"
#include "game/weapons/bullets/bullet_grenade.h"
#include "game/weapons/bullets/bullet_menu.h"
#include "game/weapons/bullets/damageable_projectile.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/damage/weapon_phantom.h"
#include "game/weapons/props/shootable_ui.h"

namespace qh {

void RegisterWeaponsTypes() {
    Types::Register<Damageable, WeaponPhantom>();
    Types::Register<Bullet, Arrow, BulletOneShot, BulletGrenade, BulletGhostSkull, BulletMenu>();
    Types::Register<Projectile, DamageableProjectile, SplineProjectile>();
    Types::Register<ShootableUI>();
}

}  // namespace qh
