/*
 * Sends a bot's state over the network and takes it in again, with OnStream choosing the
 * direction. The two halves must match in order and type: bits, health, the root pose if
 * usesLocomotion, cover position, rig rotation, then optionally three poses for eye, left and
 * right hand. The reader gathers the values in locals, checks them together, and then fills the
 * network fields and sets receivedData.
 */
#include <algorithm>
#include <array>

#include "game/ai/bots/avatar_bot.h"
#include "game/body/avatar_body.h"

namespace qh {
namespace {

// Bit 1 of the network bits: the bot's hands and head follow its recordings.
constexpr int kIKEnabledBit = 1;

}  // namespace

void AvatarBot::OnStream(NetStream& stream) {
    const Ref<AvatarBody> body = Body();
    if (!body || !body->IsInitialized()) return;
    try {
        if (stream.IsWriting()) {
            WriteBotStream(stream, *body);
        } else {
            ReadBotStream(stream, *body);
        }
    } catch (const std::exception& fault) {
        Log::Error("BOT XXXXXX  Serialization error!  stream.IsWriting = {}", stream.IsWriting() ? "True" : "False");
        Log::Error("Exception: {}", fault.what());
    }
}

void AvatarBot::WriteBotStream(NetStream& stream, AvatarBody& body) {
    stream.Write(GetNetworkBits());
    // An invulnerable bot sends the constant instead of its health, and the receiver stores it in
    // both health and realHealth.
    stream.Write(isInvulnerable ? INVULNERABLE_HEALTH : health);
    if (usesLocomotion) {
        stream.Write(Position());
        stream.Write(Rotation());
    }
    stream.Write(targetCoverPosition);
    stream.Write(body.cameraRigProxy ? body.cameraRigProxy->LocalRotation() : kIdentity);
    if (!enableRemoteIK) return;
    for (const Ref<Object>& proxy : {body.centerEyeProxy, body.leftHandProxy, body.rightHandProxy}) {
        // A missing proxy is replaced by the bot's own pose, so the number of values stays fixed
        // and the reader never has to know.
        stream.Write(proxy ? proxy->Position() : Position());
        stream.Write(proxy ? proxy->Rotation() : Rotation());
    }
}

void AvatarBot::ReadBotStream(NetStream& stream, AvatarBody& body) {
    // Everything is read before anything is taken, so that a short or poisoned update leaves the bot as it was.
    const int bits = stream.Read<int>();
    const float received = stream.Read<float>();
    Vec3 rootPosition = networkRootPosition;
    Quat rootRotation = networkRootRotation;
    // The reader goes by its own usesLocomotion, so this must equal the writer's, or each later
    // read takes the wrong bytes.
    if (usesLocomotion) {
        rootPosition = stream.Read<Vec3>();
        rootRotation = stream.Read<Quat>();
    }
    const Vec3 coverPosition = stream.Read<Vec3>();
    const Quat rigRotation = stream.Read<Quat>();
    // Bits of 5 give 1 here, so three poses follow; bits of 4 give 0, and the update ends with the
    // rig rotation.
    const bool ik = (bits & kIKEnabledBit) != 0;
    // Starting from the present poses lets an update without IK write them back unchanged below.
    std::array<Vec3, 3> positions{networkCenterEyePos, networkLeftHandPos, networkRightHandPos};
    std::array<Quat, 3> rotations{networkCenterEyeRot, networkLeftHandRot, networkRightHandRot};
    if (ik) {
        for (int i = 0; i < 3; ++i) {
            positions[i] = stream.Read<Vec3>();
            rotations[i] = stream.Read<Quat>();
        }
    }
    const bool finite = IsFinite(received) && IsFinite(rootPosition) && IsFinite(rootRotation) &&
                        IsFinite(coverPosition) && IsFinite(rigRotation) &&
                        std::ranges::all_of(positions, [](Vec3 v) { return IsFinite(v); }) &&
                        std::ranges::all_of(rotations, [](Quat q) { return IsFinite(q); });
    if (!finite) return Log::Warning("[AvatarBot] Dropped an update of {} that is not finite", Name());

    health = received;
    realHealth = received;
    networkRootPosition = rootPosition;
    networkRootRotation = rootRotation;
    targetCoverPosition = coverPosition;
    networkCameraRigLocalRotation = rigRotation;
    enableRemoteIK = ik;
    networkCenterEyePos = positions[0];
    networkLeftHandPos = positions[1];
    networkRightHandPos = positions[2];
    networkCenterEyeRot = rotations[0];
    networkLeftHandRot = rotations[1];
    networkRightHandRot = rotations[2];
    body.ikControllerLeftHand.isTracked = true;
    body.ikControllerRightHand.isTracked = true;
    receivedData = true;
}

}  // namespace qh
