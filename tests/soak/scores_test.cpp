#include "soak/scores.h"

#include <gtest/gtest.h>

namespace qh::soak {
namespace {

const std::vector<std::string> kFour = {"Ada", "Boone", "Kate", "Silas"};

struct Case {
    const char* what;
    std::map<int, EndScore> scores;
    size_t groups;
};

TEST(SoakScores, AgreeWhenOnlyTheTimesOfTheirLooksDiffer) {
    const std::vector<Case> cases = {
        {"the same scores",
         {{0, {{"Ada 1/0/0", "Boone 0/1/0", "Gus 3/0/0", "sides 0-5"}, {"Ada", "Boone"}}},
          {1, {{"Ada 1/0/0", "Boone 0/1/0", "Gus 3/0/0", "sides 0-5"}, {"Ada", "Boone"}}}},
         1},
        // Boone came in after the others had looked; it sees itself not counted, and they did not have it yet.
        {"one who came in after the others looked",
         {{0, {{"Ada 1/0/0", "Gus 3/0/0", "sides 0-5"}, {"Ada", "Kate"}}},
          {1, {{"Ada 1/0/0", "Boone is not in the round", "Gus 3/0/0", "sides 0-5"}, {"Ada", "Boone", "Kate"}}},
          {2, {{"Ada 1/0/0", "Gus 3/0/0", "sides 0-5"}, {"Ada", "Kate"}}}},
         1},
        // Kate looked while on the way out; the others looked after it had gone.
        {"one who left after it looked",
         {{0, {{"Ada 1/0/0", "Gus 3/0/0", "Kate is not in the round", "sides 0-5"}, {"Ada", "Kate"}}},
          {1, {{"Ada 1/0/0", "Gus 3/0/0", "sides 0-5"}, {"Ada"}}}},
         1},
        {"one whom a client still counted as it left",
         {{0, {{"Ada 1/0/0", "Kate 0/1/0", "sides 0-5"}, kFour}}, {1, {{"Ada 1/0/0", "sides 0-5"}, {"Ada", "Boone"}}}},
         1},
        // Adam has gone, and Ada, whose name begins his, is still in every room.
        {"one who left, whose name another's begins",
         {{0, {{"Ada 1/0/0", "Adam 0/1/0"}, {"Ada", "Adam"}}}, {1, {{"Ada 1/0/0"}, {"Ada"}}}},
         1},
        {"a wave that one who came late did not see",
         {{0, {{"Ada 1/0/0", "sides 0-0", "wave 4"}, {"Ada", "Boone"}}},
          {1, {{"Ada 1/0/0", "sides 0-0", std::string(kWaveUnseen)}, {"Ada", "Boone"}}}},
         1},
    };
    for (const Case& round : cases) EXPECT_EQ(GroupScores(round.scores).size(), round.groups) << round.what;
}

TEST(SoakScores, DisagreeOnTheScoresOfThoseInEveryRoom) {
    const std::vector<Case> cases = {
        // A death that only the dead player's own client counted.
        {"a death that one client alone counts",
         {{0, {{"Ada 0/1/0", "Boone 0/0/0", "sides 0-0"}, {"Ada", "Boone"}}},
          {1, {{"Ada 0/0/0", "Boone 0/0/0", "sides 0-0"}, {"Ada", "Boone"}}}},
         2},
        // Both have Boone in the room, and one never made its avatar.
        {"a player in every room whom one client does not count",
         {{0, {{"Ada 1/0/0", "Boone 0/1/0", "sides 0-0"}, {"Ada", "Boone"}}},
          {1, {{"Ada 1/0/0", "Boone is not in the round", "sides 0-0"}, {"Ada", "Boone"}}}},
         2},
        {"the score of a bot",
         {{0, {{"Ada 1/0/0", "Gus 3/0/0", "sides 0-5"}, {"Ada", "Kate"}}},
          {1, {{"Ada 1/0/0", "Gus 2/0/0", "sides 0-5"}, {"Ada"}}}},
         2},
        {"the sides", {{0, {{"sides 0-5"}, {"Ada"}}}, {1, {{"sides 0-4"}, {"Ada"}}}}, 2},
        {"a wave that both saw", {{0, {{"wave 4"}, {"Ada"}}}, {1, {{"wave 3"}, {"Ada"}}}}, 2},
    };
    for (const Case& round : cases) EXPECT_EQ(GroupScores(round.scores).size(), round.groups) << round.what;
}

}  // namespace
}  // namespace qh::soak
