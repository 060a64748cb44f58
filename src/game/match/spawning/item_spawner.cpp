/*
 * Hands out items from a stand, to the local player's hands by reach and to bots on request, then
 * empties and refills it. OnFrame either looks for a reaching hand or, once the stand is empty,
 * waits for the refill time. The client whose pickup empties the stand announces it and keeps the
 * timer; when that runs out it tells all, and the authoritative client answers with the index of
 * the item to show. EnablePickupItem switches between the two states, together with the visuals.
 * In local mode a hand's pickup and the refill stay off the network.
 */
#include "game/match/spawning/item_spawner.h"

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/scene/destroying.h"
#include "engine/scene/time.h"
#include "game/ai/bots/ai_sector_grid.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/hands/grabbable.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/presentation/effects/item_highlight.h"

namespace qh {

namespace {

constexpr float kFxSecs = 2.0f;

// Flows are optional, so an unset one is skipped.
void StartFlow(const Ref<ActionFlow>& flow) {
    if (flow) flow->StartActions();
}

/// The room's shared clock, which is the same on every client; this client's own outside a room.
float SharedNow() {
    return Network::InRoom() ? static_cast<float>(Network::Client().SharedTime()) : Time::Now();
}

}  // namespace

void ItemSpawner::Describe(Type<ItemSpawner>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), itemRating, teamPickup, itemPrefab, randomizedItemPrefab,
              pickupItemVisuals, randomizedItemVisuals, pickupFxVisuals, giveToBothHands, despawnItemOnDisable,
              weaponLimitCount, pickupCount, startHidden, dontSpawnMultiple, timeBeforeEnabledSecs, pickupSound,
              localPickupActions, pickupActions, pickupFXPrefab, canRespawn, timeBeforeRespawnSecs, handRadius,
              respawnSound, respawnActions, respawnFXPrefab, hapticsBump);
    QH_METHODS(type, ActivateSpawner, DeactivateSpawner)
        // Whoever makes the pickup, or whose refill time passes, tells the others.
        .Remote("TakePickupItem", &ItemSpawner::TakePickupItem, Sender::Anyone)
        .Remote("RespawnPickupItem", &ItemSpawner::RespawnPickupItem, Sender::Anyone)
        .Remote("OnNetworkItemSpawnerMsg", &ItemSpawner::OnNetworkItemSpawnerMsg, Sender::Master);
}

// Set-up.

void ItemSpawner::OnCreate() {
    BaseNetworkObject::OnCreate();
    if (!itemPrefab || !pickupItemVisuals) {
        Log::Error("[WeaponSpawner] Invalid set up {}", Name());
        SetEnabled(false);
        return;
    }
    // Needed even for a stand with random items, whose own colliders replace this one when an item
    // is drawn.
    triggerCollider = pickupItemVisuals->GetComponent<Collider>();
    if (!triggerCollider) {
        Log::Error("[WeaponSpawner] Invalid collider on {}", Name());
        SetEnabled(false);
        return;
    }
    handRadiusSquared = handRadius * handRadius;
    itemHighlight = GetComponentInChildren<ItemHighlight>(Inactive::Include);
    pickupBeam = GetObject().Find("pickup_fx");
    // With random items the plain visual is never used, and all the random ones stay hidden until
    // an index is chosen.
    if (randomizedItemPrefab.Length() > 0) {
        pickupItemVisuals->SetActive(false);
        for (const Ref<Object>& visual : randomizedItemVisuals) {
            if (visual) visual->SetActive(false);
        }
    }
}

void ItemSpawner::OnStart() {
    FindHands();
    if (!leftHand || !rightHand) Log::Warning("[ItemSpawner] Start: could not find references to hands");
    // SetLocalMode sets startHidden too, so local mode has to be ruled out here: such a stand is
    // shown and hidden by Show and Hide.
    if (!startHidden || localMode) return;
    EnablePickupItem(false);
    if (timeBeforeEnabledSecs > 0.0f) {
        waitingForFirstSpawn = true;
        AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &ItemSpawner::OnLocalPlayerSpawned);
    }
}

// Works once: the flag and the subscription are both cleared on the first spawn, so later spawns
// do not restart the delay. Only the authoritative client starts the timer.
void ItemSpawner::OnLocalPlayerSpawned(Ref<AvatarBase> /*avatar*/, Vec3 /*position*/, Vec3 /*forward*/) {
    if (!waitingForFirstSpawn) return;
    waitingForFirstSpawn = false;
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this, &ItemSpawner::OnLocalPlayerSpawned);
    if (GameUtils::IsNetAuthoritative()) ScheduleRespawn(Time::Now() + timeBeforeEnabledSecs);
}

// Called each frame, but looks the hands up only while one of them is missing. The grab points are
// preferred; until they and both hands exist, the plain hand transforms stand in.
void ItemSpawner::FindHands() {
    if (!leftHand || !rightHand) {
        const BothHands<Ref<Object>> grabs = HandController::GetGrabTransforms();
        const BothHands<Ref<Hand>> hands = HandController::GetHands();
        if (grabs && hands.left && hands.right) {
            leftHandTransform = grabs.left;
            rightHandTransform = grabs.right;
        } else {
            const BothHands<Ref<Object>> transforms = HandController::GetHandTransforms();
            leftHandTransform = transforms.left;
            rightHandTransform = transforms.right;
        }
        leftHand = hands.left;
        rightHand = hands.right;
    }
    if (!localAvatar) localAvatar = AvatarPlayer::GetLocalAvatar();
}

void ItemSpawner::OnEnable() {
    AISectorGrid::RegisterItem(*this);
    if (teamPickup != Team::Undefined) {
        AvatarBase::OnLocalPlayerRespawned.Subscribe(this, &ItemSpawner::OnLocalPlayerRespawned);
    }
    GameMode::OnAvatarAddedOrRemoved.Subscribe(this, &ItemSpawner::OnAvatarAddedOrRemoved);
}

void ItemSpawner::OnDisable() {
    SwitchOff();
}

void ItemSpawner::DeactivateSpawner() {
    if (GameUtils::IsNetAuthoritative()) SwitchOff();
}

// Shared by OnDisable and DeactivateSpawner. Marking a refill leaves respawnTime as it was, so if
// that time has already passed, an empty stand refills on its next frame, unless dontSpawnMultiple
// holds it back.
void ItemSpawner::SwitchOff() {
    if (despawnItemOnDisable) {
        DespawnItem(true);
        respawnItem = true;
    }
    AISectorGrid::UnregisterItem(*this);
    AvatarBase::OnLocalPlayerRespawned.Unsubscribe(this);
    GameMode::OnAvatarAddedOrRemoved.Unsubscribe(this);
}

void ItemSpawner::ActivateSpawner() {
    // The present time makes the refill due at once, but OnFrame acts on it only while the stand
    // is empty.
    if (GameUtils::IsNetAuthoritative()) ScheduleRespawn(Time::Now());
}

void ItemSpawner::OnLocalPlayerRespawned(Ref<AvatarBase> avatar, Vec3 /*position*/, Vec3 /*forward*/) {
    if (!pickupBeam || !avatar) return;
    const Ref<SpawnPoint> point = avatar->GetSpawnPoint();
    // A player whose spawn point hides the avatar sees the beam whatever the team.
    pickupBeam->SetActive((point && point->IsAvatarHidden()) || avatar->CurrentTeam() == teamPickup);
}

void ItemSpawner::OnAvatarAddedOrRemoved(Ref<GameMode> /*mode*/, Ref<AvatarBase> /*avatar*/, bool /*ready*/) {
    // The flag is read again on purpose, because handling Init sets it. If that has happened by
    // now, a Sync follows at once; if not, the next avatar change sends Init again.
    if (!init) UpdateItemIndex(ItemSpawnerMsg::Init);
    if (init) UpdateItemIndex(ItemSpawnerMsg::Sync);
}

// Every frame.

void ItemSpawner::OnFrame() {
    FindHands();
    if (!leftHand || !rightHand || !localAvatar || !leftHandTransform || !rightHandTransform) return;

    if (enablePickup) {
        // Skips the collider work for a distant player: at 3 m the squared distance is 9, above
        // the limit of 4.
        if (SqrDistance(localAvatar->Position(), Position()) >= minCheckDistanceSquared) return;
        // The right hand goes first, and one frame serves one hand at most.
        if (HandReaches(*rightHand, *rightHandTransform)) {
            GiveItem(rightHand);
        } else if (HandReaches(*leftHand, *leftHandTransform)) {
            GiveItem(leftHand);
        }
        return;
    }

    if (!respawnItem || Time::Now() < respawnTime) return;
    // The refill stays marked, so this is tried again each frame until the last item is gone or
    // inactive.
    if (dontSpawnMultiple && lastItemSpawned && lastItemSpawned->IsActive()) return;
    // Cleared before the call, or the next frame would announce the same refill again.
    respawnItem = false;
    if (localMode) {
        UpdateItemIndex(ItemSpawnerMsg::Respawn);
    } else if (netView) {
        netView->Call(&ItemSpawner::RespawnPickupItem, To::All);
    }
}

// Measures to the collider's bounding box, not its exact shape. With a radius of 0.1 the limit is
// 0.01: a hand 0.08 m away gives 0.0064 and reaches, one 0.12 m away gives 0.0144 and does not.
bool ItemSpawner::HandReaches(const Hand& hand, const Object& handTransform) const {
    if (!triggerCollider) return false;
    const Vec3 at = handTransform.Position();
    return triggerCollider->GetBounds().SqrDistance(at) < handRadiusSquared && hand.CanGrabItem();
}

// Pickups.

Ref<Object> ItemSpawner::ChosenTemplate() const {
    if (randomizedItemPrefab.Length() == 0) return itemPrefab;
    return randomizedItemPrefab[randomizedItemIndex];
}

// Nothing is counted unless the hand is empty and its owner may take the item. Outside local mode
// the owner must also be alive.
void ItemSpawner::GiveItem(Ref<Hand> hand) {
    if (!hand) return;
    const Ref<AvatarPlayer> owner = hand->Owner();
    if (!owner || hand->CurrentItem()) return;
    if (!localMode && owner->IsDead()) return;
    if (weaponLimitCount > 0 && owner->GetWeaponCount() >= weaponLimitCount) return;

    if (itemHighlight) itemHighlight->SetEnableGazeHighlight(false);
    const Ref<Object> item = ChosenTemplate();
    // Only the copy for the reaching hand is remembered, so dontSpawnMultiple and DespawnItem do
    // not follow a second one in the other hand.
    lastItemSpawned = owner->GiveItem(item, *hand);
    if (giveToBothHands) {
        const Ref<Hand> other = hand == rightHand ? leftHand : rightHand;
        if (other) {
            if (const Ref<Grabbable> held = other->CurrentItem(); held && held->CanDrop()) other->DropCurrentItem();
            owner->GiveItem(item, *other);
        }
    }
    // Filling both hands still counts as a single pickup.
    CountPickup(true);
}

// Returns the template rather than a copy, and leaves lastItemSpawned alone, so a bot's item does
// not hold back a refill.
Ref<Object> ItemSpawner::GiveItem(Ref<AvatarBot> bot) {
    // A bot reaches for a while before it takes: someone may have emptied the stand meanwhile.
    if (!bot || bot->IsDead() || !enablePickup) return nullptr;
    if (weaponLimitCount > 0 && bot->GetWeaponCount() >= weaponLimitCount) return nullptr;
    if (itemHighlight) itemHighlight->SetEnableGazeHighlight(false);
    CountPickup(false);
    return ChosenTemplate();
}

void ItemSpawner::CountPickup(bool byHand) {
    // With a pickupCount of 3, the first two pickups stop here at 1 and 2; the third goes on,
    // resets the count and empties the stand. A count of 1 or less empties it every time.
    if (++timesPickedUp < pickupCount) return;
    timesPickedUp = 0;
    StartFlow(localPickupActions);
    if (byHand && localMode) {
        TakePickupItem();
        // In local mode, taking the item by hand is what brings the local player back into the
        // game.
        if (localAvatar) localAvatar->RespawnNow();
    } else if (netView) {
        netView->Call(&ItemSpawner::TakePickupItem, To::All);
    }
    // The timer runs only on the client that made this pickup; the others just see the stand
    // empty.
    if (canRespawn) ScheduleRespawn(Time::Now() + timeBeforeRespawnSecs);
}

void ItemSpawner::ScheduleRespawn(float time) {
    respawnItem = true;
    respawnTime = time;
}

// Runs on every client through the remote call, or directly in local mode. It leaves the refill
// timer alone.
void ItemSpawner::TakePickupItem() {
    EnablePickupItem(false);
    if (pickupSound) pickupSound.PlayAt(Position());
    StartFlow(pickupActions);
    FXManager::StartFX(pickupFXPrefab, Position(), kIdentity, nullptr, kFxSecs);
}

// Reaches every client, but only the authoritative one acts, so the random item is drawn once and
// the same index goes to all.
void ItemSpawner::RespawnPickupItem() {
    if (GameUtils::IsNetAuthoritative()) UpdateItemIndex(ItemSpawnerMsg::Respawn);
}

// Showing and refilling.

void ItemSpawner::EnablePickupItem(bool enable) {
    if (randomizedItemPrefab.Length() > 0) {
        // All are hidden first, since the index may have changed since a visual was last shown.
        for (const Ref<Object>& visual : randomizedItemVisuals) {
            if (visual) visual->SetActive(false);
        }
        // The list of visuals may be shorter than that of the prefabs; an index beyond it shows
        // nothing.
        if (randomizedItemIndex < static_cast<int>(randomizedItemVisuals.size())) {
            if (const Ref<Object>& visual = randomizedItemVisuals[randomizedItemIndex]) visual->SetActive(enable);
        }
    } else if (pickupItemVisuals) {
        pickupItemVisuals->SetActive(enable);
    }
    if (pickupFxVisuals) pickupFxVisuals->SetActive(enable);
    if (itemHighlight) itemHighlight->SetEnableGazeHighlight(enable);
    enablePickup = enable;
    // A local stand switches its whole object along with the item.
    if (localMode) GetObject().SetActive(enable);
}

// On failure triggerCollider becomes null, and HandReaches then refuses every hand.
bool ItemSpawner::TakeTriggerCollider() {
    const Ref<Object> visual = randomizedItemIndex < static_cast<int>(randomizedItemVisuals.size())
                                   ? randomizedItemVisuals[randomizedItemIndex]
                                   : nullptr;
    triggerCollider = visual ? visual->GetComponent<Collider>() : nullptr;
    return triggerCollider != nullptr;
}

void ItemSpawner::UpdateItemIndex(ItemSpawnerMsg msg) {
    const int randomCount = randomizedItemPrefab.Length();
    if (localMode) {
        if (randomCount == 0) return;
        randomizedItemIndex = Random::Range(0, randomCount);
        if (!TakeTriggerCollider()) {
            Log::Error("[Item Spawner] Invalid collider on {}", Name());
            SetEnabled(false);
            return;
        }
        // Indexing is sound here because TakeTriggerCollider has just found this visual and its
        // collider.
        randomizedItemVisuals[randomizedItemIndex]->SetActive(true);
        return;
    }

    if (!GameUtils::IsNetAuthoritative() || !netView) return;
    // Sync repeats the index in use, so an avatar coming or going does not change the item on
    // show.
    if (msg != ItemSpawnerMsg::Sync && randomCount > 0) {
        randomizedItemIndex = Random::Range(0, randomCount);
        if (!TakeTriggerCollider()) {
            Log::Error("[Item Spawner] Invalid collider on {}", Name());
            SetEnabled(false);
        }
    }
    // The refill time travels on the shared clock, since each client's own started at another moment.
    const float spawnTime = respawnTime - Time::Now() + SharedNow();
    netView->Call(&ItemSpawner::OnNetworkItemSpawnerMsg, To::All, static_cast<int>(msg), randomizedItemIndex,
                  respawnItem, spawnTime);
}

void ItemSpawner::OnNetworkItemSpawnerMsg(int msg, int index, bool waitRespawn, float spawnTime) {
    if (IsBeingDestroyed(*this)) {
        Log::Warning("[Item Spawner] received msg after spawner was removed");
        return;
    }
    const int randomCount = randomizedItemPrefab.Length();
    // Checked before any state changes, since ChosenTemplate uses the index without a test of its
    // own.
    if (randomCount > 0 && (index < 0 || index >= randomCount)) {
        Log::Warning("[Item Spawner] {}: no random item {}", Name(), index);
        return;
    }
    // NaN would make the wait in OnFrame end at once, as comparing with it is false, and positive
    // infinity would never let it end.
    if (!IsFinite(spawnTime)) {
        Log::Warning("[Item Spawner] {}: a refill time of {}", Name(), spawnTime);
        return;
    }
    const int itemIndex = randomCount > 0 ? index : 0;

    switch (static_cast<ItemSpawnerMsg>(msg)) {
        case ItemSpawnerMsg::Respawn:
            randomizedItemIndex = itemIndex;
            EnablePickupItem(true);
            if (respawnSound) respawnSound.PlayAt(Position());
            StartFlow(respawnActions);
            FXManager::StartFX(respawnFXPrefab, Position(), kIdentity, nullptr, kFxSecs);
            break;
        case ItemSpawnerMsg::Sync:
            randomizedItemIndex = itemIndex;
            respawnItem = waitRespawn;
            respawnTime = spawnTime - SharedNow() + Time::Now();
            // A stand that waits for a refill is empty, so a client that missed the pickup hides
            // the item here.
            EnablePickupItem(!waitRespawn);
            break;
        case ItemSpawnerMsg::Init:
            init = true;
            randomizedItemIndex = itemIndex;
            respawnItem = waitRespawn;
            respawnTime = spawnTime - SharedNow() + Time::Now();
            EnablePickupItem(startHidden && !localMode);
            break;
        // A value outside the enum lands here and changes nothing.
        default:
            Log::Warning("[Item Spawner] unhandled item spawner message = {}",
                         EnumName(static_cast<ItemSpawnerMsg>(msg)));
    }
}

// Taking back, and local mode.

void ItemSpawner::DespawnItem(bool canRespawnAfter) {
    // Overwrites the field that CountPickup reads before it schedules a refill, even when no item
    // has been handed out.
    canRespawn = canRespawnAfter;
    if (!lastItemSpawned) return;
    const Ref<Grabbable> item = lastItemSpawned->GetComponent<Grabbable>();
    // The item leaves the hand before it is destroyed, so that the hand does not go on holding it.
    if (rightHand && item && rightHand->CurrentItem() == item) {
        rightHand->DropCurrentItem();
    } else if (leftHand && item && leftHand->CurrentItem() == item) {
        leftHand->DropCurrentItem();
    }
    if (item) item->DestroyItem();
}

void ItemSpawner::SetLocalMode(bool isLocal) {
    // Must be set before EnablePickupItem, which switches the whole object off only in local mode.
    localMode = isLocal;
    startHidden = true;
    // Keeps SwitchOff from taking back the item already handed out when this stand is disabled.
    despawnItemOnDisable = false;
    // Remembered before Show moves the stand, so that Hide can put it back.
    originalParent = GetObject().Parent();
    EnablePickupItem(false);
}

void ItemSpawner::Show(Ref<Object> targetTransform) {
    GetObject().SetParent(targetTransform, Keep::LocalPose);
    // The zero pose puts the stand exactly on its target, whatever local pose it had under the old
    // parent.
    GetObject().SetLocalPose(kZero, kIdentity);
    EnablePickupItem(true);
}

void ItemSpawner::Hide() {
    EnablePickupItem(false);
    GetObject().SetParent(originalParent);
}

void ItemSpawnPoint::Describe(Type<ItemSpawnPoint>& type) {
    QH_FIELDS(type, itemSpawnerOverride);
}

// A point without a stand of its own has nothing to switch.
void ItemSpawnPoint::SetLocalMode(bool isLocal) {
    if (itemSpawnerOverride) itemSpawnerOverride->SetLocalMode(isLocal);
}

}  // namespace qh
