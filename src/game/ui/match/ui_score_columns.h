#pragma once

#include <vector>

#include "game/core/lists/fast_list.h"
#include "game/ui/match/ui_client_state.h"

namespace qh {

class PlayerScore_PointsScore;

/// The four column buffers of a scoreboard, made once for a number of rows, and the writers that every board
/// shares. A row is "-" without a player; else the local player's name follows "> ", and each cell is cut to its
/// column's width. Every row ends with one line break.
struct ScoreColumnOptions {
    bool countsHidden = false;      ///< a present player's kills, deaths and score read "-"
    bool onlyGivenTexts = false;    ///< a kills or deaths column without its text gets nothing appended
    bool markerOnEveryRow = false;  ///< two blanks before every other player's name
};

struct ScoreColumns {
    using Options = ScoreColumnOptions;

    /// `markerOnEveryRow` sizes the names for two characters before every row.
    void Initialize(int numPlayers, bool markerOnEveryRow = false);

    /// False, with the texts unchanged, when the rows do not fit the buffers.
    bool UpdateScores(const FastList<Ref<AvatarBase>>& players, int numPlayers, Ref<TextMesh> namesText,
                      Ref<TextMesh> killsText, Ref<TextMesh> deathsText, Options options = {});
    bool UpdateScores(const FastList<Ref<AvatarBase>>& players, int numPlayers, Ref<TextMesh> namesText,
                      Ref<TextMesh> killsText, Ref<TextMesh> deathsText, Ref<TextMesh> scoresText,
                      Options options = {});
    /// Names and scores only; gives the sum of the scores shown, or -1 when the rows do not fit.
    int UpdateNamesAndScores(const FastList<Ref<AvatarBase>>& players, int numPlayers, Ref<TextMesh> namesText,
                             Ref<TextMesh> scoresText, Options options = {});

    static bool AppendCell(TextBuilder& builder, std::string_view cell, int width);
    static bool AppendNumber(TextBuilder& builder, int value, int width);
    static bool AppendName(TextBuilder& builder, const AvatarBase& player, bool markerOnEveryRow);

    /// Fills the row records, shows the marker at the local player's row, and gives the sum of the match scores of
    /// the rows shown. `score` gives the text of a player's score cell.
    static int WritePointRows(const FastList<Ref<AvatarBase>>& players,
                              const std::vector<Ref<PlayerScore_PointsScore>>& rows, Ref<Object> playerIndicator,
                              std::string (*score)(const AvatarBase&));
    /// The elapsed time as minutes and seconds, and the results line of a wave mode.
    static void WriteWaveResults(Ref<TextMesh> timeElapsed, Ref<TextMesh> resultsText, std::string_view winText,
                                 std::string_view loseText);
    /// Writes it when the text is given.
    static void SetText(const Ref<TextMesh>& text, std::string_view value);

    TextBuilder namesBuilder, killsBuilder, deathsBuilder, scoresBuilder;
    std::string namesBuilderStr, killsBuilderStr, deathsBuilderStr, scoresBuilderStr;
};

}  // namespace qh
