#pragma once

#include <vector>

#include "game/body/tracked/tracked_body_ghost.h"

namespace qh {

class ArmIK;
class DefaultCameraRig;
class Hand;
class HandPoser;

/// Adds the local player's first-person body: arms and shoulders under the camera rig, whose hands reach by arm IK
/// to the hand models of the tracked hands. The full body shows only once the player is dead.
class TrackedBodyFPS : public TrackedBodyGhost {
public:
    static void Describe(Type<TrackedBodyFPS>& type);

    /// Puts an object and all below it, inactive ones too, on the layer.
    static void SetLayerOnAll(Object& object, Layer layer);

    /// The local avatar gives its rig when it spawns; the first-person body is built under it.
    void SetFirstPersonCameraRig(Ref<DefaultCameraRig> rig) { cameraRig = rig; }
    /// False when there is no first-person body.
    bool ShowBody(bool active);
    Ref<ArmIK> leftArmIK() const;
    Ref<ArmIK> rightArmIK() const;

    Ref<Object> bodyPrefab;  ///< no first-person body without it
    Ref<Object> body;
    std::vector<Ref<ArmIK>> armIKs;  ///< left first
    Ref<DefaultCameraRig> cameraRig;
    Ref<Object> centerEyePoint;
    Ref<Object> lastModelLeft;
    Ref<Object> lastModelRight;
    Ref<Object> bendGoalLeft;
    Ref<Object> bendGoalRight;
    Ref<HandPoser> leftHandPoser;
    Ref<HandPoser> rightHandPoser;
    Ref<Hand> leftHand;
    Ref<Hand> rightHand;
    float leftTrackingWeight = 1.0f;
    float rightTrackingWeight = 1.0f;
    float leftTrackingWeightV = 0.0f;
    float rightTrackingWeightV = 0.0f;

protected:
    void OnKillFlag() override;
    void OnSpawnFlag() override;
    void OnDestroy() override;

private:
    void OnLateFrame() override;

    void BuildBody();
    void FollowEye();
    /// Binds the arm to the hand's present model, when that has changed.
    void FollowHandModel(const Ref<Hand>& hand, Ref<Object>& lastModel, ArmIK& arm, HandPoser& poser,
                         Ref<Object> target);

    /// One for each arm, kept on the hand bone of its hand model: that bone's own frame may be a mirror image.
    std::vector<Ref<Object>> armTargets;
};

}  // namespace qh
