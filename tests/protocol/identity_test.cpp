/*
 * Checks that a signing key kept in a file gives the same user each time it is loaded, and that a
 * proof made with it is accepted only for the challenge, service and key it was made for.
 */
#include "protocol/identity.h"

#include "engine/base/system/files.h"
#include "support/stage.h"

namespace qh::protocol {
namespace {

TEST(SigningKey, IsPrivateAndLastsAndADamagedOneIsLeftAlone) {
    using std::filesystem::perms;
    Stage stage;
    const auto file = Files::DataDir() / "keys" / "identity.key";
    const UserId user = SigningKey::LoadOrCreate(file).User();
    EXPECT_EQ(std::filesystem::status(file).permissions(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(SigningKey::LoadOrCreate(file).User(), user);

    // Five bytes cannot be a key. Loading must throw and not put a new key in its place, since a
    // new key would mean a new user.
    Files::Write(file, "short");
    EXPECT_THROW(SigningKey::LoadOrCreate(file), std::runtime_error);
    EXPECT_EQ(Files::Read(file), "short");
}

TEST(SigningKey, AProofHoldsForOneChallengeOneServiceAndOneKey) {
    const SigningKey key = SigningKey::Generate();
    const Challenge challenge = MakeChallenge();
    Proof proof = key.Answer(challenge, ServiceKind::Game);
    EXPECT_EQ(Verify(proof, challenge, ServiceKind::Game), key.User());
    EXPECT_FALSE(Verify(proof, MakeChallenge(), ServiceKind::Game));
    EXPECT_FALSE(Verify(proof, challenge, ServiceKind::Online));
    // Only the public key is exchanged; the rest of the proof still comes from the first key.
    proof.publicKey = SigningKey::Generate().Answer(challenge, ServiceKind::Game).publicKey;
    EXPECT_FALSE(Verify(proof, challenge, ServiceKind::Game));
}

}  // namespace
}  // namespace qh::protocol
