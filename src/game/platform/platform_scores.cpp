/*
 * Sends the leaderboard and achievement requests of Platform and hands the answers back to the
 * callers. A request method stores the caller's completion in a slot on platformManager, sends a
 * message paired with a member callback, and returns; the callback later turns the reply into a
 * success flag and calls the stored completion. The leaderboard requests also hold an in-progress
 * flag, raised before sending and lowered first thing in the callback, so that a second request of
 * the same kind is refused meanwhile. Achievement requests have no such flag: a later one replaces
 * the completion still waiting in its slot.
 */
#include "game/app/game_metrics.h"
#include "game/platform/platform.h"

namespace qh {
namespace {

// Keeps the order and any duplicates of the input; an empty list gives an empty list of names.
std::vector<std::string> NamesOf(const std::vector<Achievement>& achievements) {
    std::vector<std::string> names;
    names.reserve(achievements.size());
    for (const Achievement achievement : achievements) names.push_back(EnumName(achievement));
    return names;
}

/// Whether a leaderboard request may go out; logs why not.
bool MayStart(std::string_view operation, bool inProgress) {
    // The two tests are separate so that both causes are logged when both hold; the return line
    // then refuses for either.
    if (!Platform::Instance()) Log::Error("[{}] ERROR Platform not yet initialized!", operation);
    if (inProgress) Log::Error("[Platform] ERROR from {}: QueryAlreadyInProgress", operation);
    return Platform::Instance() && !inProgress;
}

}  // namespace

// Refuses at once, through onCompleted(false), for Leaderboard::none, a missing platform or a save
// still under way. Otherwise the result arrives later, by way of OnSaveScoreCallback.
void Platform::SaveLeaderboardScore(Leaderboard leaderboard, int score, Completion onCompleted) {
    // With no manager this test is passed over, so that MayStart reports the missing platform
    // instead.
    if (platformManager && leaderboard == Leaderboard::none) {
        Log::Error("[Platform] SaveLeaderboardScore: trying to update leaderboard for Leaderboard.none");
        return onCompleted(false);
    }
    if (!MayStart("SaveLeaderboardScore", SaveScoreInProgress())) return onCompleted(false);
    // Flag and completion are in place before Send, so that the callback finds both however soon
    // the reply comes. The pointer is not tested here: the code relies on MayStart having refused
    // when there is no instance.
    platformManager->saveScoreInProgress = true;
    platformManager->onCompletedSaveScore = std::move(onCompleted);
    Send(Online::WriteScore{EnumMemberName(leaderboard), score}, &Platform::OnSaveScoreCallback);
}

void Platform::OnSaveScoreCallback(const Reply& reply) {
    // Lowered before the completion runs, so that the caller can start its next save from inside
    // it.
    saveScoreInProgress = false;
    const bool success = Succeeded(reply, "[Platform] ERROR from SaveLeaderboardScore: ");
    if (success) Verbose("[Platform] SaveLeaderboardScore success!");
    onCompletedSaveScore.CallOnce(success);
}

void Platform::GetLeaderboardScores(Leaderboard leaderboard, int count, Online::LeaderboardFilter filter,
                                    Online::LeaderboardStart start,
                                    ListCompletion<Online::LeaderboardEntry> onCompleted) {
    if (!MayStart("GetLeaderboardScores", GetScoreInProgress())) return onCompleted(false, {});
    platformManager->getScoreInProgress = true;
    platformManager->onCompletedGetScore = std::move(onCompleted);
    Send(Online::GetScores{EnumName(leaderboard), count, filter, start}, &Platform::OnGetScoresCallback);
}

void Platform::OnGetScoresCallback(const ListReply<Online::LeaderboardEntry>& reply) {
    getScoreInProgress = false;
    // The exchange empties the member before the completion runs. A completion that asks for
    // scores again can therefore store its successor in the slot, and nothing clears it
    // afterwards.
    ProcessScoreList(reply, std::exchange(onCompletedGetScore, nullptr));
}

void Platform::GetLeaderboardScoreRange(Leaderboard leaderboard, int count, int afterRank,
                                        ListCompletion<Online::LeaderboardEntry> onCompleted) {
    // This query has a flag and a slot of its own, so it can run while a GetLeaderboardScores
    // request is still waiting.
    if (!MayStart("GetLeaderboardScoreRange", GetScoreRangeInProgress())) return onCompleted(false, {});
    platformManager->getScoreRangeInProgress = true;
    platformManager->onCompletedGetScoreRange = std::move(onCompleted);
    Send(Online::GetScoresAfterRank{EnumName(leaderboard), count, afterRank}, &Platform::OnGetScoreRangeCallback);
}

void Platform::OnGetScoreRangeCallback(const ListReply<Online::LeaderboardEntry>& reply) {
    getScoreRangeInProgress = false;
    ProcessScoreList(reply, std::exchange(onCompletedGetScoreRange, nullptr));
}

// Common end of both score queries. The completion is called for a failed reply too, with success
// false and whatever payload the reply holds.
void Platform::ProcessScoreList(const ListReply<Online::LeaderboardEntry>& reply,
                                const ListCompletion<Online::LeaderboardEntry>& onCompleted) {
    const bool success = Succeeded(reply, "[Platform] ERROR from GetLeaderboardScores: ");
    if (success) Verbose("[Platform] GetLeaderboardScores success!");
    for (const auto& entry : reply.payload)
        Verbose("[LeaderboardScore] #{} | {} | {}", entry.rank, entry.user.name, entry.score);
    onCompleted(success, reply.payload);
}

void Platform::UnlockAchievement(Achievement achievement, Completion onCompleted) {
    if (!platformManager) return onCompleted(false);
    // Kept for the callback, which names the achievement in its success message from here and not
    // from the reply.
    platformManager->cachedUnlockAchievement = achievement;
    platformManager->onCompletedUnlockAchievement = std::move(onCompleted);
    // Recorded with the request, not with the answer, so a reply that fails does not undo it.
    GameMetrics::AchievementEarned(achievement);
    Send(Online::UnlockAchievement{EnumName(achievement)}, &Platform::OnAchievementUnlockedCallback);
}

void Platform::OnAchievementUnlockedCallback(const Reply& reply) {
    const bool success = Succeeded(reply, "[Platform] ERROR unlocking achievement: ");
    if (success) Verbose("[Platform] Achievement Unlocked = {}", EnumName(cachedUnlockAchievement));
    onCompletedUnlockAchievement.CallOnce(success);
}

void Platform::UnlockAchievementBits(Achievement achievement, int mask, Completion onCompleted) {
    if (!platformManager) return onCompleted(false);
    platformManager->cachedUnlockBitsAchievement = achievement;
    platformManager->onCompletedUnlockBitfieldsAchievement = std::move(onCompleted);
    // The mask travels as binary text, highest set bit first and without leading zeros: 5 becomes
    // "101" and 0 becomes "0". The cast gives a negative mask its 32-bit pattern; without it, -1
    // would be written as "-1" instead of 32 ones.
    Send(Online::AddAchievementFields{EnumName(achievement), fmt::format("{:b}", static_cast<uint32_t>(mask))},
         &Platform::OnAchievementBitsUnlockedCallback);
}

void Platform::OnAchievementBitsUnlockedCallback(const Reply& reply) {
    const bool success = Succeeded(reply, "[Platform] ERROR unlocking achievement bits: ");
    if (success) Verbose("[Platform] Achievement Bits updated = {}", EnumName(cachedUnlockBitsAchievement));
    onCompletedUnlockBitfieldsAchievement.CallOnce(success);
}

void Platform::UnlockAchievementCount(Achievement achievement, int count, Completion onCompleted) {
    if (!platformManager) return onCompleted(false);
    // Logged before sending, because the callback of this request writes a message of its own for
    // failures alone.
    Verbose("[Platform] Achievement {} updated, count = {}", EnumName(achievement), count);
    platformManager->onCompletedUnlockCountAchievement = std::move(onCompleted);
    Send(Online::AddAchievementCount{EnumName(achievement), count}, &Platform::OnAchievementCountUnlockedCallback);
}

void Platform::OnAchievementCountUnlockedCallback(const Reply& reply) {
    onCompletedUnlockCountAchievement.CallOnce(Succeeded(reply, "[Platform] ERROR unlocking achievement count: "));
}

void Platform::GetAchievementProgress(const std::vector<Achievement>& achievements,
                                      ListCompletion<Online::AchievementProgress> onCompleted) {
    if (!platformManager) return onCompleted(false, {});
    platformManager->onCompletedGetAchievementProgress = std::move(onCompleted);
    Send(Online::GetAchievementProgress{NamesOf(achievements)}, &Platform::OnGetAchievementProgressCallback);
}

void Platform::OnGetAchievementProgressCallback(const ListReply<Online::AchievementProgress>& reply) {
    const bool success = Succeeded(reply, "[Platform] ERROR retrieving achievement progress: ");
    if (success) Verbose("[Platform] Get Achievement progress success.  Items: {}", reply.payload.size());
    // The payload is passed on after a failure as well, so the receiver has to look at the flag
    // first.
    onCompletedGetAchievementProgress.CallOnce(success, reply.payload);
}

void Platform::GetAchievementDefinitions(const std::vector<Achievement>& achievements,
                                         ListCompletion<Online::AchievementDefinition> onCompleted) {
    if (!platformManager) return onCompleted(false, {});
    platformManager->onCompletedGetAchievementDefinitions = std::move(onCompleted);
    Send(Online::GetAchievementDefinitions{NamesOf(achievements)}, &Platform::OnGetAchievementDefinitionsCallback);
}

void Platform::OnGetAchievementDefinitionsCallback(const ListReply<Online::AchievementDefinition>& reply) {
    const bool success = Succeeded(reply, "[Platform] ERROR retrieving achievement definitions: ");
    onCompletedGetAchievementDefinitions.CallOnce(success, reply.payload);
}

}  // namespace qh
