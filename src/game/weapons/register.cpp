/*
 * Enters this module's types in the engine's type registry, one family to a call, from a single
 * function that keeps no state of its own. The types are template arguments, so their declarations
 * must be visible here, and the long include list is there for that. A new type needs its header
 * above and its name in one of the lists.
 */
#include "game/registration.h"
#include "game/weapons/addons/magazine.h"
#include "game/weapons/addons/scope.h"
#include "game/weapons/aiming/crosshair.h"
#include "game/weapons/aiming/laser_sight.h"
#include "game/weapons/bullet_casing.h"
#include "game/weapons/bullets/bullet_grenade.h"
#include "game/weapons/bullets/bullet_menu.h"
#include "game/weapons/bullets/damageable_projectile.h"
#include "game/weapons/bullets/lightning_beam.h"
#include "game/weapons/chamber_slot.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/damage/weapon_phantom.h"
#include "game/weapons/guns/auto_fire.h"
#include "game/weapons/guns/bow.h"
#include "game/weapons/guns/one_shot.h"
#include "game/weapons/guns/punisher.h"
#include "game/weapons/guns/rifle.h"
#include "game/weapons/guns/special/blaster.h"
#include "game/weapons/guns/special/ghost_skull_launcher.h"
#include "game/weapons/guns/special/grenade_launcher.h"
#include "game/weapons/guns/special/lightning_cannon.h"
#include "game/weapons/guns/special/trishot.h"
#include "game/weapons/guns/utility/light_gun.h"
#include "game/weapons/guns/utility/menu_gun.h"
#include "game/weapons/guns/utility/shield.h"
#include "game/weapons/guns/utility/torch.h"
#include "game/weapons/guns/utility/tutorial_weapon.h"
#include "game/weapons/props/destructible_cover.h"
#include "game/weapons/props/explodable.h"
#include "game/weapons/props/reactive_props.h"
#include "game/weapons/props/reactive_surfaces.h"
#include "game/weapons/props/shootable_popup.h"
#include "game/weapons/props/shootable_target.h"
#include "game/weapons/props/shootable_trigger.h"
#include "game/weapons/throwables/bottle.h"
#include "game/weapons/throwables/catapult.h"
#include "game/weapons/throwables/dynamite.h"
#include "game/weapons/throwables/hammer.h"
#include "game/weapons/throwables/sawhawk.h"
#include "game/weapons/throwables/tomahawk.h"
#include "game/weapons/throwables/trap.h"
#include "game/weapons/weapon.h"

namespace qh {

// The split into several calls is for reading: each takes its own list and passes nothing on to
// the next. Before adding a name, look through the other lists as well, since a type named twice
// would be registered twice.
void RegisterWeaponsTypes() {
    Types::Register<Damageable, WeaponPhantom>();
    Types::Register<Bullet, Arrow, BulletOneShot, BulletGrenade, BulletGhostSkull, BulletMenu>();
    Types::Register<Weapon, ChamberSlot, BulletCasing>();
    Types::Register<MenuGun, TutorialWeapon>();
    Types::Register<Blaster, LightGun, Hellfire, TriShot, TwoHandedWeapon, LightningCannon, LightningBeam>();
    Types::Register<GhostSkullLauncher, GrenadeLauncher>();
    Types::Register<Rifle, Punisher, OneShot, Bow, Shield, AutoFire>();
    // Bases stand ahead of what derives from them: Collidable describes its fields on top of
    // Throwable's, and ThrowableBottle on top of Collidable's. Dynamite and Hammer build on
    // Throwable directly.
    Types::Register<Throwable, Collidable, ThrowableBottle, Dynamite, Tomahawk, Sawhawk, Trap, Torch, Hammer>();
    // Catapult is a plain Component that flings grabbable items and is not thrown itself, so it
    // stands apart from the throwables.
    Types::Register<Catapult>();
    Types::Register<WeaponAddon, Magazine, Scope, LaserSight, Crosshair>();
    Types::Register<Projectile, DamageableProjectile, SplineProjectile>();
    Types::Register<Breakable, Shootable, ShootableGroup, BreakableRespawner, Explodable, DestructibleCover>();
    Types::Register<ShootableProp, ShootableSign, ShootableSwinger, ShootableBoard, ShootableBarrel>();
    Types::Register<ShootableTarget, ShootableRenderer, ShootablePopup>();
    Types::Register<BurnableItem, Floater, ClothDamageable, FXTargetFlash>();
    // ShootableHighlight extends ShootableTrigger, while ShootableUI shares with them just the
    // base ShootableControl. That base is not listed, as it merely answers the decal and streak
    // questions for its subclasses.
    Types::Register<ShootableTrigger, ShootableHighlight, ShootableUI>();
}

}  // namespace qh
