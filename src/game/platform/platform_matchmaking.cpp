/*
 * Searches for a match: game modes become a pool name and search criteria, the request goes out,
 * and the caller's completion waits in a member slot until a reply settles it. The entry points
 * work through platformManager and report false at once when there is no manager or no pool. An
 * accepted search means only that the wait has begun; OnMatchFoundCallback later receives the room
 * and sends the join, and the join's handler reports success. Expanding, re-enqueueing and
 * cancelling act on a search or room that already exists and have completions of their own.
 */
#include "engine/scene/time.h"
#include "game/app/game_metrics.h"
#include "game/app/game_versions.h"
#include "game/platform/platform.h"

namespace qh {
namespace {

/// A mode's bit is 1 shifted by its index.
constexpr std::pair<GameModeType, std::string_view> kMatchedModes[] = {
    {GameModeType::Shootout, "Shootout"},     {GameModeType::Robbery, "Robbery"},
    {GameModeType::QuickDraw, "Quickdraw"},   {GameModeType::Horde, "Horde"},
    {GameModeType::Deathmatch, "Deathmatch"}, {GameModeType::Survival, "Survival"},
};

}  // namespace

// Returns a copy of the pool. A mode without its own pool logs an error and gets the first pool in
// the list, so the result is empty only when there is no manager or no pools at all.
std::optional<Platform::MatchmakingPool> Platform::FindPool(GameModeType mode) {
    if (!platformManager) return std::nullopt;
    const std::vector<MatchmakingPool>& pools = platformManager->matchmakingPools;
    const auto found = std::ranges::find(pools, mode, &MatchmakingPool::gameModeType);
    if (found != pools.end()) return *found;
    Log::Error("[Platform] ERROR - could not find match making pool for {}", EnumName(mode));
    return pools.empty() ? std::nullopt : std::optional(pools.front());
}

// The first mode alone picks the pool, so the order of `modes` matters. For {Horde, Robbery} the
// Horde pool is searched, while the mask from GetBitsForGameModes covers both modes.
std::optional<Platform::MatchmakingPool> Platform::PoolFor(const GameModes& modes) {
    if (modes.empty()) return std::nullopt;
    const auto pool = FindPool(modes[0]);
    if (!pool) Log::Error("[Platform] could not find pool for gamemode: {}", EnumName(modes[0]));
    return pool;
}

int Platform::GetBitsForGameModes(const GameModes& modes) {
    Log::Info("[Platform] QuickMatch search for:");
    int bits = 0;
    for (const GameModeType mode : modes) {
        const auto found = std::ranges::find(kMatchedModes, mode, [](const auto& entry) { return entry.first; });
        // A mode outside the table adds no bit, so a list made up of such modes yields 0.
        if (found == std::end(kMatchedModes)) continue;
        Log::Info("   + {}", found->second);
        // The bit comes from the position in the table, not from the enum value, so reordering the
        // rows changes the numbers that are sent. Shootout (index 0) and QuickDraw (index 2) give
        // 1 | 4 = 5; a repeated mode changes nothing.
        bits |= 1 << (found - kMatchedModes);
    }
    return bits;
}

Online::Criteria Platform::VersionCriteria() {
    return {"app_version_query", {{"app_version", GameVersions::GetBuildQueryNumber()}}};
}

Online::Criteria Platform::CriteriaFor(const GameModes& modes) {
    return {"app_version_gamemode_query",
            {{"app_version", GameVersions::GetBuildQueryNumber()}, {"game_mode", GetBitsForGameModes(modes)}}};
}

// The mode reaches the search only through the choice of pool, as the criteria hold just the
// version. The room is reset before the pool is looked up, so a call that fails for want of a pool
// has still dropped the current room.
void Platform::JoinQuickMatch(GameModeType mode, Completion onCompleted) {
    if (!platformManager) return onCompleted(false);
    platformManager->ResetRoomInfo();
    const auto pool = FindPool(mode);
    if (!pool) return onCompleted(false);
    platformManager->StartSearch(mode, *pool, VersionCriteria(), std::move(onCompleted));
}

// Unlike JoinQuickMatch, this also sends the mask of all the modes. modes[0] is the mode that the
// wait time is later recorded under.
void Platform::JoinQuickMatch2(const GameModes& modes, Completion onCompleted) {
    if (!platformManager || modes.empty()) return onCompleted(false);
    platformManager->ResetRoomInfo();
    const auto pool = PoolFor(modes);
    if (!pool) return onCompleted(false);
    platformManager->StartSearch(modes[0], *pool, CriteriaFor(modes), std::move(onCompleted));
}

void Platform::StartSearch(GameModeType mode, const MatchmakingPool& pool, Online::Criteria criteria,
                           Completion onCompleted) {
    // The members are filled before the request goes out because the reply handlers read them.
    // This slot is the same one that JoinRoom uses, which lets OnJoinRoomCallback finish a search.
    onCompletedJoinRoom = std::move(onCompleted);
    cachedQuickMatchGameMode = mode;
    startingQuickMatchWaitTime = Time::Real();
    Send(Online::Enqueue{appIDValue, pool.name, std::move(criteria)}, &Platform::OnJoinQuickMatchResponse);
}

void Platform::OnJoinQuickMatchResponse(const Reply& reply) {
    // Success does not touch the completion: being enqueued is not yet being in a room.
    if (!Succeeded(reply, "[Platform] ERROR receiving JoinQuickMatch: ")) return onCompletedJoinRoom.CallOnce(false);
    Verbose("[Platform] Received OnJoinQuickMatch success.  Waiting for match...");
}

void Platform::OnMatchFoundCallback(const RoomReply& reply) {
    // A reply without an error but also without a room counts as a failure, since the join below
    // needs the room's id.
    if (!Succeeded(reply, "[Platform] Received find quick match error: ") || !reply.payload) {
        return onCompletedJoinRoom.CallOnce(false);
    }
    Verbose("[Platform] Received find match success. Joining room...\n  Room details:\n");
    LogRoomDetails(&*reply.payload);
    // The wait ends when the match is found, before the join. A search started at 12.0 and matched
    // at 19.6 is recorded as 8.
    GameMetrics::QuickMatchWaitTime(cachedQuickMatchGameMode, RoundToInt(Time::Real() - startingQuickMatchWaitTime));
    Send(Online::JoinRoom{reply.payload->id}, &Platform::OnJoinRoomCallback);
}

// Widens a running search without resetting the room, the cached mode or the start time, so the
// recorded wait still counts from the first search. An error reply fails the original join
// completion first and then `onCompleted`.
void Platform::ExpandQuickMatchSearch(const GameModes& modes, const Completion& onCompleted) {
    const auto pool = PoolFor(modes);
    // A pool also proves that platformManager exists, which the dereference further down relies
    // on.
    if (!pool) return onCompleted(false);
    const auto onReply = [onCompleted](const Reply& reply) {
        platformManager->OnJoinQuickMatchResponse(reply);
        onCompleted(!reply.IsError());
    };
    if (!Online::Send(Online::Enqueue{appIDValue, pool->name, CriteriaFor(modes)}, {&*platformManager, onReply})) {
        onCompleted(false);
    }
}

void Platform::ReEnqueueQuickMatchSearch(const GameModes& modes, Completion onCompleted) {
    // The pool is not used here, because the request names a room instead; the call just checks
    // that there is a manager, a mode and some pool.
    if (!PoolFor(modes) || !CurrentRoom()) return onCompleted(false);
    platformManager->onCompletedReEnqueue = std::move(onCompleted);
    Send(Online::EnqueueRoom{CurrentRoom()->id, CriteriaFor(modes)}, &Platform::OnReEnqueueQuickMatchResponse);
}

void Platform::OnReEnqueueQuickMatchResponse(const Reply& reply) {
    const bool success = Succeeded(reply, "[Platform] ERROR receiving OnReEnqueueQuickMatchResponse: ");
    if (success) Verbose("[Platform] Received OnReEnqueueQuickMatchResponse success.");
    onCompletedReEnqueue.CallOnce(success);
}

void Platform::CancelQuickMatchSearch(Completion onCompleted, bool displayErrors) {
    if (!platformManager) return onCompleted(false);
    platformManager->onCompletedQuickMatchCancel = std::move(onCompleted);
    Send(Online::CancelMatchmaking{}, displayErrors ? &Platform::OnCancelQuickMatchSearchResponse
                                                    : &Platform::OnCancelQuickMatchSearchNoErrorResponse);
}

void Platform::OnCancelQuickMatchSearchResponse(const Reply& reply) {
    const bool success = Succeeded(reply, "[Platform] ERROR cancelling quick match search: ");
    if (success) Verbose("[Platform] Successfully cancelled quick match search");
    onCompletedQuickMatchCancel.CallOnce(success);
}

// Reports true whatever the reply was, so a caller that passed displayErrors = false cannot tell
// from the completion whether the cancel worked.
void Platform::OnCancelQuickMatchSearchNoErrorResponse(const Reply&) {
    Verbose("[Platform] Restarting quick match search...");
    onCompletedQuickMatchCancel.CallOnce(true);
}

}  // namespace qh
