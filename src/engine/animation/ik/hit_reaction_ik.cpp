/*
 * Turns a hit into a short curve of force for each offset of the struck collider, and applies the
 * curves just before the full body solves. Hit only records the blow and, when needed, subscribes
 * Flinch to the body's OnPreSolve. Flinch reads the curves at each solve, adds to the body's
 * offsets and turns bones directly.
 */
#include "engine/animation/ik/hit_reaction_ik.h"

#include "engine/animation/ik/bone_math.h"
#include "engine/physics/collider.h"

namespace qh {
namespace {

constexpr float kPeak = 0.2f;  // share of the duration

}  // namespace

void HitReactionIK::Offset::Describe(Type<Offset>& type) {
    QH_FIELDS(type, collider, duration);
}

void HitReactionIK::PositionOffset::Describe(Type<PositionOffset>& type) {
    QH_FIELDS(type.Base<Offset>(), head, pelvis, leftHand, rightHand);
}

void HitReactionIK::RotationOffset::Describe(Type<RotationOffset>& type) {
    QH_FIELDS(type.Base<Offset>(), degrees);
}

void HitReactionIK::Describe(Type<HitReactionIK>& type) {
    QH_FIELDS(type, ik, weight, positionOffsets, rotationOffsets);
}

Vec3 HitReactionIK::Offset::Force() const {
    const float progress = (Time::Now() - hitTime) / duration;
    // A hitTime of minus infinity makes progress infinite, so an offset never hit gives zero. The
    // negated test also catches NaN, as from 0 / 0 when the duration is zero.
    if (!(progress < 1.0f)) return kZero;
    // With a duration of 0.5 s the force climbs from carriedForce to its peak in 0.1 s, then dies
    // away until 0.5 s.
    if (progress < kPeak) return Lerp(carriedForce, force, std::sin(progress / kPeak * kPi / 2.0f));
    return force * SmoothStep(1.0f, 0.0f, InverseLerp(kPeak, 1.0f, progress));
}

void HitReactionIK::Hit(Ref<Collider> collider, Vec3 force, Vec3 point) {
    if (!IsFinite(force) || !IsFinite(point)) {
        return Log::Error("[HitReactionIK] Refused a hit that is not finite on \"{}\".", GetObject().Path());
    }
    if (!ik) ik = GetComponentInParent<FullBodyIK>();
    if (!ik || !collider) return;
    if (ik != subscribedTo) {
        if (subscribedTo) subscribedTo->OnPreSolve.Unsubscribe(this);
        ik->OnPreSolve.Subscribe(this, &HitReactionIK::Flinch);
        subscribedTo = ik;
    }

    const auto start = [&](Offset& offset) {
        if (offset.collider != collider) return;
        // Must come before the lines below, since Force works from the values that they overwrite.
        offset.carriedForce = offset.Force();
        offset.force = force;
        offset.point = point;
        offset.hitTime = Time::Now();
    };
    std::ranges::for_each(positionOffsets, start);
    std::ranges::for_each(rotationOffsets, start);
}

void HitReactionIK::Flinch() {
    if (!IsActiveAndEnabled()) return;
    FullBodyIK& body = *subscribedTo;
    for (const PositionOffset& offset : positionOffsets) {
        const Vec3 force = offset.Force() * weight;
        // A hit worn off adds zeros to offsets that are sums begun at +0, which leave them as they are.
        if (force == kZero) continue;
        body.spine.headOffset += force * offset.head;
        body.spine.pelvisOffset += force * offset.pelvis;
        body.leftArm.offset += force * offset.leftHand;
        body.rightArm.offset += force * offset.rightHand;
    }
    for (const RotationOffset& offset : rotationOffsets) {
        const Vec3 force = offset.Force() * weight;
        if (force == kZero || !offset.collider) continue;
        Object& bone = offset.collider->GetObject();
        // The axis is the lever from bone to hit point crossed with the force. At 30 degrees for a
        // unit, a force of length 0.5 turns the bone by 15.
        Turn(bone, AngleAxis(offset.degrees * Length(force), Cross(offset.point - bone.Position(), force)));
    }
}

}  // namespace qh
