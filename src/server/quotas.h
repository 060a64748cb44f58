#pragma once

#include <cstddef>

#include "protocol/clock.h"

/// What one client or room may ask of the server: all well above what a full match needs.
namespace qh::server::quota {

/// From a client's connect to its answer to the challenge: on a bad line each way of it can take several resends, and
/// a connection gives up resending only after 20 s anyway.
constexpr protocol::Millis kHandshakeTimeout = 20'000;

/// A client that keeps sending more is disconnected. Each message counts as its size plus kMessageCost.
constexpr size_t kBytesPerSecond = 1024 * 1024;
constexpr size_t kBurstBytes = 4 * 1024 * 1024;
constexpr size_t kMessageCost = 128;
/// What a join, a search or a level load counts as, since each makes the server do much more than it says.
constexpr size_t kLookUpCost = 64 * 1024;
/// A client that has this much still to receive is disconnected.
constexpr size_t kBacklogBytes = 16 * 1024 * 1024;
constexpr int kLoggedRefusals = 50;

constexpr size_t kNameLength = 256;
constexpr size_t kFriendsPerSearch = 1024;
constexpr int kPlayersPerRoom = 64;
constexpr size_t kPlayerPropertyBytes = 4 * 1024;
constexpr size_t kRoomOptionBytes = 16 * 1024;

constexpr size_t kViewsPerObject = 64;
/// Of creations, owners and buffered calls in one level.
constexpr size_t kStoredBytesPerPlayer = 1024 * 1024;
constexpr size_t kStoredBytesPerLevel = 4 * 1024 * 1024;
/// How long a former master or owner keeps its rights if it never acknowledges the change.
constexpr protocol::Millis kGraceTimeout = 10'000;
constexpr size_t kUnacknowledgedChanges = 256;

/// What a request of the online service counts as, besides the size of its answer.
constexpr size_t kOnlineRequestCost = 4 * 1024;
/// Of friends, scores or achievements in one answer.
constexpr size_t kListedItems = 200;
/// Friends and requests to be one, of one user.
constexpr size_t kFriendsPerUser = 1000;
constexpr size_t kLinkLength = 512;
constexpr size_t kDataStoreBytes = 4 * 1024;
constexpr size_t kCriteriaBytes = 512;
constexpr size_t kInvitesPerUser = 32;
constexpr size_t kUsersPerParty = 10;

}  // namespace qh::server::quota
