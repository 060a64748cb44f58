#pragma once

#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class AvatarPlayer;
class TextMesh;

/// The world-space boards of a QuickDraw: the standings at the local player's place, the versus and outcome banner of
/// each duel, the duelist's own result, and the results of the match with the coins earned. The mode calls them
/// directly; level scripts call what it does not.

/// Every player of the room, best first: by score, then kills, then name.
FastList<Ref<AvatarPlayer>> RankQuickDrawPlayers();

/// What a row of either ranked board shows of its player.
struct QuickDrawRow {
    static void Describe(Type<QuickDrawRow>& type);

    /// "-" and nothing else, for a row without a player.
    void Clear();
    /// The rank, the name cut short, the kills and the score.
    void Fill(int rank, const Ref<AvatarPlayer>& shown);

    Ref<TextMesh> ranking;
    Ref<TextMesh> playerName;
    Ref<TextMesh> score;
    Ref<TextMesh> kills;
    Ref<AvatarBase> player;
    int viewID = -1;
};

/// The standings, which stand at the local player's place and face the player.
class UIQuickDrawScoreBoard : public Component {
public:
    /// One row of the board.
    struct PlayerInfo : QuickDrawRow {
        static void Describe(Type<PlayerInfo>& type);

        Ref<TextMesh> eliminated;  ///< a marker, switched on for a player who is out
    };

    static void Describe(Type<UIQuickDrawScoreBoard>& type);

    void UpdateScoreboard();
    void Show(bool show);

    static int SortByScore(const Ref<AvatarPlayer>& a, const Ref<AvatarPlayer>& b);
    static int SortByKills(const Ref<AvatarPlayer>& a, const Ref<AvatarPlayer>& b);
    static int SortByName(const Ref<AvatarPlayer>& a, const Ref<AvatarPlayer>& b);

    Vec3 defaultOffset{1.0f, 1.5f, 0.5f};  ///< in the spawn point's frame, where it has no anchor
    std::vector<PlayerInfo> playerInfo;
    Ref<ActionFlow> showActions;
    Ref<ActionFlow> hideActions;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    void FillRows();
    void PlaceAtSpawn(Ref<AvatarBase> avatar, Vec3 position, Vec3 forward);
};

/// The results of the match, with the coins that each player's score earned.
class UIQuickDrawEndMatch : public Component {
public:
    struct PlayerInfo : QuickDrawRow {
        static void Describe(Type<PlayerInfo>& type);

        Ref<TextMesh> coins;
    };

    static void Describe(Type<UIQuickDrawEndMatch>& type);

    void ShowResults();
    /// Fills the rows, and hands the local player's coins to the profile.
    void UpdateScoreboard();

    float earnedCoinsMultiplier = 0.1f;
    bool saveEarnedCoinsToProfile = true;
    std::vector<PlayerInfo> playerInfo;
    Ref<ActionFlow> showActions;

private:
    void OnCreate() override;
};

/// The banner over a duel: who faces whom, then who won.
class UIQuickDrawOutcome : public Component {
public:
    static void Describe(Type<UIQuickDrawOutcome>& type);

    void ShowVersus(Ref<AvatarBase> player1, Ref<AvatarBase> player2);
    void ShowOutcome(Ref<AvatarBase> winner, Ref<AvatarBase> loser, bool bothDied, bool playerEliminated);

    Ref<ActionFlow> showOutcomeActions;
    Ref<TextMesh> winnerText;
    Ref<TextMesh> loserText;
    Ref<TextMesh> outcomeText;
    std::vector<std::string> killOutcomeLabels{"killed", "defeated", "fragged", "owned"};
    std::vector<std::string> tieOutcomeLabels{"DOUBLE DEATH", "DOUBLE KILL"};

private:
    void OnCreate() override;
    void Show(Ref<AvatarBase> left, std::string_view leftKey, Ref<AvatarBase> right, std::string_view rightKey,
              const std::string& outcome);
};

/// The duelist's own result: won, defeated with lives left, or out.
class UIQuickDrawWinLose : public Component {
public:
    static void Describe(Type<UIQuickDrawWinLose>& type);

    void ShowWonDuel();
    void ShowEliminated();
    /// Only 1 or 2 lives left have a banner.
    void ShowDefeated(int livesLeft);

    Ref<ActionFlow> showWinnerActions;
    Ref<ActionFlow> showEliminatedActions;
    Ref<ActionFlow> showDefeated2LivesActions;
    Ref<ActionFlow> showDefeated1LifeActions;

private:
    void OnCreate() override;
};

}  // namespace qh
