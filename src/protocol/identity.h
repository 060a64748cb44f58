#pragma once

#include <filesystem>

#include "protocol/handshake.h"

namespace qh::protocol {

/// The signing key of one installation. The secret half never leaves this class and its file.
class SigningKey {
public:
    static SigningKey Generate();
    /// Reads the key file, after making one that only its owner can read if there is none.
    /// Throws std::runtime_error if it cannot; a damaged file is left as it is.
    static SigningKey LoadOrCreate(const std::filesystem::path& file);

    UserId User() const;
    Proof Answer(const Challenge& challenge, ServiceKind service) const;

private:
    using Seed = std::array<uint8_t, 32>;
    explicit SigningKey(const Seed& seed);

    std::array<uint8_t, 32> publicKey;
    std::array<uint8_t, 64> secretKey;
};

Challenge MakeChallenge();
/// The user who answered this very challenge for this service, or nothing if the proof is false.
std::optional<UserId> Verify(const Proof& proof, const Challenge& challenge, ServiceKind service);

}  // namespace qh::protocol
