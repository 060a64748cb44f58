/*
 * Checks how a statistics record writes itself to a network stream and reads itself back. Setters
 * mark bits in a mask, writing sends the mask followed by the marked fields, and reading takes the
 * same layout apart. Written and Message express both directions as plain integers, and the
 * fixture counts the announcements that arrive through the static event.
 */
#include "game/match/game_mode_stats.h"

#include "engine/net/net_stream.h"
#include "support/stage.h"

namespace qh {
namespace {

using Flags = GameModeStats::Flags;

/// What the owner would send for the record, as plain integers.
std::vector<int> Written(GameModeStats& stats) {
    NetStream stream;
    stats.OnSerializeData(nullptr, stream, false);
    std::vector<int> values;
    for (const Value& value : stream.Values()) values.push_back(*value.If<int32_t>());
    return values;
}

Value::List Message(std::initializer_list<int> values) {
    Value::List list;
    for (int value : values) list.push_back(Value(int32_t(value)));
    return list;
}

class Statistics : public testing::Test {
protected:
    Statistics() {
        GameModeStats::OnUpdated.Subscribe(&stage, [this](Ref<AvatarBase>) { ++updates; });
    }

    Stage stage;
    GameModeStats stats;
    int updates = 0;
};

TEST_F(Statistics, OnlyWhatChangedTravelsInTheFieldsOrder) {
    EXPECT_THAT(Written(stats), testing::IsEmpty());

    stats.SetScore(250);
    stats.SetKills(3);
    stats.SetLateJoinWeight(4);
    // The mask 9 is kills and score together, and kills come out first although the score was set
    // first. The late-join weight sets no bit, so it stays out of the message but still counts in
    // the weighted duels.
    EXPECT_THAT(Written(stats), testing::ElementsAre(0, 9, 3, 250));
    EXPECT_EQ(stats.DuelsPlayedWeighted(), 4);

    stats.ResetData(false);
    EXPECT_EQ(stats.DirtyBits(), 9);
    stats.SetKills(3);
    stats.ResetData(true);
    stats.SetTimesDied(1);
    stats.SetKills(2);
    EXPECT_THAT(Written(stats), testing::ElementsAre(0, Flags::All, 2, 1, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(stage.log.Contains("[GameModeStats] CLEARING data kills = 3 timesDied = 0"));
}

TEST_F(Statistics, AFullUpdateIsAnnouncedAndReadingMarksNothing) {
    NetStream full(Message({57, Flags::All, 2, 1, 0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(stats.OnSerializeData(nullptr, full, false), Flags::All);
    EXPECT_EQ(stats.Kills(), 2);
    EXPECT_EQ(stats.DuelsPlayed(), 7);
    EXPECT_EQ(stats.DirtyBits(), 0);
    EXPECT_EQ(updates, 1);

    // 255 marks the eight fields but is not the mask Flags::All, so the values are taken and no
    // update is announced.
    NetStream allEight(Message({57, 255, 5, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stats.OnSerializeData(nullptr, allEight, false), 255);
    EXPECT_EQ(stats.Kills(), 5);
    EXPECT_EQ(updates, 1);
}

TEST_F(Statistics, AMalformedMessageKeepsWhatWasReadAndLeavesTheRecordWritable) {
    // The mask promises kills and score but one value follows: kills becomes 4, the score finds
    // nothing, and the call returns 0 instead of the mask.
    NetStream cut(Message({57, Flags::Kills | Flags::Score, 4}));
    EXPECT_EQ(stats.OnSerializeData(nullptr, cut, false), 0);
    EXPECT_TRUE(stage.log.Contains("[GameModeStats] Serialization error!  stream.IsWriting = False"));
    EXPECT_EQ(stats.Kills(), 4);
    EXPECT_FALSE(stats.IsReceiving());

    stats.SetSouls(3);
    EXPECT_THAT(Written(stats), testing::ElementsAre(0, Flags::Souls, 3));
}

TEST_F(Statistics, AddingMarksAFullUpdate) {
    GameModeStats addend;
    addend.SetKills(2);
    addend.SetLateJoinWeight(1);
    stats.SetKills(1);
    // Clears the bit that SetKills left, so the full mask below can come from the addition alone.
    stats.ResetDirtyBits();
    stats += addend;
    EXPECT_EQ(stats.Kills(), 3);
    EXPECT_EQ(stats.LateJoinWeight(), 1);
    EXPECT_EQ(stats.DirtyBits(), Flags::All);
}

}  // namespace
}  // namespace qh
