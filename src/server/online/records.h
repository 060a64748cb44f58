#pragma once

#include "server/online/directory.h"

namespace qh::server {

/// Leaderboards and achievements. A write is in the database before it is answered.
class Records {
public:
    Records(const Catalog& catalog, Database& database, const Directory& directory);

    online::Done Handle(UserId user, const online::WriteScore& request);
    std::vector<online::LeaderboardEntry> Handle(UserId user, const online::GetScores& request);
    std::vector<online::LeaderboardEntry> Handle(UserId user, const online::GetScoresAfterRank& request);
    online::Done Handle(UserId user, const online::UnlockAchievement& request);
    online::Done Handle(UserId user, const online::AddAchievementCount& request);
    online::Done Handle(UserId user, const online::AddAchievementFields& request);
    std::vector<online::AchievementDefinition> Handle(UserId user, const online::GetAchievementDefinitions& request);
    std::vector<online::AchievementProgress> Handle(UserId user, const online::GetAchievementProgress& request);

private:
    /// Those of the board whom `circle`'s friends filter leaves (everyone for 0), best first, from the one after the
    /// `skipped` first.
    std::vector<online::LeaderboardEntry> Page(const std::string& leaderboard, UserId circle, int32_t skipped,
                                               int32_t count);
    const online::AchievementDefinition& Definition(const std::string& name) const;
    /// A count, or a set of bits.
    int64_t Progress(UserId user, const std::string& name);
    online::Done SetProgress(UserId user, const std::string& name, int64_t value);

    const Catalog& catalog;
    Database& database;
    const Directory& directory;
};

}  // namespace qh::server
