#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/hands/attach_point.h"
#include "game/match/spawning/item_spawner.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

// Within this, horizontally, a bot reaches for the pickup.
constexpr float kPickupReach = 1.5f;

Ref<Weapon> WeaponAt(AvatarBot& bot, AttachPointType type) {
    return bot.GetWeapon(type);
}

}  // namespace

void AvatarBot::InitWeapons() {
    if (!weaponPrefab) {
        Log::Error("[AvatarBot] Character missing weapon prefab!");
        return;
    }
    attachPoints = GatherAttachPoints();
    for (int i = 0; i < weaponCount; ++i) {
        if (i > 1) {
            Log::Warning("[AvatarBot] InitWeapons: enumerating an invalid weapon index");
            break;
        }
        const Ref<Object> made = Network::InstantiateRoomObject(Network::NameOf(*weaponPrefab), kZero, kIdentity);
        const Ref<Weapon> weapon = made ? made->GetComponent<Weapon>() : nullptr;
        if (!weapon) {
            Log::Error("[AvatarBot] Error spawning weapon prefab: Weapons/{}", weaponPrefab->Name());
            break;
        }
        weapons.AddUnique(weapon);
        HolsterWeapon(
            weapon, i == 0 ? AttachPointType::ThirdPersonRightHolster : AttachPointType::ThirdPersonLeftHolster, true);
    }
    currentWeaponRating = ItemRating::Default;
    SyncWeapons(true);
}

void AvatarBot::SyncWeapons(bool others) {
    if (!others) {
        SyncWeaponLists();
    } else if (netView) {
        netView->Call(&AvatarBot::SyncWeaponLists, To::Others);
    }
}

void AvatarBot::SyncWeaponLists() {
    weapons.Clear();
    Ref<Weapon> left = WeaponAt(*this, AttachPointType::ThirdPersonLeftHolster);
    if (!left || !left->allowHolstering) left = WeaponAt(*this, AttachPointType::LeftHandAnchor);
    if (left) weapons.Add(left);
    Ref<Weapon> right = WeaponAt(*this, AttachPointType::ThirdPersonRightHolster);
    if (right && !right->allowHolstering) {
        currentPickupWeapon = right;
        right = nullptr;
    }
    if (!right) right = WeaponAt(*this, AttachPointType::RightHandAnchor);
    if (right) weapons.Add(right);
    Log::Info("BOT: '{}' synced {} weapon(s)", Name(), weapons.Count());
}

void AvatarBot::HolsterWeapon(Ref<Weapon> weapon, AttachPointType holsterType, bool autoReload) {
    if (!weapon) return;
    // Only the owner knows which gun is the bot's pickup. Another client's copy knows the bot's own two, and leaves any
    // other to the owner, whose putting it away destroys it everywhere: holstered here, it would take the holster of
    // the gun that is already in it, which then could not be taken off again.
    if (!IsOwner() && !weapons.Contains(weapon)) return;
    const bool wasPickup = weapon == currentPickupWeapon;
    if (holsterType == AttachPointType::Undefined || wasPickup) {
        if (const Ref<AttachPoint> point = weapon->CurrentAttachPoint()) {
            point->DestroyCurrentItem();
        } else {
            weapon->DestroyItem();
        }
    } else if (!weapon->CurrentAttachPoint() || !weapon->CurrentAttachPoint()->IsHolsterType()) {
        if (const Ref<AttachPoint> holster = FindAttachPoint(holsterType)) {
            if (autoReload) weapon->AutoReload(false);
            weapon->AttachTo(this, holster);
        } else {
            Log::Error("[AvatarBot] Could not find holster {} on character!", EnumName(holsterType));
        }
    }
    if (wasPickup) {
        // Back to its own guns: their performances draw them from the holsters again, and any stand is worth a look.
        currentPickupWeapon = nullptr;
        currentWeaponRating = ItemRating::Default;
        currentWeaponAttackType = AnimType::Attack;
        currentWeaponReloadType = AnimType::Reload;
    }
    SetProjectileSpeed(nullptr);
}

bool AvatarBot::WeaponsNeedReload(bool onlyIfEmpty) const {
    if (isReloadPlaying) return false;
    if (currentPickupWeapon) {
        if (currentPickupWeapon->IsOverheated()) {
            // The test is where a bot notices the gun is spent, so it throws the gun away here.
            const_cast<AvatarBot*>(this)->HolsterWeapon(currentPickupWeapon, AttachPointType::Undefined, true);
            return false;
        }
        return currentPickupWeapon->NeedsReload(onlyIfEmpty);
    }
    for (const Ref<Weapon>& weapon : weapons) {
        if (weapon && weapon->NeedsReload(onlyIfEmpty)) return true;
    }
    return false;
}

void AvatarBot::ReleaseWeapons(bool fromOnDestroy) {
    AvatarBase::ReleaseWeapons(fromOnDestroy);
    if (!currentPickupWeapon) return;
    if (IsOwner()) {
        currentPickupWeapon->DestroyItem();
        currentPickupWeapon = nullptr;
    } else if (currentPickupWeapon->View()) {
        currentPickupWeapon->View()->Register();
    }
}

void AvatarBot::SetWeaponPickup(Ref<ItemSpawner> weaponSpawner) {
    if (!weaponSpawner) return;
    roamingTarget.SetTarget(Ref<Object>(&weaponSpawner->GetObject()));
    SetPathDestination(weaponSpawner->GetPosition(), false);
    nearbyItemSpawner = weaponSpawner;
}

bool AvatarBot::CheckPendingWeaponPickup() {
    if (!nearbyItemSpawner) return false;
    // A fight may have sent the bot on to a waypoint: reaching that is no reaching the stand, which may be far off.
    const bool goingThere = roamingTarget.transform == &nearbyItemSpawner->GetObject();
    if (nearbyItemSpawner->IsAvailable() && roamingTarget.IsValid() && goingThere) {
        if (roamingTarget.DistanceTo(GetObject()) < kPickupReach) ChangeState(BotState::GrabWeapon);
        return true;
    }
    nearbyItemSpawner = nullptr;
    return false;
}

bool AvatarBot::CheckForPickupWeapons() {
    nearbyItemSpawner = nullptr;
    return false;
}

void AvatarBot::UpdateGrabWeapon() {
    if (!grabWeapon) {
        ChangeState(BotState::InCover);
        return;
    }
    if (Time::Now() < grabWeaponTime) return;
    GrabItem(nearbyItemSpawner);
    ChangeState(BotState::InCover);
    grabWeapon = false;
}

void AvatarBot::GrabItem(Ref<ItemSpawner> itemSpawner) {
    // An empty stand has nothing to give: the bot keeps what it holds rather than putting it away for nothing.
    if (!itemSpawner || !itemSpawner->IsAvailable()) return;
    if (currentPickupWeapon) HolsterWeapon(currentPickupWeapon, AttachPointType::Undefined, true);
    for (const Ref<Weapon>& weapon : weapons) {
        const Ref<AttachPoint> point = weapon ? weapon->CurrentAttachPoint() : nullptr;
        if (point && !point->IsHolsterType()) {
            HolsterWeapon(weapon, AttachPoint::GetThirdPersonHolsterType(point->pointType), true);
        }
    }
    const Ref<Object> itemPrefab = itemSpawner->GiveItem(this);
    if (!itemPrefab) return;
    const Ref<Object> made = Network::InstantiateRoomObject(Network::NameOf(*itemPrefab), kZero, kIdentity);
    const Ref<Grabbable> item = made ? made->GetComponent<Grabbable>() : nullptr;
    if (!item) {
        Log::Error("[AvatarBot] Could not spawn item {} on character!", itemPrefab->Name());
        return;
    }
    item->AttachTo(this, FindAttachPoint(AttachPointType::RightHandAnchor));
    currentWeaponRating = itemSpawner->GetItemRating();
    currentWeaponAttackType = AnimType::Attack2;
    currentWeaponReloadType = AnimType::Reload2;
    currentPickupWeapon = item.As<Weapon>();
    if (currentPickupWeapon) SetProjectileSpeed(currentPickupWeapon);
    SetHandPoses(HandPose::Undefined, item->handPose);
}

}  // namespace qh
