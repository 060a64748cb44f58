/*
 * Steers two eyes and their lids late in the frame. OnStart measures which local axis of the head
 * and of each eye points forward, and tests the lids' blend shape. OnLateFrame then starts blinks,
 * picks a glance offset, lets something fast take over the look for a while, and eases
 * `targetPosition` to the result before LookAt turns each eye. The parts meet in the timers: a
 * glance can bring the next blink forward, and a blink closes and reopens through tween callbacks.
 */
#include "game/body/eyes.h"

#include "engine/animation/ik/bone_math.h"
#include "engine/base/math/random.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/scene/tween/tween.h"

namespace qh {

void Eyes::Distraction::Describe(Type<Distraction>& type) {
    QH_FIELDS(type, transform);
}

void Eyes::Describe(Type<Eyes>& type) {
    QH_FIELDS(type, lookAtTarget, lookAtWeight, mesh, head, leftEye, rightEye, enableEyeBlink, leftEyeBlendIdx,
              rightEyeBlendIdx, chanceForDoubleBlink, eyeLidTransition, blinkDuration, timeBetweenBlinks,
              glanceProbability, glanceMagnitude, blinkOnGlanceProbability, longStareProbability, longStareMaxDuration,
              glanceChestProbability, glanceChestMaxDuration, distractions, distractionVelocity, clampWeight);
}

void Eyes::ResetLookPosition() {
    targetPosition = lastTargetPos = Position() + Forward();
}

void Eyes::OnStart() {
    // What is missing is left out: without a head the eyes have nothing to turn from, and do not turn.
    if (head) headForward = Inverse(head->Rotation()) * Forward();
    // Stores the body's forward in the eye's own axes, so LookAt can tell where the eye faces
    // however its bone is oriented. The eyes must therefore look straight ahead at this moment.
    if (leftEye) leftEyeForward = Inverse(leftEye->Rotation()) * Forward();
    if (rightEye) rightEyeForward = Inverse(rightEye->Rotation()) * Forward();
    if (lookAtTarget) {
        // Starting from the target keeps the first speed test from reading a jump.
        targetPosition = lastTargetPos = lookAtTarget->Position();
    } else if (head) {
        targetPosition = lastTargetPos = head->Position() + Forward();
    }

    bool lidsWork = false;
    if (leftEyeBlendIdx >= 0 && rightEyeBlendIdx >= 0 && mesh) {
        // Writes a weight and reads it back to learn whether the shape exists; if it does not,
        // blinking is turned off below.
        mesh->SetBlendShapeWeight(rightEyeBlendIdx, 1.0f);
        lidsWork = mesh->BlendShapeWeight(rightEyeBlendIdx) == 1.0f;
        if (lidsWork) {
            mesh->SetBlendShapeWeight(rightEyeBlendIdx, 0.0f);
        } else {
            Log::Error("[Eyes] ERROR - missing blendshapes on {}", mesh->Name());
        }
    }
    if (!lidsWork) enableEyeBlink = false;
}

void Eyes::OnLateFrame() {
    if (mesh && !mesh->GetObject().IsActive()) return;
    if (lookAtWeight <= 0.0f) return;
    const float now = Time::Now();
    const float dt = Time::Delta();

    if (enableEyeBlink && mesh && now > nextBlinkTime) {
        const float shut = Random::Range(blinkDuration.x, blinkDuration.y);
        const bool isDouble = Random::Value() <= chanceForDoubleBlink && !lastBlinkWasDouble;
        // Remembered so that a double blink is never followed by another.
        lastBlinkWasDouble = isDouble;
        // With `shut` at 0.05, a double blink comes due 0.1 seconds from now; a single one waits 5
        // to 8 seconds more by default.
        nextBlinkTime = now + shut + (isDouble ? 2.0f * shut : Random::Range(timeBetweenBlinks.x, timeBetweenBlinks.y));
        // Only the lids' own tweens: others on this object, such as a face or a dissolve, go on.
        eyeLidTween.Cancel();
        eyeLidTween = Tweens::Value(&GetObject(), 0.0f, 100.0f, eyeLidTransition, LidsCallback())
                          .SetEase(Ease::easeInOutQuad)
                          .OnComplete({this, [this, shut] { OpenEyeLids(shut); }});
    }
    // Blinking needs no target, so it comes before this test.
    if (!lookAtTarget) return;

    if (now > nextRndTime) {
        const float glance = Random::Value();
        if (Random::Value() < blinkOnGlanceProbability) nextBlinkTime = now;
        rndOffset = glance < glanceProbability ? Random::InsideUnitSphere() : kZero;
        // Measured before the scaling below, so it stays between 0 and 1 and a wide glance may
        // last longer: the wait is 0.5 to 1 second.
        const float magnitude = Length(rndOffset);
        // Scaling by distance keeps the angle alike: at 0.2, a glance reaches up to 1 metre aside
        // at 5 metres, and 0.4 at 2.
        if (head) rndOffset *= Distance(lookAtTarget->Position(), head->Position()) * glanceMagnitude;
        nextRndTime = now + rndInterval + magnitude * Random::Value() * rndInterval;
        if (Random::Value() < longStareProbability) {
            nextRndTime += 1.0f + Random::Value() * (longStareMaxDuration - 1.0f);
        }
        if (Random::Value() < glanceChestProbability) {
            // Replaces both the glance and any long stare chosen above.
            rndOffset = {0.0f, -0.3f, 0.0f};
            nextRndTime = now + 0.5f + Random::Value() * (glanceChestMaxDuration - 0.5f);
        }
    }

    // A frame without time tells nothing of speed.
    if (dt > 0.0f) {
        for (Distraction& distraction : distractions) {
            if (!distraction.transform) continue;
            // Measured in the parent's space, so something merely carried along by its parent
            // counts as still.
            const Vec3 local = distraction.transform->LocalPosition();
            const float speed = Distance(local, distraction.lastLocalPosition) / dt;
            distraction.lastLocalPosition = local;
            if (speed > distractionVelocity) {
                distractionTransform = distraction.transform;
                minNextTime = now + rndInterval + Random::Value();
            }
        }
        const Vec3 target = lookAtTarget->Position();
        const float speed = Distance(target, lastTargetPos) / dt;
        lastTargetPos = target;
        // Tested after the distractions, so a moving target wins over them. The look then goes to
        // the target itself, without the glance offset, for 0.5 to 1.5 seconds.
        if (speed > 1.0f) {
            distractionTransform = lookAtTarget;
            minNextTime = now + rndInterval + Random::Value();
        }
    }

    Vec3 goal = lookAtTarget->Position() + rndOffset;
    if (now < minNextTime && distractionTransform) {
        goal = distractionTransform->Position();
    } else {
        distractionTransform = nullptr;
    }
    // Covers a share of the gap that grows with the frame's length: a quarter of it at 0.01
    // seconds.
    targetPosition = Lerp(targetPosition, goal, 25.0f * dt);
    if (!head) return;
    if (leftEye) LookAt(*leftEye, leftEyeForward, targetPosition);
    if (rightEye) LookAt(*rightEye, rightEyeForward, targetPosition);
}

void Eyes::LookAt(Object& eye, Vec3 axis, Vec3 position) {
    // An eye at the point itself has no way to look.
    if (!head || position == eye.Position()) return;
    const Vec3 normal = head->Rotation() * headForward;
    // The limit is taken from where the head faces now, so the eyes' range turns with the head.
    const Vec3 direction = ClampDirection(position - eye.Position(), normal, clampWeight, 2);
    const Quat turn = FromToRotation(eye.Rotation() * axis, direction);
    // The turn is in world space, so it multiplies from the left; a small weight applies only part
    // of it.
    eye.SetRotation(Lerp(kIdentity, turn, lookAtWeight) * eye.Rotation());
}

Callback<float> Eyes::LidsCallback() {
    // A lambda that holds no more than the pointer fits inside the callback, so a blink allocates nothing; a member
    // function's pointer would not.
    return {this, [this](float weight) { UpdateEyeLids(weight); }};
}

void Eyes::UpdateEyeLids(float weight) {
    if (!mesh) return;
    mesh->SetBlendShapeWeight(leftEyeBlendIdx, weight);
    mesh->SetBlendShapeWeight(rightEyeBlendIdx, weight);
}

// Kept in `eyeLidTween`, so a new blink can cancel the opening even while it waits out its delay.
void Eyes::OpenEyeLids(float blinkDuration) {
    // The lids rest a little closed until the next blink.
    eyeLidTween = Tweens::Value(&GetObject(), 100.0f, Random::Value() * 10.0f, eyeLidTransition, LidsCallback())
                      .SetEase(Ease::easeInOutQuad)
                      .SetDelay(blinkDuration);
}

}  // namespace qh
