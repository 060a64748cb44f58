#pragma once

#include <filesystem>
#include <set>

#include "protocol/online_types.h"

namespace qh::server {

namespace online = protocol::online;

/// What the operator's data file defines.
struct Catalog {
    struct Query {
        std::vector<std::string> equal;    ///< keys whose values must be the same
        std::vector<std::string> overlap;  ///< keys whose values must share a bit
    };

    /// Throws std::runtime_error, naming the file, if it is missing or wrong.
    static Catalog Load(const std::filesystem::path& file);

    std::map<std::string, uint32_t> pools;  ///< the most users in a room of each
    std::map<std::string, Query> queries;
    std::set<std::string, std::less<>> leaderboards;
    std::map<std::string, online::AchievementDefinition> achievements;
    std::vector<std::pair<std::string, std::string>> destinations;  ///< the end of a name, and its presence text
    std::string pictureAddress;                                     ///< "{id}" stands for the user's id
};

}  // namespace qh::server
