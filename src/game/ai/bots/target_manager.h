#pragma once

#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class AvatarBase;
class AvatarBot;
class Boss;
class GameMode;
class MonsterBase;

/// Picks the bots' targets on the master client during a round: in Shootout the nearest enemy, players first; in the
/// wave modes a monster, or a boss while one is in a phase. Deathmatch bots pick their own.
class TargetManager : public Component {
public:
    static void Describe(Type<TargetManager>& type);

    /// The next frame scans.
    void RescanTargets() { nextTargetScanTime = 0.0f; }
    /// One scan, on the master client.
    void UpdateTargets();

    Vec2 targetScanDelaySecs{0.25f, 0.75f};  ///< the range of seconds between scans

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    void GameMode_OnRoundStarted(Ref<GameMode> gameMode);
    void GameMode_OnRoundFinished(Ref<GameMode> gameMode);
    void GameMode_OnReadyPlayersChanged(Ref<GameMode> gameMode);

    void UpdateShootoutTargets();
    void UpdateHordeTargets();
    void UpdateHordeBotCoverState(AvatarBot& bot);

    Ref<GameMode> currentGameMode;
    bool roundStarted = false;
    float nextTargetScanTime = 0.0f;
    FastList<Ref<AvatarBase>> availAvatars{4};
    FastList<Ref<MonsterBase>> availMonsters{10};
    FastList<Ref<Boss>> availBosses{4};
};

}  // namespace qh
