#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qh {

/// Appends little-endian values.
class ChunkWriter {
public:
    void Transfer(bool value) { bytes += static_cast<char>(value); }
    void Transfer(int32_t value) { Put(static_cast<uint32_t>(value), 4); }
    void Transfer(float value);
    /// Its length in groups of seven bits, then its bytes.
    void Transfer(const std::string& text);
    void Put(uint32_t bits, int byteCount);

    std::string bytes;
};

/// Reads what a ChunkWriter wrote. Reading past the end throws a Fault.
class ChunkReader {
public:
    explicit ChunkReader(std::string_view bytes) : unread(bytes) {}

    void Transfer(bool& value) { value = Take(1) != 0; }
    void Transfer(int32_t& value) { value = static_cast<int32_t>(Take(4)); }
    void Transfer(float& value);
    void Transfer(std::string& text);
    uint32_t Take(int byteCount);
    std::string_view TakeBytes(size_t count);

    std::string_view unread;
};

/// A saved record: a four-character code, the chunk's whole size, a version, and the body.
class SerializationBase {
public:
    using FourCC = std::array<char, 4>;
    static constexpr size_t FOUR_CC_BYTES = 4;
    static constexpr size_t HEADER_BYTES = 10;

    static constexpr FourCC MakeFourCC(char c0, char c1, char c2, char c3) { return {c0, c1, c2, c3}; }

    SerializationBase(FourCC fourCC, uint16_t version) : fourCC(fourCC), version(version) {}
    virtual ~SerializationBase() = default;

    void Serialize(ChunkWriter& writer);
    /// A failure is logged, and leaves the reader where it was.
    bool Deserialize(ChunkReader& reader);
    /// Whether a chunk of this record's kind comes next.
    bool IsNext(const ChunkReader& reader) const;

protected:
    virtual void InternalSerialize(ChunkWriter& writer) = 0;
    /// `body` holds just the body, all of which must be read.
    virtual bool InternalDeserialize(ChunkReader& body, uint16_t storedVersion) = 0;

private:
    FourCC fourCC;
    uint16_t version;
};

}  // namespace qh
