/*
 * Fills the boards shown at the end of a round or match, and picks a flow's next branch from the
 * result. The board nodes read the shared player lists and the GameMode totals at the moment they
 * run, write them once and complete, so a board does not follow later changes. TeamStats and
 * WaveStats hold the filling that their derived nodes share. CheckWinningTeam and
 * CheckRobberyOutcome work in two steps: OnExecute stores a result, and
 * EnumerateExecutableConnections then turns it into a link.
 */
#include <charconv>

#include "engine/base/text/text.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/match/game_mode.h"
#include "game/match/modes/quick_draw.h"
#include "game/match/modes/robbery.h"
#include "game/ui/menus/ui_avatar_loader.h"

namespace qh::ActionFlowData {
namespace {

// The result boards are scene objects that the nodes write into; any part a board lacks is skipped.

constexpr int kShortNameChars = 10;

/// Ten characters at most, and "..." after a name that was cut.
std::string ShortName(std::string_view name) {
    // Length and cut are counted in characters, not bytes, so a multi-byte letter is not split.
    // Exactly ten pass unchanged, while the eleven of "Bartholomew" become "Bartholome...".
    if (Utf8Length(name) <= kShortNameChars) return std::string(name);
    return Utf8Left(name, kShortNameChars) + "...";
}

void SetText(const Ref<TextMesh>& text, std::string_view value) {
    if (text) text->SetText(value);
}

void SetActive(const Ref<Object>& object, bool active) {
    if (object) object->SetActive(active);
}

std::string XPText(int xp) {
    return fmt::format("+{} XP", xp);
}

/// The winner by team kills, for the summaries: a tie goes to the blue team.
bool RedLeads() {
    return GameMode::RedTeamKills() > GameMode::BlueTeamKills();
}

/// Writes a count, unless the script has bound the parameter to no variable.
void WriteCount(Bindable<int>& parameter, int count) {
    if (!parameter.IsUnset()) parameter.Set(count);
}

/// One board place: a display stand, texts, and the animations that the stand's flow plays.
struct PlayerSlot {
    static void Describe(Type<PlayerSlot>& type) {
        QH_FIELDS(type, avatarLoader, playerName, kills, deaths, xpEarned, tauntAnim, shameAnim);
    }

    /// Shows the avatar and what every board shows of it, and picks the place's animations.
    void Fill(int i, const AvatarBase& avatar) {
        if (avatarLoader) avatarLoader->ShowCharacter(avatar.PrefabVariation());
        // Neighbouring places get different animations: places 0 and 2 take the first of each
        // pair, 1 and 3 the second. The choice goes by the place, so a padded gap still uses up a
        // turn.
        if (!tauntAnim.IsUnset()) tauntAnim.Set(i % 2 == 0 ? "taunt01" : "taunt02");
        if (!shameAnim.IsUnset()) shameAnim.Set(i % 2 == 0 ? "shame01" : "shame02");
        SetText(playerName, ShortName(avatar.PlayerName()));
        SetText(deaths, fmt::format("{}", avatar.Deaths()));
        SetText(xpEarned, XPText(avatar.XPEarned()));
    }
    // Empties the stand and its texts so that nothing of an earlier showing stays; the two
    // animation parameters keep their last values.
    void Clear() {
        if (avatarLoader) avatarLoader->Clear();
        for (const Ref<TextMesh>* text : {&playerName, &kills, &deaths, &xpEarned}) SetText(*text, "");
    }

    Ref<UIAvatarLoader> avatarLoader;
    Ref<TextMesh> playerName;
    Ref<TextMesh> kills;
    Ref<TextMesh> deaths;
    Ref<TextMesh> xpEarned;
    Bindable<std::string> tauntAnim;
    Bindable<std::string> shameAnim;
};

/// A place on the boards of the wave modes, which also count headshots.
struct WavePlayerSlot : PlayerSlot {
    static void Describe(Type<WavePlayerSlot>& type) { QH_FIELDS(type.Base<PlayerSlot>(), headshots); }

    // Hides the base version instead of overriding it, as neither is virtual. The headshots are
    // cleared only when the call is made on a WavePlayerSlot, as WaveStats does through its
    // PlayerInfo alias.
    void Clear() {
        PlayerSlot::Clear();
        SetText(headshots, "");
    }

    Ref<TextMesh> headshots;
};

/// The boards of the two team modes: the blue team then the red, each padded to two places when it has one player.
/// A bot in a team list is shown as a player is.
struct TeamStats : ActionNode {
    using PlayerInfo = PlayerSlot;

    static void Describe(Type<TeamStats>& type) {
        QH_FIELDS(type.Base<ActionNode>(), padEmptyPlayerSlots, numPlayersToShow, playerInfo);
    }

    bool padEmptyPlayerSlots = true;
    Bindable<int> numPlayersToShow{0};
    std::vector<PlayerInfo> playerInfo;

protected:
    // Fills the places from one joined list, blue first. One player against one gives blue, gap,
    // red, gap: four entries of which two are padded, so red starts at place 2 as it would in two
    // against two. An empty team gets no padding, so without blue players red begins at place 0.
    void ShowTeams(std::string_view collecting) {
        Log::Info("{}", collecting);
        FastList<Ref<AvatarBase>> entries;
        int padded = 0;
        for (const FastList<Ref<AvatarBase>>* team : {&AvatarBase::blueTeam, &AvatarBase::redTeam}) {
            entries.AddRange(team->Items());
            if (padEmptyPlayerSlots && team->Count() == 1) {
                entries.Add(nullptr);
                ++padded;
            }
        }
        Log::Error(
            "******  {} player(s) in AvatarPlayer.blueTeam, {} player(s) in AvatarPlayer.redTeam, Num Players = "
            "{}, Num Padded Players = {}",
            AvatarBase::blueTeam.Count(), AvatarBase::redTeam.Count(), entries.Count(), padded);
        // The gaps are counted too, so the number covers the places up to the last player,
        // including the empty ones between.
        WriteCount(numPlayersToShow, entries.Count());
        // Goes by the board's places and not by the entries: places left over are cleared, and
        // entries beyond the last place are not shown.
        for (int i = 0; i < int(playerInfo.size()); ++i) {
            Log::Info(" == Player {} ==", i);
            PlayerInfo& slot = playerInfo[i];
            const Ref<AvatarBase> avatar = i < entries.Count() ? entries[i] : nullptr;
            if (!avatar) {
                slot.Clear();
                continue;
            }
            slot.Fill(i, *avatar);
            SetText(slot.kills, fmt::format("{}", avatar->Kills()));
        }
    }
};

struct ShowShootoutStats : TeamStats {
    static void Describe(Type<ShowShootoutStats>& type) {
        QH_FIELDS(type.Base<TeamStats>(), redTeamWinsText, blueTeamWinsText, redTeamKillsText, blueTeamKillsText,
                  outcomeText);
    }

    Status OnExecute() override {
        ShowTeams("[ShowShootoutStats] Collecting stats for player(s)");
        // The places are filled in whatever mode is active, but the totals only under Shootout;
        // otherwise those texts keep what they held.
        if (GameMode::IsType(GameModeType::Shootout)) {
            SetText(outcomeText, RedLeads() ? redTeamWinsText : blueTeamWinsText);
            SetText(redTeamKillsText, fmt::format("{}", GameMode::RedTeamKills()));
            SetText(blueTeamKillsText, fmt::format("{}", GameMode::BlueTeamKills()));
        }
        return MarkCompleted();
    }

    std::string redTeamWinsText = "BAD GUYS WIN!";
    std::string blueTeamWinsText = "GOOD GUYS WIN!";
    Ref<TextMesh> redTeamKillsText;
    Ref<TextMesh> blueTeamKillsText;
    Ref<TextMesh> outcomeText;
};

struct ShowRobberyStats : TeamStats {
    static void Describe(Type<ShowRobberyStats>& type) {
        QH_FIELDS(type.Base<TeamStats>(), blueTeamZonesWonText, redTeamZonesWonText, outcomeText);
    }

    Status OnExecute() override {
        ShowTeams("[ShowRobberyStats] Collecting stats for player(s)");
        // Without a Robbery mode the three texts stay as they are and the node still completes.
        if (const Ref<Robbery> robbery = GameMode::Get<Robbery>()) {
            SetText(blueTeamZonesWonText, fmt::format("{}", robbery->BlueTeamZonesSecured()));
            SetText(redTeamZonesWonText, fmt::format("{}", robbery->RedTeamZonesSecured()));
            SetText(outcomeText, robbery->Outcome());
        }
        return MarkCompleted();
    }

    Ref<TextMesh> blueTeamZonesWonText;
    Ref<TextMesh> redTeamZonesWonText;
    Ref<TextMesh> outcomeText;
};

/// The boards of the wave modes: every player in the order they came, with no padding.
struct WaveStats : ActionNode {
    using PlayerInfo = WavePlayerSlot;

    static void Describe(Type<WaveStats>& type) {
        QH_FIELDS(type.Base<ActionNode>(), wavesCompletedText, numPlayersToShow, playerInfo);
    }

    Ref<TextMesh> wavesCompletedText;  ///< the wave modes' own boards write it
    Bindable<int> numPlayersToShow{0};
    std::vector<PlayerInfo> playerInfo;

protected:
    // Does the whole work of the wave nodes, which differ only in the text they log. The count
    // written is that of the full list, even when the board has fewer places.
    Status ShowPlayers(std::string_view collecting) {
        const FastList<Ref<AvatarPlayer>>& players = AvatarPlayer::allPlayers;
        Log::Info("{}{}", collecting, GameTime());
        Log::Error("******  {} player(s) in AvatarPlayer.allPlayers", players.Count());
        WriteCount(numPlayersToShow, players.Count());
        for (int i = 0; i < int(playerInfo.size()); ++i) {
            PlayerInfo& slot = playerInfo[i];
            // A null in the list clears its own place, and the later players do not move up.
            if (i < players.Count() && players[i]) {
                slot.Fill(i, *players[i]);
            } else {
                slot.Clear();
            }
        }
        return MarkCompleted();
    }
};

struct ShowHordeStats : WaveStats {
    Status OnExecute() override { return ShowPlayers("[ShowHordeStats] Collecting stats for player(s) Time = "); }
};

struct ShowSurvivalStats : WaveStats {
    Status OnExecute() override { return ShowPlayers("[ShowSurvivalStats] Collecting stats for player(s) Time = "); }
};

struct ShowTargetRangeStats : ActionNode {
    static void Describe(Type<ShowTargetRangeStats>& type) {
        QH_FIELDS(type.Base<ActionNode>(), avatarLoader, playerName, finalScore, xpEarned);
    }

    Status OnExecute() override {
        Log::Info("[ShowTargetRangeStats] Collecting stats for player");
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        // This board has a single subject, so a missing player fails the node before anything is
        // written.
        if (!local) return FailWith("[ShowTargetRangeStats] Local player not spawned!");
        if (avatarLoader) avatarLoader->ShowCharacter(local->PrefabVariation());
        SetText(playerName.Get(), local->PlayerName());
        SetText(finalScore.Get(), fmt::format("{}", local->Score()));
        SetText(xpEarned.Get(), XPText(local->XPEarned()));
        return MarkCompleted();
    }

    Ref<UIAvatarLoader> avatarLoader;
    Bindable<Ref<TextMesh>> playerName;
    Bindable<Ref<TextMesh>> finalScore;
    Bindable<Ref<TextMesh>> xpEarned;
};

struct ShowQuickDrawStats : ActionNode {
    // Writes to no board: it logs and completes, so a flow goes straight on.
    Status OnExecute() override {
        Log::Info("[ShowQuickDrawStats] Collecting stats for player(s)");
        return MarkCompleted();
    }
};

/// The end of a match: the scene, the winning team, and rankings of the room's players by what their properties hold.
struct SetEndGameStats : ActionNode {
    /// The member names are also the names of the player properties ranked.
    enum class ScoreType { Kills = 0, TimesDied = 1, Accuracy = 2, LongestKillStreak = 3 };

    struct Ranking {
        static void Describe(Type<Ranking>& type) {
            QH_FIELDS(type, scoreType, ascendingOrder, playerNames, playerScores, playerHighlights);
        }

        ScoreType scoreType = ScoreType::Kills;
        bool ascendingOrder = false;
        // Four places by default, none with a text yet. Names and scores are matched by index, so
        // the two lists must stay equally long.
        std::vector<Ref<TextMesh>> playerNames = std::vector<Ref<TextMesh>>(4);
        std::vector<Ref<TextMesh>> playerScores = std::vector<Ref<TextMesh>>(4);
        std::vector<Ref<Object>> playerHighlights = std::vector<Ref<Object>>(4);
    };

    struct Score {
        std::string ToString() const { return fmt::format("Name = {} Score = {} isLocal = {}", name, score, isLocal); }

        std::string name;
        std::string score;  ///< as the property held it; empty when the player has none
        bool isLocal = false;
    };

    static void Describe(Type<SetEndGameStats>& type) {
        QH_FIELDS(type.Base<ActionNode>(), sceneName, sceneNameText, winningTeamNameText, redTeamName, redTeamScoreText,
                  blueTeamName, blueTeamScoreText, rankings);
    }

    Status OnExecute() override {
        SetText(sceneNameText.Get(), sceneName.Get());
        SetText(winningTeamNameText, RedLeads() ? redTeamName.Get() : blueTeamName.Get());
        SetText(redTeamScoreText, fmt::format("{}", GameMode::RedTeamKills()));
        SetText(blueTeamScoreText, fmt::format("{}", GameMode::BlueTeamKills()));
        Log::Info("=============== STATS ===============");
        for (Ranking& ranking : rankings) FillScores(ranking);
        return MarkCompleted();
    }

    Bindable<std::string> sceneName{"Saloon"};
    Bindable<Ref<TextMesh>> sceneNameText;
    Ref<TextMesh> winningTeamNameText;
    Bindable<std::string> redTeamName{"Red Team"};
    Ref<TextMesh> redTeamScoreText;
    Bindable<std::string> blueTeamName{"Blue Team"};
    Ref<TextMesh> blueTeamScoreText;
    std::vector<Ranking> rankings;

private:
    /// A score as a number; 0 when it is none or no number.
    static float ScoreValue(const Score& entry) {
        float value = 0.0f;
        const char* end = entry.score.data() + entry.score.size();
        const auto result = std::from_chars(entry.score.data(), end, value);
        // The property's text may be anything: "45.5" gives 45.5, "12abc" gives 12 because
        // from_chars stops at the first unfit character, and an empty text gives 0. It also
        // accepts "inf" and "nan"; these become 0, as a NaN has no place in an order and would
        // upset the sort.
        return result.ec == std::errc() && std::isfinite(value) ? value : 0.0f;
    }

    // Gathers the room's players, sorts them and fills the places from the top. Players beyond the
    // last place go unshown, and outside a room the list is empty, which blanks the places.
    void FillScores(const Ranking& ranking) {
        // This name is the key of the property read below, so renaming an enumerator changes what
        // is looked up.
        const std::string typeName = EnumName(ranking.scoreType);
        // One index serves both lists below, so a shorter playerScores would be read past its end.
        if (ranking.playerNames.size() != ranking.playerScores.size()) {
            Log::Error("[FillScores] Invalid ranking setup for {}", typeName);
            return;
        }
        Log::Info("Ranking {}----------------------", typeName);
        // The list is a member that the rankings share, so the entries of the one before must go
        // first.
        scores.Clear();
        if (Network::InRoom()) {
            for (const Ref<NetPlayer>& player : Network::Client().Players()) {
                if (!player) continue;
                // A player without the property is still listed: the empty text sorts as 0 and
                // shows as a blank score.
                scores.Add(
                    {player->Nickname(), player->Property<std::string>(typeName).value_or(""), player->IsLocal()});
            }
        }
        // Neighbours swap only when out of order, so equal scores keep the room's order.
        const float sign = ranking.ascendingOrder ? 1.0f : -1.0f;
        // A positive result puts b first. For scores 5 and 3 in descending order sign is -1, so (5
        // - 3) * -1 is -2 and the answer -1 keeps 5 ahead; in ascending order the answer is 1 and
        // 3 goes first.
        scores.Sort([sign](const Score& a, const Score& b) {
            const float left = ScoreValue(a), right = ScoreValue(b);
            // The tolerance grows with the scores: between 1000 and 1000.0005 the gap of 0.0005 is
            // within 0.001, so they tie, while below 1 it stays at 0.000001.
            if (std::abs(left - right) <= kScoreEpsilon * std::max({1.0f, std::abs(left), std::abs(right)})) return 0;
            return (left - right) * sign > 0.0f ? 1 : -1;
        });
        for (const Score& entry : scores.Items()) Log::Info("{}", entry.ToString());
        // Only the text shown gets the percent sign, "45" becoming "45%"; a missing score stays
        // blank and does not turn into a lone "%".
        const bool percent = ranking.scoreType == ScoreType::Accuracy;
        for (int i = 0; i < int(ranking.playerNames.size()); ++i) {
            if (i >= scores.Count()) {
                SetText(ranking.playerNames[i], "");
                SetText(ranking.playerScores[i], "");
                continue;
            }
            const Score& entry = scores[i];
            SetText(ranking.playerNames[i], entry.isLocal ? std::string("You") : ShortName(entry.name));
            SetText(ranking.playerScores[i], percent && !entry.score.empty() ? entry.score + "%" : entry.score);
        }
    }

    static constexpr float kScoreEpsilon = 1e-6f;

    FastList<Score> scores;
};

/// The end of a round: whether the local player's team won, and the team kills.
struct SetEndRoundStats : ActionNode {
    static void Describe(Type<SetEndRoundStats>& type) {
        QH_FIELDS(type.Base<ActionNode>(), youWinObject, youLoseObject, winningTeamNameText, redTeamName, blueTeamName,
                  redTeamScoreText, blueTeamScoreText);
    }

    Status OnExecute() override {
        // A tie counts for Blue here as well, so at equal kills a red local player is shown as the
        // loser.
        const Team winner = RedLeads() ? Team::Red : Team::Blue;
        // Without a local player nobody here won or lost.
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        // The two objects are switched as a pair and only when both are set; with one missing
        // neither is touched.
        if (youWinObject && youLoseObject && local) {
            const bool won = local->CurrentTeam() == winner;
            SetActive(youWinObject, won);
            SetActive(youLoseObject, !won);
        }
        SetText(winningTeamNameText, winner == Team::Red ? redTeamName.Get() : blueTeamName.Get());
        SetText(redTeamScoreText, fmt::format("{}", GameMode::RedTeamKills()));
        SetText(blueTeamScoreText, fmt::format("{}", GameMode::BlueTeamKills()));
        return MarkCompleted();
    }

    Ref<Object> youWinObject;
    Ref<Object> youLoseObject;
    Ref<TextMesh> winningTeamNameText;
    Bindable<std::string> redTeamName{"Red Team"};
    Bindable<std::string> blueTeamName{"Blue Team"};
    Ref<TextMesh> redTeamScoreText;
    Ref<TextMesh> blueTeamScoreText;
};

struct SetScoreBoardStats : ActionNode {
    static void Describe(Type<SetScoreBoardStats>& type) {
        QH_FIELDS(type.Base<ActionNode>(), roundTimerSource, timerText, redTeamScoreText, blueTeamScoreText);
    }

    Status OnExecute() override {
        SetText(timerText, GameUtils::FormatTime(roundTimerSource.Get()));
        SetText(redTeamScoreText, fmt::format("{}", GameMode::RedTeamKills()));
        SetText(blueTeamScoreText, fmt::format("{}", GameMode::BlueTeamKills()));
        return MarkCompleted();
    }

    Bindable<float> roundTimerSource{0.0f};  ///< seconds
    Ref<TextMesh> timerText;
    Ref<TextMesh> redTeamScoreText;
    Ref<TextMesh> blueTeamScoreText;
};

/// Red by link 0 and Blue by link 1; a tie, or no mode, by link 2 when there are exactly three.
struct CheckWinningTeam : ActionNode {
    Status OnExecute() override {
        // Kept in the node because the link is chosen in a separate call, which reads what this
        // run stored.
        team = GameMode::CheckWinningTeam();
        return MarkCompleted();
    }

    void EnumerateExecutableConnections(NodeList& nodes) override {
        const size_t links = OutLinks().size();
        // Red and Blue need a link each; with fewer, the status becomes a failure and nothing is
        // followed.
        if (links < 2) {
            status = Status::Failure;
            return;
        }
        if (team == Team::Red) return FollowLink(0, nodes);
        if (team == Team::Blue) return FollowLink(1, nodes);
        // With two links, or with four or more, a tie follows nothing and the status stays as it
        // was.
        if (links == 3) FollowLink(2, nodes);
    }

    Team team = Team::Undefined;
};

struct CheckRobberyOutcome : ActionNode {
    Status OnExecute() override {
        // Outside Robbery the stored outcome is left alone: it is Stalemate, which leads to link
        // 4, until a run has found the mode, and after that what the earlier run stored.
        if (const Ref<Robbery> robbery = GameMode::Get<Robbery>()) outcome = robbery->GetOutcomeId();
        return MarkCompleted();
    }

    void EnumerateExecutableConnections(NodeList& nodes) override {
        // The five links must be there even though one is followed, so a flow with a missing
        // branch fails whatever the outcome. Links beyond the fifth are not followed.
        if (OutLinks().size() < 5) {
            status = Status::Failure;
            return;
        }
        using enum Robbery::RobberyOutcome;
        switch (outcome) {
            case BadGuysCaptured: return FollowLink(0, nodes);
            case BadGuysEscaped: return FollowLink(1, nodes);
            case SafeBlewUp: return FollowLink(2, nodes);
            case SafeUnlocked: return FollowLink(3, nodes);
            case Stalemate: return FollowLink(4, nodes);
        }
    }

    Robbery::RobberyOutcome outcome = Robbery::RobberyOutcome::Stalemate;
};

struct CheckLocalPlayerWonMatch : ActionBranchedNode {
    Status OnExecute() override {
        // No mode is an error, whereas being outside a room is an ordinary answer of false; the &&
        // then keeps QuickDraw from being asked.
        if (!GameMode::IsValid()) return FailWith("[CheckLocalPlayerWonMatch] Error - GameMode not initialized yet!");
        return Branch(Network::InRoom() && QuickDraw::CheckLocalPlayerWonMatch());
    }
};

struct GetPlayerXPEarned : ActionNode {
    static void Describe(Type<GetPlayerXPEarned>& type) { QH_FIELDS(type.Base<ActionNode>(), xpVariable); }

    Status OnExecute() override {
        // Without a local player the variable keeps its value and the node completes all the same.
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) xpVariable.Set(local->XPEarned());
        return MarkCompleted();
    }

    Bindable<int> xpVariable{0};
};

}  // namespace

// The nodes sit in an unnamed namespace, so other files cannot name them and this function is what
// hands them out. TeamStats and WaveStats are left off the list, being only bases.
void RegisterRoundStatsNodes() {
    RegisterNodes<ShowShootoutStats, ShowRobberyStats, ShowHordeStats, ShowSurvivalStats, ShowTargetRangeStats,
                  ShowQuickDrawStats, SetEndGameStats, SetEndRoundStats, SetScoreBoardStats, CheckWinningTeam,
                  CheckRobberyOutcome, CheckLocalPlayerWonMatch, GetPlayerXPEarned>();
}

}  // namespace qh::ActionFlowData
