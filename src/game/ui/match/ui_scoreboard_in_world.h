#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"
#include "game/core/types/game_types.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class ScoreCounter;
class TextMesh;

/// The team counters that stand in the level: the local player's kills, both teams' kills and the round's time.
class UIScoreBoardInWorld : public Component {
public:
    static void Describe(Type<UIScoreBoardInWorld>& type);

    virtual void UpdateScoreBoard();

    Ref<TextMesh> playerScore, redTeamScore, blueTeamScore, timeRemaining;
    SoundRef scoreIncrementedSound;
    int lastRedTeamKills = 0;
    int lastBlueTeamKills = 0;
    int lastSeconds = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLateFrame() override;

    void OnKilledOrDied();
    void ShowLocalKills();
};

/// The Deathmatch form: the local player's kills and the kill goal.
class UIScoreBoardInWorldDeathmatch : public UIScoreBoardInWorld {
public:
    static void Describe(Type<UIScoreBoardInWorldDeathmatch>& type);

    void UpdateScoreBoard() override;

    Ref<TextMesh> killGoal;
};

/// A place for a board, by zone and team, that level scripts snap boards to.
class UIScoreboardAnchor : public Component {
public:
    static void Describe(Type<UIScoreboardAnchor>& type);

    /// The first live anchor of that zone, matched exactly, and team; none if there is none.
    static Ref<Object> Find(std::string_view zoneId, Team team);

    Team team = Team::Undefined;
    std::string zoneId;

    static inline FastList<Ref<UIScoreboardAnchor>> anchors;

private:
    void OnStart() override;
    void OnDestroy() override;
};

/// A number on a row of digit counters, units first.
class UIScoreCounter : public Component {
public:
    static void Describe(Type<UIScoreCounter>& type);

    int Score() const { return score; }
    /// Stores it and shows it.
    void Score(int value) {
        score = value;
        SetScore(value);
    }
    /// Clamped to what the counters can show.
    void SetScore(int value);

    std::vector<Ref<ScoreCounter>> scoreCounters;
    int score = 0;
    int max = 0;

private:
    void OnCreate() override;
};

/// Shows the local player's side where it will respawn, while it waits to.
class UIScoreBoardOLD : public Component {
public:
    static void Describe(Type<UIScoreBoardOLD>& type);

    Ref<ActionFlow> redTeamShowActions, blueTeamShowActions, hideActions;
    bool autoHideOnStart = true;
    Vec3 cachedSpawnPosition{};
    Vec3 cachedSpawnForward{};

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnStart() override;

    void OnPlayerDied(Ref<AvatarBase> avatar, Vec3 hitVector);
    void OnPlayerStartRespawn(Ref<AvatarBase> avatar);
    void OnPlayerRespawned(Ref<AvatarBase> avatar, bool wasDead);
};

}  // namespace qh
