/*
 * Tests three small rules of a level: a settings file overrides blackboard values before the
 * level's flow reads them, a table turns experience points into levels and unlocks, and frame
 * times are summed up second by second. The first two set up a stage and feed it JSON, while the
 * last works on a bare object.
 */
#include "engine/base/system/files.h"
#include "engine/graph/blackboard.h"
#include "game/app/performance_monitor.h"
#include "game/app/profile/player_unlocks.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(LevelSettings, OverrideTheBlackboardBeforeAFlowStarts) {
    Stage stage;
    // The file has to be there before the level is added. Its skip_intro turns the blackboard's
    // true into false, while openHouse keeps the level's own true in spite of the open_house line.
    Files::Write(Files::DataDir() / "GameConfig.txt", "skip_intro 0\nfast_path true\nopen_house false");
    const Blackboard& board = stage.Add<Blackboard>(R"({
        "ActionFlow": {"autoStart": true, "nodes": [{"IfBool": {"variable": "$fastPath"}, "links": [
            {"otherVariable": false, "to": [{"StartActions": {}}]}]}]},
        "Blackboard": {"variables": {"bool": {"skipIntro": true, "fastPath": false, "openHouse": true},
                                     "int": {"numPlayers": 8}}},
        "LevelSettingsManager": {}})");
    stage.Step();
    // StartActions hangs on the false link, so it stays out of the log if fastPath was already
    // true when IfBool read it.
    EXPECT_FALSE(stage.log.Contains("Can't start"));
    EXPECT_FALSE(board.GetValue<bool>("skipIntro"));
    EXPECT_TRUE(board.GetValue<bool>("openHouse"));
    EXPECT_EQ(board.GetValue<int>("numPlayers"), 8);
}

TEST(PlayerUnlocks, FollowTheTable) {
    Stage stage;
    constexpr auto kOutlaw = PlayerProfile::Character::Outlaw;
    // Without a table in the level, even 500 XP gives level 1.
    EXPECT_EQ(PlayerUnlocks::QueryLevelForXP(kOutlaw, 500).level, 1);
    stage.Add(R"({"PlayerUnlocks": {"levels": [
        {"level": 1, "XPRequired": 50, "unlocks": ["Outlaw_01", "Widow_01"], "nextUnlocks": ["Outlaw_02"]},
        {"level": 2, "XPRequired": 100, "unlocks": ["Outlaw_02"], "nextUnlocks": ["Outlaw_03"]},
        {"level": 5, "XPRequired": 300}]}})");
    // A level starts exactly at its XPRequired and runs to that of the next row: 100 XP is level
    // 2, from 100 to 300. Below the first row the level is 0, and past the last one maxXP is 0.
    for (const auto [xp, level, minXP, maxXP] : {std::array{10, 0, 0, 50}, {100, 2, 100, 300}, {5000, 5, 300, 0}}) {
        const auto progress = PlayerUnlocks::QueryLevelForXP(kOutlaw, xp);
        EXPECT_EQ((std::array{progress.level, progress.minXP, progress.maxXP}), (std::array{level, minXP, maxXP}));
    }
    FastList<CharacterVariation> avail, locked;
    // 299 XP is still level 2. The Outlaw has the unlocks of levels 1 and 2, without Widow_01, and
    // the nextUnlocks of level 2 alone count as locked.
    PlayerUnlocks::QueryForXP(kOutlaw, 299, avail, locked);
    EXPECT_EQ(avail.size, 2);
    EXPECT_TRUE(locked.size == 1 && locked[0] == CharacterVariation::Outlaw_03);
}

TEST(PerformanceMonitor, CountsFramesBySecond) {
    PerformanceMonitor monitor(4.0f);
    for (int i = 0; i < 5; ++i) monitor.AddEntry(0.1f);
    monitor.AddEntry(2.5f);
    // A second without a frame is listed as 0 and counts in the figures: of 4, 1 and 0 the median
    // is 1 and the minimum 0.
    EXPECT_THAT(monitor.CalculatePerformanceSummary().ToJSON(),
                testing::AllOf(testing::HasSubstr(R"("framerate_median":1,"framerate_min":0,"framerate_max":4)"),
                               testing::HasSubstr("[4,1,0]")));
}

}  // namespace
}  // namespace qh
