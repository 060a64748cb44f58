/*
 * Signs and checks the answers to challenges, and keeps the key's 32-byte seed in a file. Answer
 * signs the challenge together with the service, and Verify rebuilds the same text from the
 * caller's own challenge, so a signature for another challenge or service fails. User and Verify
 * both derive the id from the public key alone, and so agree on it.
 */
#include "protocol/identity.h"

#include <fmt/format.h>
#include <sodium.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "protocol/wire.h"

namespace qh::protocol {
namespace {

// sodium_init returns 1 when it has already run, so repeated calls do no harm and only a negative
// result is an error.
void StartSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

std::array<uint8_t, 32> RandomBytes() {
    StartSodium();
    std::array<uint8_t, 32> bytes;
    randombytes_buf(bytes.data(), bytes.size());
    return bytes;
}

// The prefix keeps a server from having the key sign anything that means something elsewhere.
Bytes SignedText(const Challenge& challenge, ServiceKind service) {
    return Encode(std::string("Quillhaven sign-in"), challenge, service);
}

UserId UserOf(const std::array<uint8_t, 32>& publicKey) {
    std::array<uint8_t, crypto_generichash_BYTES_MIN> hash;
    crypto_generichash(hash.data(), hash.size(), publicKey.data(), publicKey.size(), nullptr, 0);
    UserId user;
    std::memcpy(&user, hash.data(), sizeof user);
    // The shift clears the top bit to stay below 2^63, and the floor of 1 leaves 0 to guests: hash
    // values 0 and 1 both give 1.
    return std::max<UserId>(user >> 1, 1);
}

// The key appears whole or not at all, and never replaces one that another process made meanwhile.
void CreateKeyFile(const std::filesystem::path& file) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::string draft = file.string() + ".XXXXXX";
    const int descriptor = mkstemp(draft.data());  // with mode 0600
    if (descriptor < 0) throw std::runtime_error(fmt::format("cannot write {}: {}", file.string(), strerror(errno)));

    const auto seed = RandomBytes();
    // The seed must reach the disk before link gives it the final name, or a crash could leave a
    // damaged key file. EEXIST counts as success, since LoadOrCreate then reads the key already
    // there.
    const bool made = write(descriptor, seed.data(), seed.size()) == ssize_t(seed.size()) && fsync(descriptor) == 0 &&
                      (link(draft.c_str(), file.c_str()) == 0 || errno == EEXIST);
    // Saved for the message, because close and unlink may overwrite errno.
    const int error = errno;
    close(descriptor);
    unlink(draft.c_str());
    if (!made) throw std::runtime_error(fmt::format("cannot write {}: {}", file.string(), strerror(error)));
}

}  // namespace

SigningKey::SigningKey(const Seed& seed) {
    StartSodium();
    crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
}

SigningKey SigningKey::Generate() {
    return SigningKey(RandomBytes());
}

SigningKey SigningKey::LoadOrCreate(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) CreateKeyFile(file);

    Seed seed;
    std::ifstream in(file, std::ios::binary);
    // A 31-byte file fails the read, and a 33-byte one fails the peek.
    if (!in.read(reinterpret_cast<char*>(seed.data()), seed.size()) || in.peek() != EOF) {
        throw std::runtime_error(fmt::format("the key file {} is unreadable or damaged", file.string()));
    }
    return SigningKey(seed);
}

UserId SigningKey::User() const {
    return UserOf(publicKey);
}

Proof SigningKey::Answer(const Challenge& challenge, ServiceKind service) const {
    const Bytes text = SignedText(challenge, service);
    Proof proof{publicKey};
    crypto_sign_detached(proof.signature.data(), nullptr, text.data(), text.size(), secretKey.data());
    return proof;
}

Challenge MakeChallenge() {
    return {.nonce = RandomBytes()};
}

std::optional<UserId> Verify(const Proof& proof, const Challenge& challenge, ServiceKind service) {
    const Bytes text = SignedText(challenge, service);
    if (crypto_sign_verify_detached(proof.signature.data(), text.data(), text.size(), proof.publicKey.data()) != 0) {
        return std::nullopt;
    }
    return UserOf(proof.publicKey);
}

}  // namespace qh::protocol
