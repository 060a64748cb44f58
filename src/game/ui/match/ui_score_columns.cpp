/*
 * Builds scoreboard columns as multi-line strings, one line per row, and hands each finished
 * column to a single text mesh. The Append helpers turn a player into a cut cell with its line
 * break, and the Update methods clear the builders, fill them row by row and then pass them to the
 * texts. Initialize has to run first, because it sizes the builders for a number of rows.
 * WritePointRows and WriteWaveResults are static, use none of these buffers and write straight to
 * the texts they are given.
 */
#include "game/ui/match/ui_score_columns.h"

#include <charconv>

#include "engine/render/text/text_mesh.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_base.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/score/player_score.h"

namespace qh {
namespace {

using Constraints = ScoreDisplayConstraints;

// The view points into `storage`, so it is good only while the caller's array lives. Sixteen
// characters hold every 32-bit value, the longest being -2147483648 with 11, so to_chars cannot
// run out of room.
std::string_view Digits(int value, std::array<char, 16>& storage) {
    const auto end = std::to_chars(storage.data(), storage.data() + storage.size(), value).ptr;
    return std::string_view(storage.data(), size_t(end - storage.data()));
}

/// Names are the players' own text, never markup.
void ShowNames(const Ref<TextMesh>& text) {
    // With rich text off, a name such as "<b>Al" appears literally instead of changing the style
    // of the rows after it.
    if (text) text->richText = false;
}

}  // namespace

// Later calls may fill fewer rows than `numPlayers` here, but more may not fit. The shootout
// board, for example, sizes for 4 by default and writes 3 per team.
void ScoreColumns::Initialize(int numPlayers, bool markerOnEveryRow) {
    if (markerOnEveryRow) {
        Constraints::InitializeBuffers(namesBuilder, namesBuilderStr, numPlayers,
                                       Constraints::MAX_NAME_CHARS + Constraints::NUM_INDICATOR_CHARS, 0);
    } else {
        Constraints::InitializeNamesBuffers(namesBuilder, namesBuilderStr, numPlayers);
    }
    Constraints::InitializeKillsBuffers(killsBuilder, killsBuilderStr, numPlayers);
    Constraints::InitializeDeathsBuffers(deathsBuilder, deathsBuilderStr, numPlayers);
    Constraints::InitializeScoresBuffers(scoresBuilder, scoresBuilderStr, numPlayers);
}

// False as soon as the cell or its line break does not fit. The builder may then hold a partial
// row, which the Update methods never show because they return first and clear it on the next
// call.
bool ScoreColumns::AppendCell(TextBuilder& builder, std::string_view cell, int width) {
    return builder.Append(StringHelper::TruncatedString(cell, width)) && builder.Append('\n');
}

bool ScoreColumns::AppendNumber(TextBuilder& builder, int value, int width) {
    std::array<char, 16> storage;
    return AppendCell(builder, Digits(value, storage), width);
}

// The marker's two characters come on top of MAX_NAME_CHARS, so a full-length name is not cut
// shorter for the local player. With `markerOnEveryRow` the others get two blanks, which gives all
// names the same indent.
bool ScoreColumns::AppendName(TextBuilder& builder, const AvatarBase& player, bool markerOnEveryRow) {
    if (player.IsLocalPlayer()) {
        if (!builder.Append("> ")) return false;
    } else if (markerOnEveryRow && !builder.Append("  ")) {
        return false;
    }
    return AppendCell(builder, player.PlayerName(), Constraints::MAX_NAME_CHARS);
}

bool ScoreColumns::UpdateScores(const FastList<Ref<AvatarBase>>& players, int numPlayers, Ref<TextMesh> namesText,
                                Ref<TextMesh> killsText, Ref<TextMesh> deathsText, Options options) {
    namesBuilder.Clear();
    killsBuilder.Clear();
    deathsBuilder.Clear();
    // By default a column without a text is still built, so it still counts towards whether the
    // rows fit. `onlyGivenTexts` leaves it out.
    const bool writeKills = killsText || !options.onlyGivenTexts;
    const bool writeDeaths = deathsText || !options.onlyGivenTexts;
    for (int i = 0; i < numPlayers; ++i) {
        // Rows past the end of the list have no player and read "-" in every written column. With
        // 2 players and 4 rows, rows 3 and 4 are dashes; players beyond `numPlayers` are not
        // shown.
        const Ref<AvatarBase> player = i < players.size ? players[i] : nullptr;
        const bool counts = player && !options.countsHidden;
        bool fits = player ? AppendName(namesBuilder, *player, options.markerOnEveryRow) : namesBuilder.Append("-\n");
        // `fits &&` stops appending after the first failure, so a later column cannot turn a
        // failed row back into a success.
        if (writeKills) {
            fits = fits && (counts ? AppendNumber(killsBuilder, player->Kills(), Constraints::MAX_KILL_CHARS)
                                   : killsBuilder.Append("-\n"));
        }
        if (writeDeaths) {
            fits = fits && (counts ? AppendNumber(deathsBuilder, player->Deaths(), Constraints::MAX_DEATH_CHARS)
                                   : deathsBuilder.Append("-\n"));
        }
        if (!fits) return false;
    }
    // The texts are touched only after every row has fitted, so a failure in the loop leaves the
    // old board standing.
    ShowNames(namesText);
    UIClientState::UpdateText(namesBuilder, namesBuilderStr, namesText);
    if (killsText) UIClientState::UpdateText(killsBuilder, killsBuilderStr, killsText);
    if (deathsText) UIClientState::UpdateText(deathsBuilder, deathsBuilderStr, deathsText);
    return true;
}

bool ScoreColumns::UpdateScores(const FastList<Ref<AvatarBase>>& players, int numPlayers, Ref<TextMesh> namesText,
                                Ref<TextMesh> killsText, Ref<TextMesh> deathsText, Ref<TextMesh> scoresText,
                                Options options) {
    if (!UpdateScores(players, numPlayers, namesText, killsText, deathsText, options)) return false;
    scoresBuilder.Clear();
    for (int i = 0; i < numPlayers; ++i) {
        const Ref<AvatarBase> player = i < players.size ? players[i] : nullptr;
        const bool fits = player && !options.countsHidden
                              ? AppendNumber(scoresBuilder, player->Score(), Constraints::MAX_SCORE_CHARS)
                              : scoresBuilder.Append("-\n");
        if (!fits) return false;
    }
    if (scoresText) UIClientState::UpdateText(scoresBuilder, scoresBuilderStr, scoresText);
    return true;
}

int ScoreColumns::UpdateNamesAndScores(const FastList<Ref<AvatarBase>>& players, int numPlayers,
                                       Ref<TextMesh> namesText, Ref<TextMesh> scoresText, Options options) {
    namesBuilder.Clear();
    scoresBuilder.Clear();
    int sum = 0;
    for (int i = 0; i < numPlayers; ++i) {
        const Ref<AvatarBase> player = i < players.size ? players[i] : nullptr;
        const bool fits = player ? AppendName(namesBuilder, *player, options.markerOnEveryRow) &&
                                       AppendNumber(scoresBuilder, player->Score(), Constraints::MAX_SCORE_CHARS)
                                 : namesBuilder.Append("-\n") && scoresBuilder.Append("-\n");
        if (!fits) return -1;
        // The sum takes the full score, not the cell cut to its column. Scores of 30 and 12 in a
        // four-row board give 42, and the two empty rows add nothing.
        if (player) sum += player->Score();
    }
    ShowNames(namesText);
    if (namesText) UIClientState::UpdateText(namesBuilder, namesBuilderStr, namesText);
    if (scoresText) UIClientState::UpdateText(scoresBuilder, scoresBuilderStr, scoresText);
    return sum;
}

// Row i shows player i. A null row still uses up its index, so with a gap at row 1 the second
// player is neither shown nor counted in the sum.
int ScoreColumns::WritePointRows(const FastList<Ref<AvatarBase>>& players,
                                 const std::vector<Ref<PlayerScore_PointsScore>>& rows, Ref<Object> playerIndicator,
                                 std::string (*score)(const AvatarBase&)) {
    int sum = 0;
    for (int i = 0; i < int(rows.size()); ++i) {
        const Ref<PlayerScore_PointsScore>& row = rows[size_t(i)];
        if (!row) continue;
        const Ref<AvatarBase> player = i < players.size ? players[i] : nullptr;
        if (!player) {
            SetText(row->name, "-");
            SetText(row->score, "-");
            continue;
        }
        ShowNames(row->name);
        SetText(row->name, player->PlayerName());
        SetText(row->score, score(*player));
        // The indicator is only ever switched on here, so callers switch it off beforehand;
        // otherwise it would stay at an old row once the local player is no longer listed.
        if (player->IsLocalPlayer() && playerIndicator && row->name) {
            playerIndicator->SetActive(true);
            Vec3 at = playerIndicator->LocalPosition();
            // Only the height is copied, so the indicator keeps its own x and z. Both are local
            // positions, which line up when the parents of the two objects share the same height
            // and scale.
            at.y = row->name->GetObject().LocalPosition().y;
            playerIndicator->SetLocalPosition(at);
        }
        sum += player->Score();
    }
    return sum;
}

// `winText` and `loseText` are localization keys, not display text; the final wave being complete
// picks the first.
void ScoreColumns::WriteWaveResults(Ref<TextMesh> timeElapsed, Ref<TextMesh> resultsText, std::string_view winText,
                                    std::string_view loseText) {
    SetText(timeElapsed, GameUtils::FormatTime(GameMode::ElapsedTime()));
    SetText(resultsText, Localization::GetLocalizedText(HordeSurvivalBase::FinalWaveComplete() ? winText : loseText));
}

void ScoreColumns::SetText(const Ref<TextMesh>& text, std::string_view value) {
    if (text) text->SetText(value);
}

}  // namespace qh
