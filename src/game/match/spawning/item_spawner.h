#pragma once

#include "engine/audio/sound.h"
#include "game/core/lists/reorderable_list.h"
#include "game/core/types/bot_aware.h"
#include "game/core/types/game_types.h"
#include "game/net/base_network_object.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class AvatarBot;
class AvatarPlayer;
class Collider;
class GameMode;
class Hand;
class ItemHighlight;

/// A pickup stand: it shows an item and gives a fresh copy to an empty hand that reaches into it, or to a bot that
/// asks. After `pickupCount` pickups it empties on every client, and may refill later; the master draws the random
/// item. In local mode it is a pickup of this client alone, which a respawn anchor shows.
class ItemSpawner : public BaseNetworkObject, public IBotAware {
public:
    /// The values travel.
    enum class ItemSpawnerMsg { Init = 0, Sync = 1, Respawn = 2 };

    static void Describe(Type<ItemSpawner>& type);

    static constexpr float minCheckDistanceSquared = 4.0f;  ///< 2 m: hands are measured only this near

    ItemType GetItemType() const override { return ItemType::Item; }
    ItemRating GetItemRating() const override { return itemRating; }
    bool IsAvailable() const override { return enablePickup; }
    Ref<Object> GetItemObject() const override { return &GetObject(); }
    Vec3 GetPosition() const override { return Position(); }

    /// The local player's hand takes the item.
    void GiveItem(Ref<Hand> hand);
    /// The template that the bot should create for itself, or null.
    Ref<Object> GiveItem(Ref<AvatarBot> bot);
    /// On the master: refill on the next frame.
    void ActivateSpawner();
    /// On the master: as if switched off, while staying on.
    void DeactivateSpawner();

    void SetLocalMode(bool isLocal);
    /// Stands under the target, and shows its item.
    void Show(Ref<Object> targetTransform);
    /// Hides the item, and goes back under its former parent.
    void Hide();
    /// Takes back the item that this client handed out.
    void DespawnItem(bool canRespawn);

    bool LocalMode() const { return localMode; }
    /// Whether a refill is waiting, and when, on this client's clock.
    bool RespawnScheduled() const { return respawnItem; }
    float RespawnTime() const { return respawnTime; }
    int RandomizedItemIndex() const { return randomizedItemIndex; }
    Ref<Object> LastItemSpawned() const { return lastItemSpawned; }

    ItemRating itemRating = ItemRating::Default;
    Team teamPickup = Team::Undefined;  ///< whose players see the beam; Undefined leaves it as placed
    Ref<Object> itemPrefab;
    PrefabList randomizedItemPrefab;                 ///< one is drawn at each refill
    Ref<Object> pickupItemVisuals;                   ///< with a collider
    std::vector<Ref<Object>> randomizedItemVisuals;  ///< for each random item, with a collider
    Ref<Object> pickupFxVisuals;                     ///< shown while the item is there
    bool giveToBothHands = false;
    bool despawnItemOnDisable = false;
    int weaponLimitCount = 0;  ///< above 0: who holds this many weapons gets nothing
    int pickupCount = 1;       ///< before the stand empties
    bool startHidden = false;
    bool dontSpawnMultiple = true;       ///< no refill while the item last handed out here is still about
    float timeBeforeEnabledSecs = 0.0f;  ///< after the local player's first spawn, for a stand that starts hidden
    SoundRef pickupSound;
    Ref<ActionFlow> localPickupActions;  ///< on the client that made the pickup
    Ref<ActionFlow> pickupActions;       ///< on every client, when the stand empties
    Ref<Object> pickupFXPrefab;
    bool canRespawn = true;
    float timeBeforeRespawnSecs = 20.0f;
    float handRadius = 0.1f;  ///< metres
    SoundRef respawnSound;
    Ref<ActionFlow> respawnActions;
    Ref<Object> respawnFXPrefab;
    std::string hapticsBump = "bump_item";

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    virtual void OnNetworkItemSpawnerMsg(int msg, int index, bool waitRespawn, float spawnTime);

private:
    void SwitchOff();
    void FindHands();
    bool HandReaches(const Hand& hand, const Object& handTransform) const;
    void EnablePickupItem(bool enable);
    void CountPickup(bool local);
    void ScheduleRespawn(float time);
    void UpdateItemIndex(ItemSpawnerMsg msg);
    /// Takes the collider of the visual in use; false when it has none.
    bool TakeTriggerCollider();
    void OnLocalPlayerSpawned(Ref<AvatarBase> avatar, Vec3 position, Vec3 forward);
    void OnLocalPlayerRespawned(Ref<AvatarBase> avatar, Vec3 position, Vec3 forward);
    void OnAvatarAddedOrRemoved(Ref<GameMode> mode, Ref<AvatarBase> avatar, bool ready);
    void DelayedActivate();
    Ref<Object> ChosenTemplate() const;

    // Remote calls.
    void TakePickupItem();
    void RespawnPickupItem();

    int randomizedItemIndex = 0;
    Ref<Collider> triggerCollider;
    Ref<Hand> leftHand;
    Ref<Hand> rightHand;
    Ref<Object> leftHandTransform;
    Ref<Object> rightHandTransform;
    Ref<AvatarPlayer> localAvatar;
    float handRadiusSquared = 0.01f;
    Ref<ItemHighlight> itemHighlight;
    Ref<Object> pickupBeam;  ///< the child "pickup_fx"
    bool enablePickup = true;
    int timesPickedUp = 0;
    bool respawnItem = false;
    float respawnTime = 0.0f;  ///< game time on this client
    Ref<Object> lastItemSpawned;
    bool init = false;  ///< the master's Init has arrived
    bool localMode = false;
    bool waitingForFirstSpawn = false;
    Ref<Object> originalParent;
};

/// A place where a respawn anchor may show a stand; it may name its own.
class ItemSpawnPoint : public Component {
public:
    static void Describe(Type<ItemSpawnPoint>& type);

    void SetLocalMode(bool isLocal);

    Ref<ItemSpawner> itemSpawnerOverride;
};

using ItemSpawnerList = ReorderableList<Ref<ItemSpawner>>;
using ItemSpawnPointList = ReorderableList<Ref<ItemSpawnPoint>>;

}  // namespace qh
