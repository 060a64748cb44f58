/*
 * Keeps users' best scores and their progress towards achievements in the database, while the
 * catalog says which boards and achievements exist. The score queries all end in Page, which
 * checks the board and limits the length. The achievement writes read the stored value, merge the
 * new one into it and store the result through SetProgress. A bit field is stored as a number and
 * is text only in requests and answers.
 */
#include "server/online/records.h"

#include <fmt/format.h>

#include <charconv>

#include "server/online/refusal.h"

namespace qh::server {

using namespace online;

namespace {

// A negative count becomes 0, which matters because SQLite takes a negative LIMIT as no limit at
// all.
int32_t PageSize(int32_t asked) {
    return std::clamp(asked, 0, int32_t(quota::kListedItems));
}

}  // namespace

Records::Records(const Catalog& catalog, Database& database, const Directory& directory)
    : catalog(catalog), database(database), directory(directory) {
    // The primary key allows one row per board and user, and WriteScore's ON CONFLICT depends on
    // it.
    database.Run(
        "CREATE TABLE IF NOT EXISTS scores (board TEXT, user INTEGER, score INTEGER, PRIMARY KEY (board, user))");
    // The same order as in Page's ORDER BY, equal scores going by the lower user id, so a page can
    // be read off the index without sorting the board.
    database.Run("CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (board, score DESC, user)");
    database.Run(
        "CREATE TABLE IF NOT EXISTS progress (user INTEGER, name TEXT, value INTEGER, PRIMARY KEY (user, name))");
}

Done Records::Handle(UserId user, const WriteScore& request) {
    Require(catalog.leaderboards.contains(request.leaderboard), "there is no such leaderboard");
    // Keeps the better score: with 700 stored, writing 500 leaves 700 and writing 900 gives 900.
    database.Run("INSERT INTO scores VALUES (?1, ?2, ?3) ON CONFLICT DO UPDATE SET score = max(score, ?3)",
                 {request.leaderboard, int64_t(user), request.score});
    return {};
}

// Those whom a filter to friends leaves on a board: the viewer ?2 and each friend of the viewer. A viewer of 0 (no
// filter) leaves everyone. A rank is the place on the whole board, so that the viewer's friends keep theirs.
#define QH_IN_CIRCLE(user)                                                                                       \
    "(?2 = 0 OR " user " = ?2 OR " user                                                                          \
    " IN (SELECT asked.other FROM friends AS asked JOIN friends AS answered ON answered.user = asked.other AND " \
    "answered.other = asked.user WHERE asked.user = ?2))"

std::vector<LeaderboardEntry> Records::Handle(UserId user, const GetScores& request) {
    const std::string& board = request.leaderboard;
    const UserId circle = request.filter == LeaderboardFilter::Friends ? user : 0;
    if (request.start == LeaderboardStart::Top) return Page(board, circle, 0, request.count);
    // Counts those in the circle who come before the viewer, with ties broken as in Page. No row
    // comes back if the viewer has no score on the board. An unknown board also ends up there, and
    // Page then refuses it.
    const auto ahead = database.Run(
        "SELECT (SELECT count(*) FROM scores WHERE board = ?1 AND (score > own.score OR (score = own.score AND user < "
        "own.user)) AND " QH_IN_CIRCLE("user") ") FROM scores AS own WHERE board = ?1 AND user = ?3",
        {board, int64_t(circle), int64_t(user)});
    if (ahead.empty()) {
        // A page centered on a viewer without a score is empty, while the remaining kind of start
        // falls back to the top.
        return Page(board, circle, 0, request.start == LeaderboardStart::CenteredOnViewer ? 0 : request.count);
    }
    // With 37 ahead and a count of 10, this skips 32 and shows places 33 to 42, the viewer being
    // 38th. With 2 ahead it gives -3, which Page raises to 0. The limited count is halved, so that
    // an excessive one still leaves the viewer on the page.
    return Page(board, circle, int32_t(ahead[0][0]) - PageSize(request.count) / 2, request.count);
}

std::vector<LeaderboardEntry> Records::Handle(UserId, const GetScoresAfterRank& request) {
    // The rank is the number of places to skip: 20 starts the page at place 21.
    return Page(request.leaderboard, 0, request.rank, request.count);
}

std::vector<LeaderboardEntry> Records::Page(const std::string& leaderboard, UserId circle, int32_t skipped,
                                            int32_t count) {
    Require(catalog.leaderboards.contains(leaderboard), "there is no such leaderboard");
    std::vector<LeaderboardEntry> entries;
    if (circle == 0) {  // the index gives the places
        int32_t rank = std::max(skipped, 0);
        // The query runs once, before the loop, so raising `rank` afterwards does not move its
        // offset. The first row after 20 skipped ones gets 21.
        for (const auto& row :
             database.Run("SELECT user, score FROM scores WHERE board = ? ORDER BY score DESC, user LIMIT ? OFFSET ?",
                          {leaderboard, PageSize(count), rank})) {
            entries.push_back({++rank, directory.Describe(row[0]), row[1]});
        }
        return entries;
    }
    // Places are numbered on the whole board before the filter applies: a viewer in place 8 with
    // friends in 3 and 15 sees 3, 8 and 15. The offset, however, counts rows left by the filter,
    // just as GetScores counts those ahead. Friendship takes a row in each direction, so a
    // one-sided request does not count.
    for (const auto& row : database.Run(
             "SELECT user, score, place FROM (SELECT user, score, row_number() OVER (ORDER BY score DESC, user) AS "
             "place FROM scores WHERE board = ?1) WHERE " QH_IN_CIRCLE("user") " ORDER BY place LIMIT ?3 OFFSET ?4",
             {leaderboard, int64_t(circle), PageSize(count), std::max(skipped, 0)})) {
        entries.push_back({int32_t(row[2]), directory.Describe(row[0]), row[1]});
    }
    return entries;
}

#undef QH_IN_CIRCLE

const AchievementDefinition& Records::Definition(const std::string& name) const {
    Require(catalog.achievements.contains(name), "there is no such achievement");
    return catalog.achievements.at(name);
}

int64_t Records::Progress(UserId user, const std::string& name) {
    const auto rows = database.Run("SELECT value FROM progress WHERE user = ? AND name = ?", {int64_t(user), name});
    // A user who has made no progress has no row.
    return rows.empty() ? 0 : rows[0][0];
}

Done Records::SetProgress(UserId user, const std::string& name, int64_t value) {
    // Replaces the whole value, so callers must pass the old progress already merged with the new.
    database.Run("REPLACE INTO progress VALUES (?, ?, ?)", {int64_t(user), name, value});
    return {};
}

Done Records::Handle(UserId user, const UnlockAchievement& request) {
    const AchievementDefinition& definition = Definition(request.name);
    const bool isBitfield = definition.type == AchievementType::Bitfield;
    // A length of 5 gives 32 - 1 = 31, all five bits set. The shift is done in 64 bits, so that a
    // length of 32 fits too.
    const int64_t complete = isBitfield ? (int64_t(1) << definition.bitfieldLength) - 1 : definition.target;
    // A count already past its target is kept: 12 with a target of 10 stays 12.
    return SetProgress(user, request.name, std::max(Progress(user, request.name), complete));
}

Done Records::Handle(UserId user, const AddAchievementCount& request) {
    Require(Definition(request.name).type == AchievementType::Count, "that achievement is no count");
    Require(request.count >= 0 && request.count <= INT32_MAX, "the count is out of range");
    // The sum is made in 64 bits and then capped, so 2147483640 + 10 gives 2147483647 instead of
    // overflowing.
    return SetProgress(user, request.name, std::min<int64_t>(Progress(user, request.name) + request.count, INT32_MAX));
}

Done Records::Handle(UserId user, const AddAchievementFields& request) {
    const AchievementDefinition& definition = Definition(request.name);
    Require(definition.type == AchievementType::Bitfield, "that achievement is no bit field");
    const std::string& digits = request.fields;
    uint32_t bits = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 2);
    // Parsing stops at the first character that is not 0 or 1, so the end must be checked as well:
    // "12" would otherwise pass as 1. An empty text is an error, and leading zeros count towards
    // the length.
    Require(error == std::errc() && end == digits.data() + digits.size() && digits.size() <= definition.bitfieldLength,
            "the fields do not fit that achievement");
    // Bits are only ever added: 2 stored and "101", which is 5, give 7.
    return SetProgress(user, request.name, Progress(user, request.name) | bits);
}

std::vector<AchievementDefinition> Records::Handle(UserId, const GetAchievementDefinitions& request) {
    Require(request.names.size() <= quota::kListedItems, "too many names");
    std::vector<AchievementDefinition> definitions;
    for (const std::string& name : request.names) {
        // Unknown names are left out rather than refused, so the answer can be shorter than the
        // request.
        if (catalog.achievements.contains(name)) definitions.push_back(Definition(name));
    }
    return definitions;
}

std::vector<AchievementProgress> Records::Handle(UserId user, const GetAchievementProgress& request) {
    std::vector<AchievementProgress> list;
    for (const AchievementDefinition& definition : Handle(user, GetAchievementDefinitions{request.names})) {
        AchievementProgress progress{.name = definition.name, .count = Progress(user, definition.name)};
        if (definition.type == AchievementType::Bitfield) {
            // Zeros pad the text to the full length, the form AddAchievementFields reads: 5 with a
            // length of 4 is "0101". This must come before `count` is overwritten.
            progress.bitfield = fmt::format("{:0{}b}", progress.count, definition.bitfieldLength);
            // From here on a bit field counts its set bits, so 5 becomes 2 and is compared with
            // the target as 2.
            progress.count = std::popcount(uint64_t(progress.count));
        }
        progress.unlocked = progress.count >= definition.target;
        list.push_back(std::move(progress));
    }
    return list;
}

}  // namespace qh::server
