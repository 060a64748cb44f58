/*
 * Wraps libsodium's digest, text encodings and random bytes so that callers pass and receive
 * strings. The functions size their result first and let the library write straight into it.
 */
#include "engine/base/hash.h"

#include <sodium.h>

#include <stdexcept>

namespace qh {
namespace {

constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

const unsigned char* Raw(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

unsigned char* Writable(std::string& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

}  // namespace

std::string Sha256(std::string_view bytes) {
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(Writable(digest), Raw(bytes), bytes.size());
    return digest;
}

std::string ToHex(std::string_view bytes) {
    std::string text(bytes.size() * 2, '\0');
    // The library also writes a closing zero, which lands on the string's own terminator, hence
    // the extra one.
    sodium_bin2hex(text.data(), text.size() + 1, Raw(bytes), bytes.size());
    return text;
}

std::string ToBase64(std::string_view bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), kBase64) - 1, '\0');
    sodium_bin2base64(text.data(), text.size() + 1, Raw(bytes), bytes.size(), kBase64);
    return text;
}

std::optional<std::string> FromBase64(std::string_view text) {
    std::string bytes(text.size(), '\0');
    size_t size = 0;
    // The null argument is where the library would report how far it read; without it, text left
    // over makes the call fail.
    if (sodium_base642bin(Writable(bytes), bytes.size(), text.data(), text.size(), " \t\r\n", &size, nullptr,
                          kBase64) != 0) {
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

std::string SecureRandomBytes(size_t count) {
    // A library that is already initialised answers 1, so only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("The system has no source of randomness");
    std::string bytes(count, '\0');
    randombytes_buf(bytes.data(), count);
    return bytes;
}

}  // namespace qh
