#include "game/hands/hand_motion.h"

namespace qh {
namespace {

constexpr float averageTimeToKeep = 0.05f;

}  // namespace

bool HandMotion::Track(const Object& hand, Quat rigRotation, float deltaSecs) {
    const Vec3 moved = rigRotation * (hand.LocalPosition() - prevPos);
    const Quat turned = hand.Rotation() * Inverse(prevRot);
    const AngleAndAxis turn = ToAngleAxis(turned);
    Skip(hand);
    if (deltaSecs <= 0.0f) return false;

    info.currentVel = moved;
    // In the hand's frame as it was half way through the turn, not at its end: at a headset's frame rate the two are
    // alike, but a flick that takes a single long frame turns the hand some 70 degrees in it, and seen from the end
    // the stroke would look as much up as sideways.
    info.localVel = hand.InverseTransformVector(Slerp(kIdentity, turned, 0.5f) * moved);
    info.currentAcc = moved - std::exchange(prevVel, moved / deltaSecs);
    info.localAcc = hand.InverseTransformVector(info.currentAcc);
    info.currentRotVel = turn.axis * turn.angle;
    info.localRotVel = hand.InverseTransformDirection(info.currentRotVel);

    // The newest frame stays even when it alone is longer than the window: below twenty frames a second (a desk's
    // software renderer) a flick takes a single frame, and an empty window would never read one.
    window.push_back({deltaSecs, hand.Position(), info.localVel, info.currentRotVel});
    auto oldest = window.end() - 1;
    for (float secs = oldest->secs; oldest != window.begin() && (secs += oldest[-1].secs) <= averageTimeToKeep;) {
        --oldest;
    }
    window.erase(window.begin(), oldest);
    Average(hand);
    return true;
}

void HandMotion::Average(const Object& hand) {
    Vec3 summedRotation = kZero;
    info.summedVel = kZero;
    info.sumDeltaTime = 0.0f;
    for (const Sample& sample : window) {
        summedRotation += sample.turned;
        info.summedVel += sample.moved;
        info.sumDeltaTime += sample.secs;
    }
    info.localAvgVel = info.summedVel / info.sumDeltaTime;
    info.avgVel = hand.TransformVector(info.localAvgVel);
    info.avgRotVel = summedRotation / info.sumDeltaTime;
    info.localAvgRotVel = hand.InverseTransformDirection(info.avgRotVel);
}

void HandMotion::Skip(const Object& hand) {
    prevPos = hand.LocalPosition();
    prevRot = hand.Rotation();
}

void HandMotion::Reset(const Object& hand) {
    Skip(hand);
    prevVel = info.summedVel = info.avgRotVel = kZero;
    for (Sample& sample : window) sample = {sample.secs, hand.Position(), kZero, kZero};
}

}  // namespace qh
