/*
 * Turns values into a compact byte stream and back. The templates in the header break records and
 * containers down to the calls here, where text and byte strings travel as a varint length
 * followed by their bytes. Decoding consumes one shrinking view of the input, and a failure is
 * sticky, so callers can read a whole message and check once at the end.
 */
#include "protocol/wire.h"

namespace qh::protocol {
namespace {

constexpr int kDeepestList = 16;

}  // namespace

void Encoder::Put(std::string_view text) {
    Put(text.size());
    buffer.insert(buffer.end(), text.begin(), text.end());
}

void Encoder::Put(ByteView bytes) {
    Put(bytes.size());
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

void Encoder::Put(const CustomValue& custom) {
    PutAll(custom.code, custom.bytes);
}

void Encoder::PutVarint(uint64_t number) {
    // Seven bits go out at a time, lowest first, with the high bit marking that more follow: 300
    // becomes 0xAC 0x02.
    for (; number >= 0x80; number >>= 7) buffer.push_back(uint8_t(number | 0x80));
    buffer.push_back(uint8_t(number));
}

void Encoder::PutValue(const Value& value) {
    Put(value.variant);
}

void Decoder::Get(std::string& text) {
    const ByteView bytes = Take(GetVarint());
    text.assign(bytes.begin(), bytes.end());
}

void Decoder::Get(std::string_view& text) {
    const ByteView bytes = Take(GetVarint());
    text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void Decoder::Get(Bytes& bytes) {
    const ByteView taken = Take(GetVarint());
    bytes.assign(taken.begin(), taken.end());
}

void Decoder::Get(CustomValue& custom) {
    GetAll(custom.code, custom.bytes);
    if (custom.bytes.size() > size_t(std::numeric_limits<int16_t>::max())) Fail();
}

void Decoder::Get(Value& value) {
    // The outermost value counts as level 1. Past the limit, Fail empties the input, so a list
    // read below gets a count of 0 and the recursion ends.
    if (++depth > kDeepestList) Fail();
    Get(value.variant);
    --depth;
}

uint64_t Decoder::GetVarint() {
    uint64_t number = 0;
    for (int shift = 0; shift < 64 && !rest.empty(); shift += 7) {
        const uint8_t byte = rest.front();
        rest = rest.subspan(1);
        number |= uint64_t(byte & 0x7F) << shift;
        if (byte < 0x80) return number;
    }
    // Reached when the input ends mid-number or a tenth byte still has its high bit set.
    Fail();
    return 0;
}

// Every item takes a byte at least, so a larger count is a lie.
size_t Decoder::GetCount() {
    const uint64_t count = GetVarint();
    if (count > rest.size()) Fail();
    // After a failure the count is 0, so container loops do not run.
    return ok ? count : 0;
}

ByteView Decoder::Take(uint64_t size) {
    if (size > rest.size()) Fail();
    if (!ok) return {};
    const ByteView taken = rest.first(size);
    rest = rest.subspan(size);
    return taken;
}

void Decoder::Fail() {
    ok = false;
    // With nothing left, later reads of a number fail too, but AtEnd turns true, so it proves
    // success only together with Ok.
    rest = {};
}

}  // namespace qh::protocol
