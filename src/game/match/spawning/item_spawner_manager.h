#pragma once

#include "game/match/spawning/respawn_anchor.h"

namespace qh {

class AvatarBase;
class GameMode;

/// Shows the nearest anchor of the local player's team while that player is dead during a round.
class ItemSpawnerManager : public Component {
public:
    static void Describe(Type<ItemSpawnerManager>& type);

    /// Listens to the local player's deaths and respawns, or stops and hides the anchor.
    void Activate(bool activate);

    Ref<RespawnAnchor> ActiveAnchor() const { return activeAnchor; }

    bool despawnItemsAtEndRound = true;
    RespawnAnchorList redTeamAnchors;
    RespawnAnchorList blueTeamAnchors;  ///< for every team but Red

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnRoundStarted(Ref<GameMode> mode);
    void OnRoundFinished(Ref<GameMode> mode);
    void OnLocalPlayerDied(Ref<AvatarBase> avatar, Vec3 hitVector);
    void OnLocalPlayerRespawned(Ref<AvatarBase> avatar, bool wasDead);
    void ListenToRound(bool listen);

    Ref<RespawnAnchor> activeAnchor;
};

}  // namespace qh
