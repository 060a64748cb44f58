#pragma once

// Bytes travel in strings here, as they do in files.h.

#include <optional>
#include <string>
#include <string_view>

namespace qh {

/// The 32 bytes of the digest.
std::string Sha256(std::string_view bytes);
/// Two lower-case digits for each byte.
std::string ToHex(std::string_view bytes);
/// The standard alphabet, with padding.
std::string ToBase64(std::string_view bytes);
/// Skips white space; gives nothing for any other flaw.
std::optional<std::string> FromBase64(std::string_view text);
/// Bytes that nobody can predict, for secrets.
std::string SecureRandomBytes(size_t count);

}  // namespace qh
