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
    stream.Write(isInvulnerable ? INVULNERABLE_HEALTH : health);
    if (usesLocomotion) {
        stream.Write(Position());
        stream.Write(Rotation());
    }
    stream.Write(targetCoverPosition);
    stream.Write(body.cameraRigProxy ? body.cameraRigProxy->LocalRotation() : kIdentity);
    if (!enableRemoteIK) return;
    for (const Ref<Object>& proxy : {body.centerEyeProxy, body.leftHandProxy, body.rightHandProxy}) {
        stream.Write(proxy ? proxy->Position() : Position());
        stream.Write(proxy ? proxy->Rotation() : Rotation());
    }
}

void AvatarBot::ReadBotStream(NetStream& stream, AvatarBody& body) {
    const int bits = stream.Read<int>();
    const float received = stream.Read<float>();
    health = received;
    realHealth = received;
    if (usesLocomotion) {
        networkRootPosition = stream.Read<Vec3>();
        networkRootRotation = stream.Read<Quat>();
    }
    targetCoverPosition = stream.Read<Vec3>();
    networkCameraRigLocalRotation = stream.Read<Quat>();
    enableRemoteIK = (bits & kIKEnabledBit) != 0;
    if (enableRemoteIK) {
        networkCenterEyePos = stream.Read<Vec3>();
        networkCenterEyeRot = stream.Read<Quat>();
        networkLeftHandPos = stream.Read<Vec3>();
        networkLeftHandRot = stream.Read<Quat>();
        networkRightHandPos = stream.Read<Vec3>();
        networkRightHandRot = stream.Read<Quat>();
    }
    body.ikControllerLeftHand.isTracked = true;
    body.ikControllerRightHand.isTracked = true;
    receivedData = true;
}

}  // namespace qh
