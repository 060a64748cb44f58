#pragma once

namespace qh {

/// The source of a hit. The values travel in kill messages.
enum class WeaponType {
    Undefined = -1,
    Hellfire = 0,
    LightGun,
    MenuGun,
    Punisher,
    OneShot,
    LongShot,
    TriShot,
    SoulReaper,
    WidowMaker,
    GatlinGun,
    Bow,
    RifleHeadshot,  ///< reported in place of LongShot or TriShot
    Blaster,
    LightningCannon,
    Tomahawk,
    GenericExplosion = 40,
    Turret,
    Dynamite,
    Molotov,
    NailBomb,
    SplashDamage,
    OneShotSplashDamage,
    MonsterWeapon,
    BarrelExplosion,
    MonsterHeadshot,
    GrenadeLauncher,
    JawboneTomahawk,
    LightningTrap,
    SlimeTrap,
    SawHawk,
    GhostSkullLauncher,
    Fall = 60,  ///< a fall out of the world, into a kill volume
};

}  // namespace qh
