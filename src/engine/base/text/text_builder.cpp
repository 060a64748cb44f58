/*
 * Each append copies a whole piece into a buffer allocated up front, or refuses it, while separate
 * byte and character counts mark the write position and the limit.
 */
#include "engine/base/text/text_builder.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/base/text/text.h"

namespace qh {

TextBuilder::TextBuilder(int maxCharacters)
    : storage(size_t(std::max(maxCharacters, 0)) * kMaxBytesPerCharacter, ' '),
      maxCharacters(std::max(maxCharacters, 0)) {}

bool TextBuilder::Append(std::string_view text) {
    const int characters = Utf8Length(text);
    // Bytes are checked as well, so the memcpy stays inside the storage whatever Utf8Length
    // counts.
    if (usedCharacters + characters > maxCharacters || usedBytes + int(text.size()) > MaxBytes()) return false;
    std::memcpy(storage.data() + usedBytes, text.data(), text.size());
    usedBytes += int(text.size());
    usedCharacters += characters;
    return true;
}

bool TextBuilder::Append(int value) {
    // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return Append(std::string_view(digits, size_t(end - digits)));
}

void TextBuilder::Clear() {
    usedBytes = 0;
    usedCharacters = 0;
}

}  // namespace qh
