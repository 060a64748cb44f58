/*
 * Derives poses for both hand anchors from the camera, the shoulders and one controller's
 * orientation, without a controller position. Each call lets the shoulder heading trail the
 * camera, smooths the aim, and places the dominant hand around a pivot near its shoulder, while
 * the other hand hangs down. The shoulder heading and the smoothed aim carry over, so a result
 * depends on earlier calls. A main camera and both shoulder transforms must exist.
 */
#include "game/body/orientation_remote_ik.h"

#include "engine/animation/ik/bone_math.h"
#include "engine/render/components/camera.h"
#include "game/app/game_manager.h"
#include "game/core/orientation.h"

namespace qh {
namespace {

constexpr Vec3 kOtherHandDrop{0.0f, -0.5f, 0.0f};
constexpr float kOtherHandInward = -0.2f;

Vec3 Level(Vec3 v) {
    return CameraMathUtils::GetPlanarVector(v);
}

}  // namespace

void OrientationRemoteIK::Config::Describe(Type<Config>& type) {
    QH_FIELDS(type, pivotLateralDistance, pivotForwardDistance, pivotAimDistance, pivotDownDistance, pivotUpDistance,
              extendedArmLength, aimLerpFactor, shoulderToEyeLerpFactor, maxShoulderRotationDegress);
}

void OrientationRemoteIK::Config::ConfigureForPreset(Preset preset) {
    // Both presets share the defaults; other presets leave the config as it is.
    if (preset != Preset::WEAPON && preset != Preset::SPECTATOR) return;
    *this = Config();
}

void OrientationRemoteIK::Describe(Type<OrientationRemoteIK>& type) {
    QH_FIELDS(type, leftShoulderIKTransform, rightShoulderIKTransform, preset, config, clampedPosition, clampWeight);
}

Vec3 OrientationRemoteIK::RotateAround(Vec3 point, Vec3 pivot, Quat rotation) {
    return pivot + rotation * (point - pivot);
}

void OrientationRemoteIK::UpdateHandAnchors(Object& leftHandAnchor, Object& rightHandAnchor,
                                            Quat localControllerOrientation) {
    const Object& cam = Camera::Main()->GetObject();
    const Quat camRotation = cam.Rotation();
    const Vec3 camForward = cam.Forward();

    const Quat planar = CameraMathUtils::GetRollAdjustedPlanarOrientation(camRotation);
    const float lag = config.maxShoulderRotationDegress;
    // The shoulders stay put until the camera is further away than the limit, then trail it at
    // exactly that angle: with a limit of 30, a camera 50 degrees off turns them by 20.
    if (Angle(planar, shoulderOrientation) > lag) shoulderOrientation = RotateTowards(planar, shoulderOrientation, lag);

    const bool right = GameManager::DominantHand() == HandID::Right;
    Object& mainAnchor = right ? rightHandAnchor : leftHandAnchor;
    Object& otherAnchor = right ? leftHandAnchor : rightHandAnchor;
    const Object& mainShoulder = *(right ? rightShoulderIKTransform : leftShoulderIKTransform);
    const Object& otherShoulder = *(right ? leftShoulderIKTransform : rightShoulderIKTransform);

    const Vec3 lateral = shoulderOrientation * (right ? kRight : kLeft);
    const Vec3 pivot = Lerp(mainShoulder.Position(), cam.Position(), config.shoulderToEyeLerpFactor);
    const Vec3 shoulderForward = shoulderOrientation * kForward;

    // A factor of 0 turns smoothing off instead of freezing the aim. The blend runs in the
    // parent's frame, so turning the parent carries the aim along without delay.
    interpolatedLocalAimOrientation =
        config.aimLerpFactor > 0.0f
            ? Normalized(Lerp(interpolatedLocalAimOrientation, localControllerOrientation, config.aimLerpFactor))
            : localControllerOrientation;
    const Ref<Object> frame = GetObject().Parent();
    const Quat aimRotation = (frame ? frame->Rotation() : kIdentity) * interpolatedLocalAimOrientation;
    const Vec3 aim = aimRotation * kForward;

    // Aimed up, the arm rises and pulls in; aimed back behind the head, it points the way the shoulders face.
    const float up = Clamp01(aim.y);
    // Near vertical, the aim has little level direction left, so the shoulders' forward takes
    // over: half at an aim.y of 0.95, wholly at 1.
    const float toShoulders = Clamp01(std::max((std::abs(aim.y) - 0.9f) / 0.1f, -Dot(aim, camForward)));
    const Vec3 aimDirection = Normalized(Lerp(Level(aim), shoulderForward, toShoulders));
    const float extension = 1.0f - up;
    const float across = Dot(aim, lateral);
    // A level aim 30 degrees outward gives across 0.5: a forward weight of 0.25 and a lateral one
    // of 0.5. Aimed inward, only the forward push remains; straight up, neither does.
    const float forwardWeight = std::min(across * across, extension);
    const float lateralWeight = std::min(Clamp01(across), extension);

    Vec3 mainPosition = pivot + kDown * config.pivotDownDistance + aimDirection * config.pivotAimDistance * up +
                        shoulderForward * config.pivotForwardDistance * forwardWeight +
                        lateral * config.pivotLateralDistance * lateralWeight + kUp * up * config.pivotUpDistance +
                        aim * config.extendedArmLength * extension;

    if (clampedPosition) {
        const float x = right ? -0.1f : 0.1f;
        const Object& torso = *leftShoulderIKTransform->Parent();
        const Vec3 torsoLeft = -torso.Right();
        const Quat torsoFrame = LookRotation(torsoLeft, -torso.Forward());
        // Only the position is replaced; the anchor's rotation still follows the unclamped aim.
        // The forearm is laid out along torsoLeft from the elbow, then turned about it to the
        // clamped aim.
        const Vec3 clamped = ClampDirection(aim, camForward, clampWeight, 2);
        const float raise = std::max(Dot(clamped, kUp), 0.0f);
        const Vec3 elbow = pivot + torsoFrame * (Vec3(x, -0.25f, 0.05f) + raise * Vec3(0.0f, 0.1f, 0.15f));
        mainPosition =
            RotateAround(pivot + torsoFrame * Vec3(x, -0.3f, 0.4f), elbow, FromToRotation(torsoLeft, clamped));
    }
    mainAnchor.SetPose(mainPosition, aimRotation);

    const Quat hanging = Normalized(Lerp(Inverse(shoulderOrientation), LookRotation(kDown, kUp), 0.5f));
    // Here lateral points to the dominant side, so the negative factor moves this hand 0.2 m the
    // other way.
    otherAnchor.SetPose(otherShoulder.Position() + kOtherHandDrop + lateral * kOtherHandInward, hanging);
}

}  // namespace qh
