/*
 * Offers the dead local player weapon pickups at the nearest anchor of their team. While enabled
 * it follows the round events, and only during a round does Activate subscribe it to deaths and
 * respawns. A death picks activeAnchor and shows its stands; a respawn hides them but keeps
 * activeAnchor, which Activate(false) clears at round end or on disable.
 */
#include "game/match/spawning/item_spawner_manager.h"

#include "game/avatar/avatar_base.h"
#include "game/avatar/avatar_spectator.h"
#include "game/match/game_mode.h"

namespace qh {

namespace {

// Compared with squared distances, so an anchor about 1000 m away or farther is never chosen.
constexpr float kMaxAnchorDistanceSquared = 999999.0f;

}  // namespace

void ItemSpawnerManager::Describe(Type<ItemSpawnerManager>& type) {
    QH_FIELDS(type, despawnItemsAtEndRound, redTeamAnchors, blueTeamAnchors);
}

void ItemSpawnerManager::OnCreate() {
    for (const RespawnAnchorList* anchors : {&redTeamAnchors, &blueTeamAnchors}) {
        for (const Ref<RespawnAnchor>& anchor : *anchors) {
            if (anchor) anchor->SetItemSpawnersToLocalMode();
        }
    }
    // The anchors above are switched to local mode first, so that happens for a spectator too.
    if (AvatarSpectator::LocalSpectator()) {
        Log::Error("[ItemSpawnerManager] Disabling on local spectator");
        GetObject().SetActive(false);
    }
}

void ItemSpawnerManager::OnEnable() {
    ListenToRound(true);
    // When enabled in the middle of a round, the start event has already passed, so activate
    // directly.
    if (GameMode::RoundStarted()) Activate(true);
}

void ItemSpawnerManager::OnDisable() {
    ListenToRound(false);
    Activate(false);
}

void ItemSpawnerManager::OnDestroy() {
    ListenToRound(false);
}

void ItemSpawnerManager::ListenToRound(bool listen) {
    // Dropping the old subscriptions first keeps one per event, however often this is called with
    // true.
    GameMode::OnRoundStarted.Unsubscribe(this);
    GameMode::OnRoundFinished.Unsubscribe(this);
    if (!listen) return;
    GameMode::OnRoundStarted.Subscribe(this, &ItemSpawnerManager::OnRoundStarted);
    GameMode::OnRoundFinished.Subscribe(this, &ItemSpawnerManager::OnRoundFinished);
}

void ItemSpawnerManager::OnRoundStarted(Ref<GameMode> /*mode*/) {
    Activate(true);
}

void ItemSpawnerManager::OnRoundFinished(Ref<GameMode> /*mode*/) {
    // Hides the stands and stops listening before the items already handed out are taken back.
    Activate(false);
    if (!despawnItemsAtEndRound) return;
    for (const RespawnAnchorList* anchors : {&redTeamAnchors, &blueTeamAnchors}) {
        for (const Ref<RespawnAnchor>& anchor : *anchors) {
            if (anchor) anchor->DespawnAllItems();
        }
    }
}

void ItemSpawnerManager::Activate(bool activate) {
    AvatarBase::OnLocalPlayerDied.Unsubscribe(this);
    AvatarBase::OnPlayerRespawned.Unsubscribe(this);
    if (activate) {
        AvatarBase::OnLocalPlayerDied.Subscribe(this, &ItemSpawnerManager::OnLocalPlayerDied);
        AvatarBase::OnPlayerRespawned.Subscribe(this, &ItemSpawnerManager::OnLocalPlayerRespawned);
        return;
    }
    if (activeAnchor) activeAnchor->HideWeaponPickups();
    activeAnchor = nullptr;
}

void ItemSpawnerManager::OnLocalPlayerDied(Ref<AvatarBase> avatar, Vec3 /*hitVector*/) {
    if (!avatar || !avatar->IsLocalPlayer()) {
        Log::Error("[ItemSpawnerManager] FAIL - OnLocalPlayerDied called for a non local player!");
        // Also ends the listening, so no pickups are offered until the next round start or enable.
        Activate(false);
        return;
    }
    const Team team = avatar->CurrentTeam();
    if (team == Team::Undefined) {
        Log::Error("[ItemSpawnerManager] FAIL - not yet set up for undefined teams!");
        Activate(false);
        return;
    }

    Ref<RespawnAnchor> best;
    float bestDistance = kMaxAnchorDistanceSquared;
    for (const Ref<RespawnAnchor>& anchor : team == Team::Red ? redTeamAnchors : blueTeamAnchors) {
        if (!anchor) continue;
        const float distance = SqrDistance(anchor->Position(), avatar->Position());
        // The comparison is strict, so of two equally near anchors the earlier in the list wins.
        if (distance < bestDistance) {
            best = anchor;
            bestDistance = distance;
        }
    }
    if (!best) return;
    activeAnchor = best;
    activeAnchor->ShowWeaponPickups();
}

void ItemSpawnerManager::OnLocalPlayerRespawned(Ref<AvatarBase> avatar, bool /*wasDead*/) {
    // Every avatar's respawn is heard here; another's must not take the pickups from a dead local player.
    if (avatar && avatar->IsLocalPlayer() && activeAnchor) activeAnchor->HideWeaponPickups();
}

}  // namespace qh
