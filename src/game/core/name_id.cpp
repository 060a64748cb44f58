/*
 * Turns names into integer ids by hashing UTF-16 units alternately into two lanes, which are
 * combined at the end. Names are lowered first; numbers from content pass through unhashed.
 */
#include "game/core/name_id.h"

#include "engine/base/text/text.h"
#include "engine/scene/types/codec.h"

namespace qh {

int StringHash(std::string_view text) {
    uint32_t lanes[2] = {5381, 5381};
    int lane = 0;
    const auto mix = [&](uint32_t utf16Unit) {
        lanes[lane] = (lanes[lane] * 33) ^ utf16Unit;
        lane ^= 1;
    };
    for (const char32_t character : DecodeUtf8(text)) {
        if (character == 0) break;
        if (character < 0x10000) {
            mix(character);
        } else {
            // Characters from 0x10000 up count as two units, their surrogate pair: 0x1F600 is
            // mixed in as 0xD83D and then 0xDE00.
            mix(0xD800 + ((character - 0x10000) >> 10));
            mix(0xDC00 + (character & 0x3FF));
        }
    }
    return static_cast<int>(lanes[0] + lanes[1] * 1566083941u);
}

int NameId(std::string_view name) {
    return StringHash(ToLower(name));
}

int ReadNameId(const Reader& reader) {
    return reader.IsText() ? NameId(reader.Text()) : reader.As<int>();
}

}  // namespace qh
