#pragma once

#include <span>

#include "engine/base/value.h"

namespace qh {

class BinaryStream;

class IBinarySerializable {
public:
    virtual ~IBinarySerializable() = default;

    /// Passes each field to the stream, in one fixed order, for both reading and writing.
    virtual void BinarySerialize(BinaryStream& stream) = 0;
};

/// Turns a small record into bytes or back: little-endian, without tags or lengths.
class BinaryStream {
public:
    /// Writes.
    BinaryStream() = default;
    /// Reads. Past the end it changes nothing, and the stream has failed.
    explicit BinaryStream(std::span<const uint8_t> bytes) : unread(bytes), reading(true) {}

    static Bytes DecomposeToBytes(IBinarySerializable& record);
    /// False when the buffer is too short or the record refuses it; fields may then have been changed.
    [[nodiscard]] static bool RecomposeFromBytes(IBinarySerializable& record, std::span<const uint8_t> buffer);
    template <class T>
    static std::optional<T> ConstructFromBytes(std::span<const uint8_t> buffer) {
        T record;
        return RecomposeFromBytes(record, buffer) ? std::optional<T>(std::move(record)) : std::nullopt;
    }

    bool IsReading() const { return reading; }
    bool IsWriting() const { return !reading; }
    bool HasFailed() const { return failed; }
    /// For a record that has read something it cannot accept.
    void Fail() { failed = true; }

    void Serialize(IBinarySerializable& value) { value.BinarySerialize(*this); }
    void Serialize(bool& value);
    void Serialize(int32_t& value);
    void Serialize(float& value);
    void Serialize(Vec3& value);
    /// As three Euler angles.
    void Serialize(Quat& value);

private:
    void SerializeBits(uint32_t& bits, size_t byteCount);

    Bytes written;
    std::span<const uint8_t> unread;
    bool reading = false;
    bool failed = false;
};

class BinarySerializable : public IBinarySerializable {
public:
    template <class T>
    static std::optional<T> ConstructFromBuffer(std::span<const uint8_t> buffer) {
        return BinaryStream::ConstructFromBytes<T>(buffer);
    }

    Bytes ToBuffer() { return BinaryStream::DecomposeToBytes(*this); }
    [[nodiscard]] bool FromBuffer(std::span<const uint8_t> buffer) {
        return BinaryStream::RecomposeFromBytes(*this, buffer);
    }
};

}  // namespace qh
