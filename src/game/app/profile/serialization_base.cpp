/*
 * Turns values into little-endian bytes and back, and wraps records in chunks that carry their own
 * size and version. Serialize and Deserialize handle the header and leave the body to the derived
 * class through InternalSerialize and InternalDeserialize. The size lets a reader isolate one
 * body, so a record cannot read into whatever follows it. ChunkReader only moves a view along, so
 * the bytes beneath must outlive it.
 */
#include "game/app/profile/serialization_base.h"

#include <bit>

#include <utility>
#include "engine/base/system/fault.h"
#include "engine/base/text/log.h"

namespace qh {
namespace {

constexpr uint32_t kMoreFollows = 0x80;

}  // namespace

void ChunkWriter::Transfer(float value) {
    Put(std::bit_cast<uint32_t>(value), 4);
}

void ChunkWriter::Transfer(const std::string& text) {
    auto length = static_cast<uint32_t>(text.size());
    // Low groups go first, and the high bit marks that more follow: a length of 300 is written as
    // 0xAC, 0x02. Put keeps just the lowest byte, so the higher bits need no mask.
    for (; length >= kMoreFollows; length >>= 7) Put(length | kMoreFollows, 1);
    Put(length, 1);
    bytes += text;
}

void ChunkWriter::Put(uint32_t bits, int byteCount) {
    for (int i = 0; i < byteCount; ++i) bytes += static_cast<char>(bits >> 8 * i);
}

void ChunkReader::Transfer(float& value) {
    value = std::bit_cast<float>(Take(4));
}

void ChunkReader::Transfer(std::string& text) {
    uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        // Five groups, at shifts 0 to 28, are enough for any 32-bit length. The fifth can reach
        // past bit 31, hence the 64-bit sum.
        if (shift > 28) ThrowFault("a text's length never ends");
        const uint32_t group = Take(1);
        length |= uint64_t{group & ~kMoreFollows} << shift;
        if (!(group & kMoreFollows)) break;
    }
    text = TakeBytes(length);
}

uint32_t ChunkReader::Take(int byteCount) {
    const std::string_view bytes = TakeBytes(byteCount);
    uint32_t bits = 0;
    // Without the cast to uint8_t, a byte of 0x80 or more could be sign-extended where char is
    // signed and set all the higher bits.
    for (int i = 0; i < byteCount; ++i) bits |= uint32_t{static_cast<uint8_t>(bytes[i])} << 8 * i;
    return bits;
}

std::string_view ChunkReader::TakeBytes(size_t count) {
    if (count > unread.size()) ThrowFault("the data ends too soon");
    // The exchange moves unread past the bytes and returns the old view, whose first count bytes
    // are the result.
    return std::exchange(unread, unread.substr(count)).substr(0, count);
}

void SerializationBase::Serialize(ChunkWriter& writer) {
    // The body is built apart because its size has to be written before it. The size includes the
    // header: three 32-bit fields make 12 bytes, stored as 22.
    ChunkWriter body;
    InternalSerialize(body);
    writer.bytes.append(fourCC.data(), FOUR_CC_BYTES);
    writer.Put(static_cast<uint32_t>(HEADER_BYTES + body.bytes.size()), 4);
    writer.Put(version, 2);
    writer.bytes += body.bytes;
}

bool SerializationBase::Deserialize(ChunkReader& reader) {
    const auto fail = [](std::string_view why) {
        Log::Error("[SerializationBase] Failed to deserialize: {}", why);
        return false;
    };
    if (reader.unread.size() < HEADER_BYTES) {
        Log::Error("[SerializationBase] Invalid stream read position");
        return false;
    }
    if (!IsNext(reader)) return fail("Invalid FourCC");

    ChunkReader chunk(reader.unread.substr(FOUR_CC_BYTES));
    const size_t size = chunk.Take(4);
    // The size counts from the four-character code, so it is compared with the reader's whole
    // remainder. The lower bound also keeps the subtraction below from wrapping.
    if (size < HEADER_BYTES || size > reader.unread.size()) return fail("Invalid serialization size");
    const auto storedVersion = static_cast<uint16_t>(chunk.Take(2));
    ChunkReader body(chunk.TakeBytes(size - HEADER_BYTES));
    if (!InternalDeserialize(body, storedVersion)) return fail("InternalDeserialize failed");
    if (!body.unread.empty()) return fail("Unexpected body size");
    // The caller's reader advances only now, to just after this chunk; every earlier return leaves
    // it untouched.
    reader = chunk;
    return true;
}

bool SerializationBase::IsNext(const ChunkReader& reader) const {
    return reader.unread.starts_with(std::string_view(fourCC.data(), FOUR_CC_BYTES));
}

}  // namespace qh
