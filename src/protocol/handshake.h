#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

/// Every connection opens with Challenge, Hello and Welcome. After that it carries the messages of its service.
namespace qh::protocol {

/// Raise it with every change to a message.
constexpr uint32_t kProtocolVersion = 4;

/// Derived from a public key, and below 2^63. A guest has 0.
using UserId = uint64_t;

enum class ServiceKind : uint8_t { Game, Voice, Online };

struct Challenge {
    uint32_t version = kProtocolVersion;
    std::array<uint8_t, 32> nonce{};
    auto Fields() { return std::tie(version, nonce); }
};

struct Proof {
    std::array<uint8_t, 32> publicKey{};
    std::array<uint8_t, 64> signature{};
    auto Fields() { return std::tie(publicKey, signature); }
};

struct Hello {
    ServiceKind service = ServiceKind::Game;
    std::optional<Proof> proof;  ///< a guest has none
    std::string claimedUser;     ///< in decimal; unless it is empty, the proof must bear it out
    auto Fields() { return std::tie(service, proof, claimedUser); }
};

struct Welcome {
    UserId user = 0;
    auto Fields() { return std::tie(user); }
};

}  // namespace qh::protocol
