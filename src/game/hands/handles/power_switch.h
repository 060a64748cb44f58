#pragma once

#include "game/flow/action_flow.h"
#include "game/hands/handles/immobile_grabbable.h"

namespace qh {

/// A lever, pulled about the x axis of its pivot. It moves only for the client who pulls it.
class PowerSwitch : public ImmobileGrabbable {
public:
    static void Describe(Type<PowerSwitch>& type);

    /// At once, and without moving the lever.
    void ActivateSwitch();
    void OnTriggerEnter(Collider&) override;

    Ref<Object> pivot;
    float minAngle = 0.0f;
    float activateAngle = 130.0f;  ///< from here it snaps to its end
    float finalAngle = 180.0f;
    std::string hapticsBump = "bump_item";
    Ref<ActionFlow> turnOnActions;
    bool resetWhenTriggered = false;
    float resetLerpTime = 0.5f;

private:
    void OnCreate() override;
    void UpdatePositionGrabbed() override;

    void SnapToEnd(float degreesLeft);
    void AutoActivateSwitch();
    void Engage(std::string_view haptics);
    void OnLeverCompleted();
    void OnResetFinished() { grabbable = true; }

    Vec3 initialForward = kUp;
    Vec3 initialLocalAngles = kZero;
    bool playedBump = true;
};

}  // namespace qh
