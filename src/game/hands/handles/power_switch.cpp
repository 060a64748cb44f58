/*
 * Turns a lever towards the hand that pulls it until it nears activateAngle. From there it refuses
 * grabs, drops the hand and swings by a tween to finalAngle, whose end starts turnOnActions.
 * ActivateSwitch starts the same actions without the tween. If resetWhenTriggered is set, a
 * collider entering the trigger eases a thrown lever back, and it can be grabbed again once that
 * ends.
 */
#include "game/hands/handles/power_switch.h"

#include "game/core/game_utils.h"
#include "game/flow/optional_flow.h"

namespace qh {

void PowerSwitch::Describe(Type<PowerSwitch>& type) {
    QH_FIELDS(type.Base<ImmobileGrabbable>(), pivot, minAngle, activateAngle, finalAngle, hapticsBump, turnOnActions,
              resetWhenTriggered, resetLerpTime);
    QH_METHODS(type, ActivateSwitch);
}

void PowerSwitch::OnCreate() {
    Grabbable::OnCreate();
    if (!pivot) {
        Log::Info("[PowerSwitch] Missing pivot transform on {}", Name());
        return SetEnabled(false);
    }
    // Held in world space, so the angles are right only while whatever carries the pivot does not
    // turn.
    initialForward = pivot->Forward();
    initialLocalAngles = EulerAngles(pivot->LocalRotation());
}

void PowerSwitch::UpdatePositionGrabbed() {
    if (!IsGrabbed()) return;
    const Vec3 axis = pivot->Right();
    const float toHand =
        GameUtils::GetAngleSigned(pivot->Forward(), Normalized(HandPosition() - pivot->Position()), axis);
    const float turned = GameUtils::GetAngleSigned(initialForward, pivot->Forward(), axis);

    // The sum is where the lever would stand if it followed the hand. Turned 100 with the hand 30
    // further on gives 130, so it snaps, with 80 left to reach 180.
    if (turned + toHand < minAngle) {
        if (!std::exchange(playedBump, true)) PlayOnHand(hapticsBump);
    } else if (turned + toHand >= activateAngle - 0.5f) {
        SnapToEnd(finalAngle - turned);
        AutoActivateSwitch();
    } else {
        // The bump at the lower stop is armed again only past a tenth of the way, 13 degrees by
        // default, so it does not chatter.
        if (turned > 0.1f * activateAngle) playedBump = false;
        pivot->RotateAround(pivot->Position(), axis, toHand);
    }
}

void PowerSwitch::SnapToEnd(float degreesLeft) {
    const auto turn = [this, from = pivot->LocalRotation()](float degrees) {
        // Each step starts from the captured rotation, so rounding does not add up.
        pivot->SetLocalRotation(from * AngleAxis(degrees, kRight));
    };
    const Tween tween = Tweens::Value(pivot, 0.0f, degreesLeft, 0.25f, {this, turn});
    tween.SetEase(Ease::easeOutQuad).OnComplete({this, &PowerSwitch::OnLeverCompleted});
}

void PowerSwitch::Engage(std::string_view haptics) {
    Log::Info("[PowerSwitch] Activating {}", Name());
    grabbable = false;
    PlayOnHand(haptics);
}

void PowerSwitch::AutoActivateSwitch() {
    Engage(hapticsBump);
    DropFromHand();
}

void PowerSwitch::ActivateSwitch() {
    Engage(hapticsRelease);
    OnLeverCompleted();
    DropFromHand();
}

void PowerSwitch::OnLeverCompleted() {
    OptionalFlow::Start(turnOnActions);
}

void PowerSwitch::OnTriggerEnter(Collider&) {
    // While grabbable is set the lever has not been thrown, so there is nothing to reset.
    if (grabbable || !resetWhenTriggered || !pivot) return;
    Tweens::RotateLocal(*pivot, initialLocalAngles, resetLerpTime).OnComplete({this, &PowerSwitch::OnResetFinished});
}

}  // namespace qh
