#include "game/ai/bots/avatar_bot.h"
#include "game/weapons/weapon.h"

namespace qh {

void AvatarBot::SyncWeapons(bool /*others*/) {
    Unbuilt();
}

void AvatarBot::SyncWeaponLists() {
    Unbuilt();
}

void AvatarBot::HolsterWeapon(Ref<Weapon> /*weapon*/, AttachPointType /*holsterType*/, bool /*autoReload*/) {
    Unbuilt();
}

bool AvatarBot::WeaponsNeedReload(bool /*onlyIfEmpty*/) const {
    Unbuilt();
    return false;
}

void AvatarBot::GrabItem(Ref<ItemSpawner> /*itemSpawner*/) {
    Unbuilt();
}

void AvatarBot::SetWeaponPickup(Ref<ItemSpawner> /*weaponSpawner*/) {
    Unbuilt();
}

bool AvatarBot::CheckPendingWeaponPickup() {
    Unbuilt();
    return false;
}

bool AvatarBot::CheckForPickupWeapons() {
    nearbyItemSpawner = nullptr;
    return false;
}

void AvatarBot::UpdateGrabWeapon() {
    Unbuilt();
}

}  // namespace qh
