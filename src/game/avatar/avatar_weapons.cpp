/*
 * Gives an avatar its weapons and other items, finds the attach points they hang from, and takes
 * the weapons away again. InitWeapons spawns each gun over the network, records it in the shared
 * weapons list and hangs it in a holster; ReleaseWeapons later goes through that same list.
 * Placement and lookup both pass through FindAttachPoint, which caches the gathered points and a
 * map from type to point. Holster types differ between the local player and everyone else, so
 * IsLocalPlayer has to be settled before weapons are handed out.
 */
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/body/avatar_body.h"
#include "game/hands/attach_point.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/weapons/weapon.h"

namespace qh {

std::vector<Ref<AttachPoint>> AvatarBase::GatherAttachPoints() const {
    return GetComponentsInChildren<AttachPoint>(Inactive::Include);
}

Ref<AttachPoint> AvatarBase::FindAttachPoint(AttachPointType type, bool recache) {
    if (recache || attachPoints.empty()) {
        // The map goes together with the list, or it would keep answering with points from the
        // previous gathering.
        apLookup.clear();
        try {
            // If gathering throws, the assignment never happens, so the search below goes on with
            // the points held before.
            attachPoints = GatherAttachPoints();
        } catch (const Fault&) {
            Log::Error("[AvatarBase] Exception gathering attach points!");
        }
    }
    // Tested after the gathering, so a call with Undefined and recache set still refreshes the
    // list.
    if (type == AttachPointType::Undefined) return nullptr;
    // An entry whose point has become null is passed over and searched for again.
    if (const auto cached = apLookup.find(type); cached != apLookup.end() && cached->second) return cached->second;
    for (const Ref<AttachPoint>& point : attachPoints) {
        // The first point of a type wins when there are several. A miss is not stored, so it is
        // searched for again on the next call.
        if (point && point->pointType == type) return apLookup[type] = point;
    }
    return nullptr;
}

AttachPointType AvatarBase::GetHolsterAttachPointTypeForHandedness(HandID handedness) const {
    const bool local = IsLocalPlayer();
    if (handedness == HandID::Right) {
        return local ? AttachPointType::RightHolster : AttachPointType::ThirdPersonRightHolster;
    }
    // Any handedness other than Right, Undefined included, ends up on the left.
    return local ? AttachPointType::LeftHolster : AttachPointType::ThirdPersonLeftHolster;
}

void AvatarBase::InitWeapons() {
    if (!weaponPrefab) return Log::Error("[AvatarBase] Character missing weapon prefab!");
    if (weapons.Count() > 0) Log::Error("[AvatarBase] WARNING: InitWeapons called multiple times?!");

    if (const Ref<GameManager> manager = GameManager::Instance()) {
        if (manager->numStartingWeapons != -1) weaponCount = manager->numStartingWeapons;
        // This limit overrides the count above for a single call and is then reset to -1. A limit
        // of 5 is clamped to 2; a limit of 0 leaves the avatar unarmed through the return below.
        if (manager->nextStartingWeaponLimit != -1) {
            weaponCount = std::clamp(manager->nextStartingWeaponLimit, 0, 2);
            manager->nextStartingWeaponLimit = -1;
        }
    }
    if (weaponCount < 1) return;

    const HandID dominant = GameManager::DominantHand();
    const HandID other = dominant == HandID::Right ? HandID::Left : HandID::Right;
    for (int i = 0; i < weaponCount; ++i) {
        if (i >= 2) return Log::Warning("AvatarPlayer_Character: InitWeapons: enumerating an invalid weapon index");
        // For a left-handed player weapon 0 goes to the left holster and weapon 1 to the right.
        const AttachPointType holster = GetHolsterAttachPointTypeForHandedness(i == 0 ? dominant : other);
        const Ref<Object> spawned = Network::Instantiate(Network::NameOf(*weaponPrefab), kZero, kIdentity);
        const Ref<Weapon> weapon = spawned ? spawned->GetComponent<Weapon>() : nullptr;
        if (!weapon) return Log::Error("[AvatarBase] Error spawning weapon prefab: {}", weaponPrefab->Name());
        weapons.AddUnique(weapon);
        HolsterWeapon(weapon, holster, true);
    }
    if (weapons.Count() > 0 && weapons[0]) {
        // The first gun also sets the default speed, which SetProjectileSpeed falls back to when
        // it is given no weapon.
        currentProjectileSpeed = defaultProjectileSpeed = weapons[0]->ProjectileSpeed();
    }
}

void AvatarBase::ReleaseWeapons(bool fromOnDestroy) {
    if (weapons.Count() == 0) {
        // With nothing on the list, weapons found below the avatar stand in for it, switched-off
        // ones included.
        for (const Ref<Weapon>& weapon : GetComponentsInChildren<Weapon>(Inactive::Include)) weapons.Add(weapon);
    }
    if (IsMine() || fromOnDestroy) {
        // A copy, since a weapon that goes may take itself off the list.
        const std::vector<Ref<Weapon>> going(weapons.Items().begin(), weapons.Items().end());
        for (const Ref<Weapon>& weapon : going) {
            if (!weapon) continue;
            // An avatar being destroyed only lets go of its weapons; otherwise the owner destroys
            // them.
            if (fromOnDestroy) {
                weapon->ReleaseItem();
            } else {
                weapon->DestroyItem();
            }
        }
        weapons.Clear();
        return;
    }
    // The weapons stay known by their ids while this copy is away.
    for (const Ref<Weapon>& weapon : weapons) {
        if (weapon && weapon->View()) weapon->View()->Register();
    }
}

bool AvatarBase::WeaponsNeedReload(bool onlyIfEmpty) const {
    return std::ranges::any_of(
        weapons.Items(), [onlyIfEmpty](Ref<Weapon> weapon) { return weapon && weapon->NeedsReload(onlyIfEmpty); });
}

void AvatarBase::AutoHolsterWeapons() {
    for (int i = 0; i < weapons.Count(); ++i) {
        if (weapons[i]) weapons[i]->AutoHolster(true);
    }
}

void AvatarBase::HolsterWeapon(Ref<Weapon> weapon, AttachPointType holsterType, bool autoReload) {
    if (!weapon) return;
    const Ref<AttachPoint> holster = FindAttachPoint(holsterType);
    if (!holster) return Log::Error("[AvatarBase] Could not find holster {} on character!", EnumName(holsterType));
    // Comes after the holster check, so a missing holster leaves the weapon as it was.
    if (autoReload) weapon->AutoReload(false);
    weapon->AttachTo(this, holster);
}

void AvatarBase::OnPreDespawn() {
    for (int i = 0; i < weapons.Count(); ++i) {
        if (weapons[i]) weapons[i]->AutoHolster(false);
    }
    if (trackedBody) trackedBody->OnPreDespawn();
}

Ref<Grabbable> AvatarBase::GetItem(AttachPointType pointType) const {
    // FindAttachPoint may fill its caches, hence the cast: this const method can write to
    // attachPoints and apLookup.
    const Ref<AttachPoint> point = const_cast<AvatarBase*>(this)->FindAttachPoint(pointType);
    return point ? point->CurrentItem() : nullptr;
}

Ref<Weapon> AvatarBase::GetWeapon(AttachPointType pointType) const {
    const Ref<Grabbable> item = GetItem(pointType);
    return item ? item->GetComponent<Weapon>() : nullptr;
}

int AvatarBase::GetWeaponCount() const {
    // Counts weapons below the avatar in the scene, not the weapons list, so the two numbers can
    // differ.
    return int(GetComponentsInChildren<Weapon>().size());
}

bool AvatarBase::HasWeapons() const {
    // Remote avatars are taken to be armed; just the local player's hands and holsters are looked
    // at.
    if (!IsLocalPlayer()) return true;
    return bool(HandController::HasWeaponsInHandsOrHolsters());
}

Ref<Object> AvatarBase::GiveItem(Ref<Object> itemPrefab, AttachPointType pointType) {
    // An occupied point is refused before anything is spawned, so no networked object is created
    // for it.
    if (!itemPrefab || GetItem(pointType)) return nullptr;
    const Ref<Object> spawned = Network::Instantiate(Network::NameOf(*itemPrefab), kZero, kIdentity);
    const Ref<Grabbable> item = spawned ? spawned->GetComponent<Grabbable>() : nullptr;
    if (!item) {
        // Something that cannot be held would stand at the origin on every client.
        if (spawned) Network::Destroy(spawned);
        Log::Error("[AvatarBase] Could not spawn item {} on character!", itemPrefab->Name());
        return nullptr;
    }
    const Ref<AttachPoint> point = FindAttachPoint(pointType);
    if (!point) {
        Log::Error("[AvatarBase] Could not find item attach point {} on character!", EnumName(pointType));
    } else if (const Ref<Hand> hand = point.As<Hand>()) {
        // A hand is an attach point too, but takes the item by picking it up.
        hand->PickupItem(item);
    } else {
        item->AttachTo(this, point);
    }
    return spawned;
}

Ref<Object> AvatarBase::GiveItem(Ref<Object> itemPrefab, Hand& hand) {
    if (!itemPrefab || GetItem(hand.pointType)) return nullptr;
    // The prefab is looked up by its own name below WeaponPrefabPath, not through NameOf as in the
    // other overload.
    const std::string path = std::string(GameManager::WeaponPrefabPath) + itemPrefab->Name();
    const Ref<Object> spawned = Network::Instantiate(path, kZero, kIdentity);
    if (!spawned) {
        Log::Error("[AvatarBase] Could not spawn item {} on character!", itemPrefab->Name());
        return nullptr;
    }
    if (const Ref<Grabbable> item = spawned->GetComponent<Grabbable>()) hand.PickupItem(item);
    return spawned;
}

void AvatarBase::HideHolsteredWeapons(bool hideWeapons) {
    if (IsLocalPlayer()) return;
    for (const AttachPointType type :
         {AttachPointType::ThirdPersonLeftHolster, AttachPointType::ThirdPersonRightHolster}) {
        // Found through the holster's current item, so guns held in the hands are left alone.
        if (const Ref<Weapon> weapon = GetWeapon(type)) weapon->GetObject().SetActive(!hideWeapons);
    }
}

void AvatarBase::SetProjectileSpeed(Ref<Weapon> weapon) {
    currentProjectileSpeed = weapon ? weapon->ProjectileSpeed() : defaultProjectileSpeed;
}

}  // namespace qh
