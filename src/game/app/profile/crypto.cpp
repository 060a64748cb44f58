/*
 * Converts integers to Base64 of their decimal text and back, so 250 becomes "250" and then
 * "MjUw".
 */
#include "game/app/profile/crypto.h"

#include "engine/base/hash.h"
#include "engine/base/text/format.h"
#include "engine/base/text/log.h"

namespace qh::Crypto {

std::string GetBase64StringFromInteger(int value) {
    return ToBase64(std::to_string(value));
}

int GetIntegerFromBase64String(std::string_view text) {
    // Empty text is an unset value and gives 0 without a warning; text that fails to decode or
    // parse gives 0 with one.
    if (text.empty()) return 0;
    const std::optional<std::string> digits = FromBase64(text);
    if (!digits) {
        Log::Warning("[CryptoHelper] GetIntegerFromBase64String: failed to decode base64 string: it is not Base64");
        return 0;
    }
    const std::optional<int> value = ParseInt(*digits);
    if (!value) Log::Warning("[CryptoHelper] GetIntegerFromBase64String: failed to parse integer from string");
    return value.value_or(0);
}

}  // namespace qh::Crypto
