#pragma once

#include "engine/scene/component.h"
#include "engine/scene/tween/tween.h"

namespace qh {

class SkinnedMeshRenderer;

/// Turns both eyes towards what the body looks at, with glances, stares and quick looks at anything that moves fast,
/// and blinks on two eyelid blend shapes of the head.
class Eyes : public Component {
public:
    /// Something that catches the eye when it moves fast.
    struct Distraction {
        static void Describe(Type<Distraction>& type);

        Distraction() = default;
        explicit Distraction(Ref<Object> transform)
            : transform(transform), lastLocalPosition(transform ? transform->LocalPosition() : kZero) {}

        Ref<Object> transform;
        Vec3 lastLocalPosition = kZero;
    };

    static void Describe(Type<Eyes>& type);

    /// Looks one metre ahead.
    void ResetLookPosition();
    /// Turns the eye whose local `axis` looks forward towards the point, by `lookAtWeight`.
    void LookAt(Object& eye, Vec3 axis, Vec3 position);
    /// 0 open, 100 closed.
    void UpdateEyeLids(float weight);
    /// After the lids have been shut so long.
    void OpenEyeLids(float blinkDuration);

    Ref<Object> lookAtTarget;
    float lookAtWeight = 1.0f;  ///< 0 stops the eyes and the blinking
    Ref<SkinnedMeshRenderer> mesh;
    Ref<Object> head;
    Ref<Object> leftEye;
    Ref<Object> rightEye;
    bool enableEyeBlink = true;
    int leftEyeBlendIdx = -1;  ///< -1 for none
    int rightEyeBlendIdx = -1;
    float chanceForDoubleBlink = 0.1f;
    float eyeLidTransition = 0.05f;      ///< seconds to close, and to open
    Vec2 blinkDuration{0.04f, 0.06f};    ///< seconds shut
    Vec2 timeBetweenBlinks{5.0f, 8.0f};  ///< seconds
    float glanceProbability = 0.2f;
    float glanceMagnitude = 0.2f;  ///< for each metre to the target
    float blinkOnGlanceProbability = 0.0f;
    float longStareProbability = 0.1f;
    float longStareMaxDuration = 3.0f;  ///< seconds, at least 1
    float glanceChestProbability = 0.2f;
    float glanceChestMaxDuration = 2.5f;  ///< seconds, at least 0.5
    std::vector<Distraction> distractions;
    float distractionVelocity = 1.0f;  ///< metres a second
    float clampWeight = 0.85f;         ///< how far the eyes may turn from the head's forward

private:
    void OnStart() override;
    void OnLateFrame() override;
    Callback<float> LidsCallback();

    Vec3 leftEyeForward = kForward;
    Vec3 rightEyeForward = kForward;
    Vec3 headForward = kForward;
    Vec3 targetPosition = kZero;  ///< the smoothed look point
    float rndInterval = 0.5f;     ///< seconds
    float nextRndTime = 0.0f;
    Vec3 rndOffset = kZero;
    Vec3 lastTargetPos = kZero;
    float minNextTime = 0.0f;
    Ref<Object> distractionTransform;
    float nextBlinkTime = 0.0f;
    bool lastBlinkWasDouble = false;
    Tween eyeLidTween;
};

}  // namespace qh
