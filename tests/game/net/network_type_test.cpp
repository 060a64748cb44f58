/*
 * Sends small records through ToValue and FromValue and checks the bytes, the type and the log.
 * Registration ties each type to a code, which travels with the bytes and decides what is built on
 * arrival. TimedTally extends Tally, so the tests can pass it through a pointer to its base.
 */
#include "game/net/network_type.h"

#include "support/stage.h"

namespace qh {
namespace {

struct Tally : INetworkType {
    // Declared apart from what is really written, so that a test can make the two disagree.
    int16_t GetNetworkBytes() override { return declared; }
    void NetworkSerialize(NetworkWriter& out) override { out.Write(kills); }
    void NetworkDeserialize(NetworkReader& in) override { kills = in.Read<int16_t>(); }

    int16_t declared = 2;
    int16_t kills = 0;
};

struct TimedTally : Tally {
    // Two bytes for the base's kills and four for the float, written and read in that same order.
    int16_t GetNetworkBytes() override { return 6; }
    void NetworkSerialize(NetworkWriter& out) override {
        Tally::NetworkSerialize(out);
        out.Write(secs);
    }
    void NetworkDeserialize(NetworkReader& in) override {
        Tally::NetworkDeserialize(in);
        secs = in.Read<float>();
    }

    float secs = 0.0f;
};

class NetworkType : public testing::Test {
protected:
    NetworkType() {
        NetworkTypes::RegisterNetworkType<Tally>(1, "Tally");
        NetworkTypes::RegisterNetworkType<TimedTally>(2, "TimedTally");
    }
    // A value that is dropped comes back as null.
    static std::shared_ptr<Tally> Receive(const Value& value) {
        return FromValue<std::shared_ptr<Tally>>(value).value_or(nullptr);
    }

    Log::Capture log;
};

TEST_F(NetworkType, ARecordTravelsBigEndianAndKeepsItsType) {
    const auto sent = std::make_shared<TimedTally>();
    sent->kills = 258;
    sent->secs = 1.0f;
    const Value value = ToValue<std::shared_ptr<Tally>>(sent);
    // 258 is 0x0102, hence 1, 2; 1.0f is 0x3f800000. The code is 2 although the pointer is to
    // Tally, because the object's real type counts.
    EXPECT_TRUE(value == Value(CustomValue{2, {1, 2, 0x3f, 0x80, 0, 0}}));

    const auto received = std::dynamic_pointer_cast<TimedTally>(Receive(value));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->kills, 258);
    EXPECT_EQ(received->secs, 1.0f);
    EXPECT_THAT(log.Lines(), testing::IsEmpty());
}

TEST_F(NetworkType, ALongValueIsDeliveredAndAShortOneDropped) {
    const auto sent = std::make_shared<Tally>();
    sent->declared = 4;
    sent->kills = 7;
    const Value padded = ToValue(sent);
    // Four bytes were declared and two written, so zeros fill the rest. Each side logs the
    // mismatch, yet the record arrives.
    EXPECT_TRUE(padded == Value(CustomValue{1, {0, 7, 0, 0}}));
    EXPECT_TRUE(Receive(padded));
    EXPECT_TRUE(log.Contains("Serialized 2 of 4 bytes.") && log.Contains("Deserialized 2 of 4 bytes."));

    // TimedTally needs six bytes and gets five.
    EXPECT_FALSE(Receive(CustomValue{2, {0, 7, 0, 0, 0}}));
    // No type is registered under 3.
    EXPECT_FALSE(Receive(CustomValue{3, {0, 7}}));
    // The value holds a plain Tally, which is not the derived type asked for.
    EXPECT_FALSE(FromValue<std::shared_ptr<TimedTally>>(padded));
}

}  // namespace
}  // namespace qh
