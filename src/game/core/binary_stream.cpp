/*
 * Runs the same field-by-field pass for writing and reading, the direction being set at
 * construction. The overloads here all end in SerializeBits, which appends bytes or consumes them.
 * A failure sticks, so later reads leave their values alone.
 */
#include "game/core/binary_stream.h"

#include <bit>

namespace qh {

Bytes BinaryStream::DecomposeToBytes(IBinarySerializable& record) {
    BinaryStream stream;
    stream.Serialize(record);
    return std::move(stream.written);
}

bool BinaryStream::RecomposeFromBytes(IBinarySerializable& record, std::span<const uint8_t> buffer) {
    BinaryStream stream(buffer);
    stream.Serialize(record);
    return !stream.failed;
}

void BinaryStream::Serialize(bool& value) {
    uint32_t bits = value;
    SerializeBits(bits, 1);
    // Any nonzero byte reads as true.
    value = bits != 0;
}

void BinaryStream::Serialize(int32_t& value) {
    auto bits = std::bit_cast<uint32_t>(value);
    SerializeBits(bits, sizeof bits);
    value = std::bit_cast<int32_t>(bits);
}

void BinaryStream::Serialize(float& value) {
    auto bits = std::bit_cast<uint32_t>(value);
    SerializeBits(bits, sizeof bits);
    value = std::bit_cast<float>(bits);
}

void BinaryStream::Serialize(Vec3& value) {
    Vec3 copy = value;
    for (int axis = 0; axis < 3; ++axis) Serialize(copy[axis]);
    // The axes go into a copy, so a vector cut short keeps its old value whole.
    if (!failed) value = copy;
}

void BinaryStream::Serialize(Quat& value) {
    Vec3 angles = EulerAngles(value);
    Serialize(angles);
    // Skipped when writing, since a trip through Euler angles could alter the caller's rotation.
    if (reading && !failed) value = Euler(angles);
}

void BinaryStream::SerializeBits(uint32_t& bits, size_t byteCount) {
    if (!reading) {
        for (size_t i = 0; i < byteCount; ++i) written.push_back(static_cast<uint8_t>(bits >> 8 * i));
        return;
    }
    failed = failed || unread.size() < byteCount;
    if (failed) return;
    bits = 0;
    // Low byte first: 0x34 then 0x12 gives 0x1234.
    for (size_t i = 0; i < byteCount; ++i) bits |= uint32_t{unread[i]} << 8 * i;
    unread = unread.subspan(byteCount);
}

}  // namespace qh
