#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qh::soak {

/// The line of a client who came only after the round's last wave, or after its end.
inline constexpr std::string_view kWaveUnseen = "wave unseen";

/// One client's scores at a round's end: a line for each avatar of the round ("name kills/deaths/score"), one for each
/// player in the room whom the round does not count ("name is not in the round"), the sides, and in the wave modes the
/// wave. With them, the players in the room as the client had them when it took the scores.
struct EndScore {
    std::vector<std::string> lines;
    std::vector<std::string> members;

    bool operator==(const EndScore&) const = default;
};

/// The clients grouped by the scores that they saw: one group when they agree.
using ScoreGroups = std::map<std::vector<std::string>, std::vector<int>>;

/// Whether the line is about the player of that name.
inline bool IsAbout(std::string_view line, std::string_view name) {
    return line.size() > name.size() && line.starts_with(name) && line[name.size()] == ' ';
}

/// Groups the clients' scores. A player who came into the room, or left it, between one client's look and another's
/// has a line in one and none in the other, or is counted in one and not yet in the other: that tells of when each
/// client looked, not of the scores, so the lines of a player whom some client did not have in its room are left out.
/// A client who saw none of the round's waves agrees with those who saw them when the rest of its scores are theirs.
inline ScoreGroups GroupScores(const std::map<int, EndScore>& scores) {
    const auto inRoomOf = [](std::string_view line) {
        return [line](const auto& entry) {
            return std::ranges::any_of(entry.second.members,
                                       [&](const std::string& name) { return IsAbout(line, name); });
        };
    };
    const auto comeOrGone = [&](const std::string& line) {
        return std::ranges::any_of(scores, inRoomOf(line)) && !std::ranges::all_of(scores, inRoomOf(line));
    };
    ScoreGroups seen;
    for (const auto& [client, score] : scores) {
        std::vector<std::string> lines = score.lines;
        std::erase_if(lines, comeOrGone);
        seen[lines].push_back(client);
    }

    const auto waveless = [](std::vector<std::string> lines) {
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("wave "); });
        return lines;
    };
    for (auto unseen = seen.begin(); unseen != seen.end();) {
        const bool sawNone = std::ranges::find(unseen->first, kWaveUnseen) != unseen->first.end();
        const auto match = std::ranges::find_if(seen, [&](const auto& entry) {
            return &entry != &*unseen && std::ranges::find(entry.first, kWaveUnseen) == entry.first.end() &&
                   waveless(entry.first) == waveless(unseen->first);
        });
        if (!sawNone || match == seen.end()) {
            ++unseen;
            continue;
        }
        match->second.insert(match->second.end(), unseen->second.begin(), unseen->second.end());
        std::ranges::sort(match->second);
        unseen = seen.erase(unseen);
    }
    return seen;
}

}  // namespace qh::soak
