#pragma once

#include "engine/scene/component.h"

namespace qh {

/// An arm model for one controller that knows only its orientation: the dominant hand swings about a pivot between
/// shoulder and eyes, and the other hangs at its shoulder. The shoulders follow the head's heading, lagging it.
class OrientationRemoteIK : public Component {
public:
    enum class Preset { WEAPON, SPECTATOR };

    static constexpr float DEFAULT_PIVOT_LATERAL_DISTANCE = 0.07f;  ///< metres, as are the five below
    static constexpr float DEFAULT_PIVOT_FORWARD_DISTANCE = 0.125f;
    static constexpr float DEFAULT_PIVOT_AIM_DISTANCE = 0.35f;
    static constexpr float DEFAULT_PIVOT_DOWN_DISTANCE = 0.28f;
    static constexpr float DEFAULT_PIVOT_UP_DISTANCE = 0.125f;
    static constexpr float DEFAULT_EXTENDED_ARM_LENGTH = 0.36f;
    static constexpr float DEFAULT_AIM_LERP_FACTOR = 1.0f;
    static constexpr float DEFAULT_SHOULDER_TO_EYE_LERP_FACTOR = 0.25f;
    static constexpr float DEFAULT_MAX_SHOULDER_ROTATION_IN_DEGREES = 20.0f;

    /// The proportions of the model.
    struct Config {
        static void Describe(Type<Config>& type);

        Config() = default;
        explicit Config(Preset preset) { ConfigureForPreset(preset); }
        /// Every preset has the defaults; an unknown one changes nothing.
        void ConfigureForPreset(Preset preset);

        float pivotLateralDistance = DEFAULT_PIVOT_LATERAL_DISTANCE;
        float pivotForwardDistance = DEFAULT_PIVOT_FORWARD_DISTANCE;
        float pivotAimDistance = DEFAULT_PIVOT_AIM_DISTANCE;
        float pivotDownDistance = DEFAULT_PIVOT_DOWN_DISTANCE;
        float pivotUpDistance = DEFAULT_PIVOT_UP_DISTANCE;
        float extendedArmLength = DEFAULT_EXTENDED_ARM_LENGTH;
        float aimLerpFactor = DEFAULT_AIM_LERP_FACTOR;
        float shoulderToEyeLerpFactor = DEFAULT_SHOULDER_TO_EYE_LERP_FACTOR;
        float maxShoulderRotationDegress = DEFAULT_MAX_SHOULDER_ROTATION_IN_DEGREES;
    };

    static void Describe(Type<OrientationRemoteIK>& type);

    /// `point` turned by `rotation` about `pivot`.
    static Vec3 RotateAround(Vec3 point, Vec3 pivot, Quat rotation);

    /// Places both anchors; the orientation is the controller's, relative to this object's parent.
    void UpdateHandAnchors(Object& leftHandAnchor, Object& rightHandAnchor, Quat localControllerOrientation);
    Quat GetShoulderOrientation() const { return shoulderOrientation; }

    Ref<Object> leftShoulderIKTransform;
    Ref<Object> rightShoulderIKTransform;
    Preset preset = Preset::WEAPON;  ///< content may carry it; nothing reads it
    Config config;
    Quat interpolatedLocalAimOrientation = kIdentity;
    Quat shoulderOrientation = kIdentity;
    bool clampedPosition = true;
    float clampWeight = 0.6f;
};

}  // namespace qh
