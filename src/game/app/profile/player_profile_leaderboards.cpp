/*
 * Keeps the best scores in the profile as encoded text and reconciles them with the platform's
 * leaderboards. Requests go into one first-in, first-out queue, and each call of SendOldestRequest
 * hands over at most one of them, when the platform is ready for that kind. Answers come back
 * through callbacks bound to this profile, and a fetched score is merged by taking the higher
 * value, so a late or lower answer cannot reduce the cached one. A failed request is logged and
 * not queued again.
 */
#include "engine/base/text/log.h"
#include "game/app/profile/crypto.h"
#include "game/app/profile/player_profile.h"
#include "game/platform/platform.h"

namespace qh {
namespace {

// Reads and writes share this limit. A sync for a new user queues three writes and three reads, 6
// of the 10 places.
constexpr size_t kMostPendingRequests = 10;
// The position here is the index into highscores, which are saved in that order, so reordering the
// list would attach old scores to the wrong leaderboards.
constexpr Leaderboard kLeaderboards[] = {Leaderboard::zqv_xp, Leaderboard::zqv_shootout_kills,
                                         Leaderboard::zqv_deathmatch_kills};

std::optional<size_t> SlotOf(Leaderboard leaderboard) {
    const auto found = std::ranges::find(kLeaderboards, leaderboard);
    return found == std::end(kLeaderboards) ? std::nullopt : std::optional<size_t>(found - kLeaderboards);
}

// Clamps where a plain cast would wrap: 2147483647 plus 10, summed in 64 bits, stays at
// 2147483647.
int Saturated(int64_t score) {
    return static_cast<int>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
}

}  // namespace

std::string PlayerProfile::GetObfuscatedHighscoreForLeaderboard(Leaderboard leaderboard) const {
    if (const auto slot = SlotOf(leaderboard)) return highscores[*slot];
    Log::Warning(
        "[PlayerProfile] GetObfuscatedHighscoreForLeaderboard: attempting to retrieve obfuscated highscore "
        "for unknown leaderboard: {}",
        EnumName(leaderboard));
    return {};
}

bool PlayerProfile::SetObfuscatedHighscoreForLeaderboard(Leaderboard leaderboard, int score) {
    if (const auto slot = SlotOf(leaderboard)) {
        highscores[*slot] = Crypto::GetBase64StringFromInteger(score);
        return true;
    }
    Log::Warning(
        "[PlayerProfile] SetObfuscatedHighscoreForLeaderboard: attempting to set highscore for unknown "
        "leaderboard: {}",
        EnumName(leaderboard));
    return false;
}

int PlayerProfile::GetHighscoreForLeaderboard(Leaderboard leaderboard) const {
    return Crypto::GetIntegerFromBase64String(GetObfuscatedHighscoreForLeaderboard(leaderboard));
}

// Only computes the sum; nothing is stored until the result is passed to SaveLeaderboardScore.
int PlayerProfile::IncrementLeaderboardScore(Leaderboard leaderboard, int increment) const {
    return Saturated(int64_t{GetHighscoreForLeaderboard(leaderboard)} + increment);
}

int PlayerProfile::SaveLeaderboardScore(Leaderboard leaderboard, int currentScore) {
    const int best = std::max(GetHighscoreForLeaderboard(leaderboard), currentScore);
    // The profile is updated before the request is queued, so the score is kept locally even if
    // the upload fails. An unknown leaderboard sends nothing.
    if (SetObfuscatedHighscoreForLeaderboard(leaderboard, best)) {
        RequestSetLeaderboardScore(leaderboard, best, {this, &PlayerProfile::OnSaveLeaderboardScoreComplete});
    }
    return best;
}

void PlayerProfile::SyncWithLeaderboards() {
    if (newUser) {
        for (const Leaderboard leaderboard : kLeaderboards) {
            // The zeros are queued ahead of the reads below, and the cache is cleared at once, so
            // that a later merge starts from zero and not from an old score.
            RequestSetLeaderboardScore(leaderboard, 0, nullptr);
            SetObfuscatedHighscoreForLeaderboard(leaderboard, 0);
        }
    }
    for (const Leaderboard leaderboard : kLeaderboards) RequestGetLeaderboardScore(leaderboard);
}

void PlayerProfile::RequestGetLeaderboardScore(Leaderboard leaderboard) {
    if (Enqueue({LeaderboardRequest::RequestType::GetRequest, leaderboard})) return;
    OnSyncWithLeaderboardsComplete(leaderboard, std::nullopt);
}

void PlayerProfile::RequestSetLeaderboardScore(Leaderboard leaderboard, int score, const Callback<bool>& callback) {
    // A full queue is reported through the same callback as a failed upload, but before this call
    // returns.
    if (!Enqueue({LeaderboardRequest::RequestType::SetRequest, leaderboard, score, callback})) callback(false);
}

bool PlayerProfile::Enqueue(const LeaderboardRequest& request) {
    if (pendingRequests.size() >= kMostPendingRequests) {
        Log::Error("[PlayerProfile] Too many pending leaderboard requests");
        return false;
    }
    pendingRequests.push_back(request);
    return true;
}

void PlayerProfile::SendOldestRequest() {
    if (pendingRequests.empty() || !Platform::IsInitialized()) return;
    // A copy, because pop_front destroys the element while its leaderboard, score and callback are
    // still needed.
    const LeaderboardRequest request = pendingRequests.front();
    const bool isWrite = request.requestType == LeaderboardRequest::RequestType::SetRequest;
    // Returning before the pop leaves the request at the front for a later call. It also holds
    // back the requests behind it, even those of the other kind.
    if (isWrite ? Platform::SaveScoreInProgress() : Platform::GetScoreInProgress()) return;
    pendingRequests.pop_front();
    if (isWrite) return Platform::SaveLeaderboardScore(request.leaderboard, request.score, request.setCallback);

    // The request is captured by value since the answer may arrive after this function has
    // returned. Just one entry counts as an answer; none or several become nullopt, which leaves
    // the cached score alone.
    const auto onRead = [this, request](bool, const std::vector<Online::LeaderboardEntry>& entries) {
        OnSyncWithLeaderboardsComplete(request.leaderboard,
                                       entries.size() == 1 ? std::optional(entries[0].score) : std::nullopt);
    };
    Platform::GetLeaderboardScores(request.leaderboard, 1, Online::LeaderboardFilter::None,
                                   Online::LeaderboardStart::CenteredOnViewer, {this, onRead});
}

void PlayerProfile::OnSaveLeaderboardScoreComplete(bool success) {
    if (!success) Log::Error("[PlayerProfile] Failed to save to leaderboards");
}

void PlayerProfile::OnSyncWithLeaderboardsComplete(Leaderboard leaderboard, std::optional<int64_t> score) {
    // The cached score stays: it is saved, and may be the only copy.
    if (!score) return Log::Error("[PlayerProfile] Failed to sync from leaderboard");
    // The platform's score is 64 bits wide and is clamped before the comparison, so a huge value
    // cannot wrap to a negative one and lose.
    const int best = std::max(GetHighscoreForLeaderboard(leaderboard), Saturated(*score));
    SetObfuscatedHighscoreForLeaderboard(leaderboard, best);
}

}  // namespace qh
