/*
 * Cuts a name to 24 decoded characters rather than bytes, so no multi-byte character is split, and
 * turns control characters into spaces.
 */
#include "game/net/voice/peer_name.h"

#include <algorithm>
#include "engine/base/text/text.h"

namespace qh {

std::string PeerName(std::string_view nickname) {
    constexpr size_t kMaxCharacters = 24;
    std::u32string name = DecodeUtf8(nickname).substr(0, kMaxCharacters);
    std::ranges::replace_if(name, [](char32_t character) { return character < U' '; }, U' ');
    return EncodeUtf8(name);
}

}  // namespace qh
