/*
 * Runs the quick draw displays: live standings, final results with coins, the banner of a duel and
 * the duelist's own banner. Standings and results both take their order from RankQuickDrawPlayers
 * and share QuickDrawRow for the common columns, adding their own column afterwards. Scores, kills
 * and lives are read from each player's GameModeStats at the moment of filling, so a board shows
 * changes only after another update. The banners write their texts, if they have some, and then
 * run a flow.
 */
#include "game/ui/match/ui_quick_draw.h"

#include "engine/base/math/random.h"
#include "engine/base/system/fault.h"
#include "engine/base/text/log.h"
#include "engine/base/text/text.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/ui/match/ui_scoreboard_in_world.h"

namespace qh {
namespace {

constexpr int kNameLength = 14;

void SetText(const Ref<TextMesh>& text, std::string_view value) {
    if (text) text->SetText(value);
}

void ShowText(const Ref<TextMesh>& text, bool show) {
    if (text) text->GetObject().SetActive(show);
}

int Compare(int a, int b) {
    return a == b ? 0 : (a < b ? -1 : 1);
}

// A missing avatar or one without stats counts as 0, so sorting and filling need no special case
// for it.
int KillsOf(const Ref<AvatarBase>& avatar) {
    const auto stats = avatar ? avatar->GetProps<GameModeStats>() : nullptr;
    return stats ? stats->Kills() : 0;
}

int ScoreOf(const Ref<AvatarBase>& avatar) {
    const auto stats = avatar ? avatar->GetProps<GameModeStats>() : nullptr;
    return stats ? stats->Score() : 0;
}

std::string NameOf(const Ref<AvatarBase>& avatar, std::string_view missingKey) {
    return avatar ? avatar->PlayerName() : Localization::GetLocalizedText(missingKey);
}

void Start(const Ref<ActionFlow>& flow) {
    if (flow) flow->StartActions();
}

}  // namespace

// The least important key is sorted first and the score last. With Ann at 5 points and 2 kills,
// Bob at 5 and 3, and Cy at 7 and 0, the result is Cy, Bob, Ann. This works only while
// InsertionSort is stable. Null entries are left out, so callers may dereference every ranked
// player.
FastList<Ref<AvatarPlayer>> RankQuickDrawPlayers() {
    FastList<Ref<AvatarPlayer>> players;
    for (const Ref<AvatarPlayer>& player : AvatarPlayer::allPlayers) {
        if (player) players.Add(player);
    }
    // Each stable pass orders by its key and keeps the order of the last among equals.
    players.InsertionSort(&UIQuickDrawScoreBoard::SortByName);
    players.InsertionSort(&UIQuickDrawScoreBoard::SortByKills);
    players.InsertionSort(&UIQuickDrawScoreBoard::SortByScore);
    return players;
}

void QuickDrawRow::Describe(Type<QuickDrawRow>& type) {
    QH_FIELDS(type, ranking, playerName, score, kills, player, viewID);
}

// Resets the shared columns only. The eliminated mark and the coins belong to the derived rows,
// and their boards must reset them after this call.
void QuickDrawRow::Clear() {
    player = nullptr;
    viewID = -1;
    SetText(ranking, "-");
    for (const Ref<TextMesh>& text : {playerName, kills, score}) SetText(text, "");
}

// Needs a player that is not null, and a rank that already counts from 1. Long names are shortened
// to fit the column.
void QuickDrawRow::Fill(int rank, const Ref<AvatarPlayer>& shown) {
    player = shown;
    viewID = shown->ViewID();
    SetText(ranking, std::to_string(rank));
    SetText(playerName, StringHelper::TruncatedString(shown->PlayerName(), kNameLength));
    SetText(kills, std::to_string(KillsOf(shown)));
    SetText(score, std::to_string(ScoreOf(shown)));
}

// The standings.

void UIQuickDrawScoreBoard::PlayerInfo::Describe(Type<PlayerInfo>& type) {
    QH_FIELDS(type.Base<QuickDrawRow>(), eliminated);
}

void UIQuickDrawScoreBoard::Describe(Type<UIQuickDrawScoreBoard>& type) {
    QH_FIELDS(type, defaultOffset, playerInfo, showActions, hideActions);
    QH_METHODS(type, UpdateScoreboard, Show);
}

int UIQuickDrawScoreBoard::SortByScore(const Ref<AvatarPlayer>& a, const Ref<AvatarPlayer>& b) {
    // Compare orders upwards, and the minus turns that round: scores 5 and 3 give 1, negated to
    // -1, so the higher score comes first.
    return -Compare(ScoreOf(a), ScoreOf(b));
}

int UIQuickDrawScoreBoard::SortByKills(const Ref<AvatarPlayer>& a, const Ref<AvatarPlayer>& b) {
    return -Compare(KillsOf(a), KillsOf(b));
}

// Works in three steps: letters without case, then length, then case. "Bob" comes before "bobby"
// because the shared part is equal and it is shorter. "bob" comes before "Bob" because 'b' (98) is
// greater than 'B' (66) and the last step puts the greater character first. A missing player
// compares as an empty name.
int UIQuickDrawScoreBoard::SortByName(const Ref<AvatarPlayer>& a, const Ref<AvatarPlayer>& b) {
    const std::string left = a ? a->PlayerName() : std::string();
    const std::string right = b ? b->PlayerName() : std::string();
    // Alphabetical whatever the case, and of two that differ only in case the lower first.
    const auto lower = [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    for (size_t i = 0; i < std::min(left.size(), right.size()); ++i) {
        const char l = lower(left[i]), r = lower(right[i]);
        if (l != r) return l < r ? -1 : 1;
    }
    if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
    // The lengths are equal here, so one index is valid for both names.
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i]) return left[i] > right[i] ? -1 : 1;
    }
    return 0;
}

void UIQuickDrawScoreBoard::OnCreate() {
    showActions = ActionFlow::Find(&GetObject(), "show");
    hideActions = ActionFlow::Find(&GetObject(), "hide");
}

void UIQuickDrawScoreBoard::OnEnable() {
    AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &UIQuickDrawScoreBoard::PlaceAtSpawn);
    AvatarBase::OnLocalPlayerRespawned.Subscribe(this, &UIQuickDrawScoreBoard::PlaceAtSpawn);
}

void UIQuickDrawScoreBoard::OnDisable() {
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this);
    AvatarBase::OnLocalPlayerRespawned.Unsubscribe(this);
}

void UIQuickDrawScoreBoard::OnFrame() {
    if (!CameraTracker::IsValid()) return;
    // A board is read along its forward axis, so it looks away from the camera, at the board's own height.
    const Vec3 camera = CameraTracker::position();
    // Mirrors the camera through the board. With the board at (0, 1, 5) and the camera at (0, 1.6,
    // 2), the target is 2 * (0, 1, 5) - (0, 1, 2) = (0, 1, 8), straight behind the board. Taking
    // the board's own height for the camera keeps the board from tilting.
    const Vec3 away = 2.0f * Position() - Vec3(camera.x, Position().y, camera.z);
    GetObject().LookAt(Vec3(away.x, Position().y, away.z), kUp);
}

void UIQuickDrawScoreBoard::PlaceAtSpawn(Ref<AvatarBase> avatar, Vec3 /*position*/, Vec3 /*forward*/) {
    // Spawns of other players and of other modes must not move this board.
    if (!avatar || !avatar->IsLocalPlayer() || !GameMode::IsType(GameModeType::QuickDraw)) return;
    const Ref<SpawnPoint> spawnPoint = avatar->GetSpawnPoint();
    if (!spawnPoint) return;
    // Inactive objects are searched too, so an anchor may be switched off in the scene and still
    // mark the place.
    const Ref<UIScoreboardAnchor> anchor =
        spawnPoint->GetObject().GetComponentInChildren<UIScoreboardAnchor>(Inactive::Include);
    const Vec3 anchored = anchor ? anchor->Position() : kZero;
    // An anchor within about 0.00001 units of the world origin counts as not placed, and the
    // offset from the spawn point is used instead.
    if (anchor && SqrLength(anchored) >= 1e-10f) {
        GetObject().SetPosition(anchored);
    } else {
        GetObject().SetPosition(spawnPoint->GetObject().TransformPoint(defaultOffset));
    }
}

// A failure while filling is logged and goes no further, so Show can still start its flow. Rows
// after the failing one keep their earlier contents.
void UIQuickDrawScoreBoard::UpdateScoreboard() {
    try {
        FillRows();
    } catch (const std::exception& failure) {
        Log::Error("[UIQuickDrawScoreboard] UpdateScoreboard: error: {}", failure.what());
    }
}

void UIQuickDrawScoreBoard::FillRows() {
    const FastList<Ref<AvatarPlayer>> ranked = RankQuickDrawPlayers();
    const bool running = GameMode::RoundStarted();
    for (int i = 0; i < int(playerInfo.size()); ++i) {
        PlayerInfo& row = playerInfo[size_t(i)];
        // Rows beyond the number of players are emptied, so someone who left does not linger.
        // Players beyond the number of rows are not shown.
        if (i >= ranked.Count()) {
            row.Clear();
            ShowText(row.eliminated, false);
            continue;
        }
        const auto stats = ranked[i]->GetProps<GameModeStats>();
        // Before the round starts everyone counts as taking part. Once it runs, a player without
        // stats or with 0 lives is marked as eliminated.
        const bool inTournament = !running || (stats && stats->LivesRemaining() > 0);
        row.Fill(i + 1, ranked[i]);
        // Kills and score give way to the eliminated mark, and the three are set on each fill, so
        // a row reused for another player does not keep the old state.
        ShowText(row.kills, inTournament);
        ShowText(row.score, inTournament);
        ShowText(row.eliminated, !inTournament);
    }
}

void UIQuickDrawScoreBoard::Show(bool show) {
    try {
        if (show) {
            // The rows are filled before the flow starts, so the board does not open with old
            // standings.
            UpdateScoreboard();
            if (hideActions) hideActions->StopActions();
            Start(showActions);
        } else {
            if (showActions) showActions->StopActions();
            Start(hideActions);
        }
    } catch (const std::exception& failure) {
        Log::Error("[UIQuickDrawScoreBoard] Show: error showing: {}", failure.what());
    }
}

// The results.

void UIQuickDrawEndMatch::PlayerInfo::Describe(Type<PlayerInfo>& type) {
    QH_FIELDS(type.Base<QuickDrawRow>(), coins);
}

void UIQuickDrawEndMatch::Describe(Type<UIQuickDrawEndMatch>& type) {
    QH_FIELDS(type, earnedCoinsMultiplier, saveEarnedCoinsToProfile, playerInfo, showActions);
    QH_METHODS(type, ShowResults, UpdateScoreboard);
}

void UIQuickDrawEndMatch::OnCreate() {
    showActions = ActionFlow::Find(&GetObject(), "show");
}

void UIQuickDrawEndMatch::ShowResults() {
    UpdateScoreboard();
    if (showActions) showActions->RestartActions();
}

// Filling the rows also pays out: with saveEarnedCoinsToProfile set, two calls add the local
// player's coins twice.
void UIQuickDrawEndMatch::UpdateScoreboard() {
    const FastList<Ref<AvatarPlayer>> ranked = RankQuickDrawPlayers();
    for (int i = 0; i < int(playerInfo.size()); ++i) {
        PlayerInfo& row = playerInfo[size_t(i)];
        if (i >= ranked.Count()) {
            row.Clear();
            SetText(row.coins, "");
            continue;
        }
        const Ref<AvatarPlayer>& player = ranked[i];
        // Part coins are rounded up: a score of 25 with a multiplier of 0.1 gives 2.5 and so 3
        // coins. The same number is shown and saved.
        const int coins = CeilToInt(float(ScoreOf(player)) * earnedCoinsMultiplier);
        row.Fill(i + 1, player);
        SetText(row.coins, std::to_string(coins));
        const Ref<PlayerProfile> profile = GameManager::UserProfile();
        if (saveEarnedCoinsToProfile && player->IsLocalPlayer() && profile) profile->AddCoins(coins);
    }
}

// The banner of a duel.

void UIQuickDrawOutcome::Describe(Type<UIQuickDrawOutcome>& type) {
    QH_FIELDS(type, showOutcomeActions, winnerText, loserText, outcomeText, killOutcomeLabels, tieOutcomeLabels);
}

void UIQuickDrawOutcome::OnCreate() {
    // A missing field is only reported. The panel stays in use, and Show skips whatever is not
    // set.
    if (!showOutcomeActions || !winnerText || !loserText || !outcomeText || killOutcomeLabels.empty() ||
        tieOutcomeLabels.empty()) {
        Log::Error("[UIQuickDrawOutcome] ERROR - actions/text not defined!");
    }
}

// Uses the winner's text for the first player and the loser's for the second, though nothing is
// decided yet. The keys stand in for players who are missing.
void UIQuickDrawOutcome::ShowVersus(Ref<AvatarBase> player1, Ref<AvatarBase> player2) {
    Show(player1, "ui/quickdraw/player1", player2, "ui/quickdraw/player2",
         Localization::GetLocalizedText("ui/quickdraw/vs"));
}

void UIQuickDrawOutcome::ShowOutcome(Ref<AvatarBase> winner, Ref<AvatarBase> loser, bool bothDied,
                                     bool playerEliminated) {
    std::string key = "ui/quickdraw/eliminated";
    if (!playerEliminated) {
        const std::vector<std::string>& labels = bothDied ? tieOutcomeLabels : killOutcomeLabels;
        // An elimination keeps its fixed key and ignores both lists, even when both died.
        // Otherwise a label is drawn at random, and the check for an empty list avoids indexing
        // into nothing.
        key = labels.empty() ? std::string() : labels[size_t(Random::Range(0, int(labels.size())))];
    }
    Show(winner, "ui/quickdraw/winner", loser, "ui/quickdraw/loser", ToUpper(Localization::GetLocalizedText(key)));
}

void UIQuickDrawOutcome::Show(Ref<AvatarBase> left, std::string_view leftKey, Ref<AvatarBase> right,
                              std::string_view rightKey, const std::string& outcome) {
    SetText(winnerText, NameOf(left, leftKey));
    SetText(loserText, NameOf(right, rightKey));
    SetText(outcomeText, outcome);
    // Restarted rather than started, after the texts are in place, so a banner still running
    // begins again with the new names.
    if (showOutcomeActions) showOutcomeActions->RestartActions();
}

// The duelist's own banner.

void UIQuickDrawWinLose::Describe(Type<UIQuickDrawWinLose>& type) {
    QH_FIELDS(type, showWinnerActions, showEliminatedActions, showDefeated2LivesActions, showDefeated1LifeActions);
}

void UIQuickDrawWinLose::OnCreate() {
    if (!showWinnerActions || !showEliminatedActions || !showDefeated2LivesActions || !showDefeated1LifeActions) {
        Log::Error("[UIQuickDrawWinLose] ERROR - actions not defined!");
    }
}

void UIQuickDrawWinLose::ShowWonDuel() {
    Start(showWinnerActions);
}

void UIQuickDrawWinLose::ShowEliminated() {
    Start(showEliminatedActions);
}

// Only 1 and 2 lives have a banner. Other values, such as 0 or 3, are logged and start no flow.
void UIQuickDrawWinLose::ShowDefeated(int livesLeft) {
    switch (livesLeft) {
        case 1: Start(showDefeated1LifeActions); break;
        case 2: Start(showDefeated2LivesActions); break;
        default: Log::Error("[UIQuickDrawWinLose] Lives left of {} Not supported!", livesLeft);
    }
}

}  // namespace qh
