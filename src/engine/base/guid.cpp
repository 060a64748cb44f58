/*
 * Draws sixteen bytes from std::random_device, marks them as a version 4 UUID and spells them in
 * hex.
 */
#include "engine/base/guid.h"

#include <array>
#include <cstdint>
#include <random>

namespace qh {

std::string NewGuidText() {
    static std::random_device device;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = device();
        for (size_t j = 0; j < 4; ++j) bytes[i + j] = uint8_t(word >> (8 * j));
    }
    // Byte 6 gets 4 as its high digit; byte 8 gets 8, 9, a or b, so 0xF3 there becomes 0xB3.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace qh
