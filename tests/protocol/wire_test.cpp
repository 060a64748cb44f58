/*
 * Checks the byte format by encoding values and reading them back, whole, cut short or false. A
 * failed decode shows as an empty optional, not as an exception. The last test checks how an
 * outbox joins encoded messages into packets.
 */
#include "protocol/wire.h"

#include <gtest/gtest.h>

#include "protocol/outbox.h"

namespace qh::protocol {
namespace {

// Several numbers sit at the ends of their ranges. The string is built with its length because it
// holds a zero byte, at which a plain literal would end.
const Value kEverything = Value::List{
    Value(),
    true,
    uint8_t(255),
    int16_t(-32768),
    std::numeric_limits<int32_t>::min(),
    std::numeric_limits<int64_t>::max(),
    0.1f,
    0.1,
    std::string("a\0b", 3),
    Vec2(1, 2),
    Vec3(1, 2, 3),
    Quat(0.1f, 0.2f, 0.3f, 0.4f),
    Bytes{1, 2},
    Value::List{1, "two"},
    CustomValue{65, {3}},
};

TEST(Wire, EveryKindOfValueComesBackAndNoPartOfOneDoes) {
    const Bytes bytes = Encode(kEverything);
    EXPECT_EQ(Decode<Value>(bytes), kEverything);
    // Every shorter prefix, down to no bytes, must be refused.
    for (size_t size = 0; size < bytes.size(); ++size) EXPECT_FALSE(Decode<Value>(ByteView(bytes).first(size))) << size;
}

TEST(Wire, ATextViewTravelsAsATextAndPointsIntoTheBytesItWasReadFrom) {
    const Bytes bytes = Encode(std::string_view("zqv_deathmatch_kills"));
    EXPECT_EQ(bytes, Encode(std::string("zqv_deathmatch_kills")));
    const std::optional<std::string_view> text = Decode<std::string_view>(bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "zqv_deathmatch_kills");
    // The view starts one byte in, after the length, and is valid only as long as the bytes are.
    EXPECT_EQ(static_cast<const void*>(text->data()), static_cast<const void*>(bytes.data() + 1));
    EXPECT_FALSE(Decode<std::string_view>(ByteView(bytes).first(bytes.size() - 1)));
}

TEST(Wire, LiesAreRefused) {
    Value deep;
    for (int i = 0; i < 100; ++i) deep = Value::List(1, deep);
    EXPECT_FALSE(Decode<Value>(Encode(deep)));
    EXPECT_FALSE(Decode<Value>(Encode(99)));
    EXPECT_FALSE(Decode<Value>(Encode(Value(CustomValue{65, Bytes(40'000)}))));
    // The count promises 2^60 elements and the length below 2^64 - 1 characters, yet almost
    // nothing follows either.
    EXPECT_FALSE(Decode<std::vector<int>>(Encode(uint64_t(1) << 60, 1)));
    EXPECT_FALSE(Decode<std::string>(Encode(~uint64_t(0), 1)));
    EXPECT_FALSE(Decode<int16_t>(Encode(40'000)));
    EXPECT_FALSE(Decode<bool>(Encode(2u)));
    EXPECT_FALSE(Decode<uint64_t>(Bytes(20, 0x80)));
}

TEST(Wire, AnOutboxFillsPacketsWithWholeMessages) {
    Outbox outbox;
    for (const size_t size : {500, 500, 500, 5000, 10}) outbox.Add(Bytes(size), Delivery::Reliable);
    outbox.Add(Bytes(7), Delivery::Unreliable);
    std::vector<size_t> sizes;
    // 500 + 500 fill the first packet; the third 500 no longer fits. 5000 is over the usual size
    // and goes alone and whole, and the unreliable 7 never shares a packet with reliable messages.
    // The second round must add nothing.
    for (int round = 0; round < 2; ++round)
        outbox.Drain([&](ByteView packet, Delivery) { sizes.push_back(packet.size()); });
    EXPECT_EQ(sizes, (std::vector<size_t>{1000, 500, 5000, 10, 7}));
}

}  // namespace
}  // namespace qh::protocol
