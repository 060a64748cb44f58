#include "game/hands/hand_motion.h"

namespace qh {
namespace {

constexpr float averageTimeToKeep = 0.05f;

}  // namespace

bool HandMotion::Track(const Object& hand, Quat rigRotation, float deltaSecs) {
    const Vec3 moved = rigRotation * (hand.LocalPosition() - prevPos);
    const AngleAndAxis turn = ToAngleAxis(hand.Rotation() * Inverse(prevRot));
    Skip(hand);
    if (deltaSecs <= 0.0f) return false;

    info.currentVel = moved;
    info.localVel = hand.InverseTransformVector(moved);
    info.currentAcc = moved - std::exchange(prevVel, moved / deltaSecs);
    info.localAcc = hand.InverseTransformVector(info.currentAcc);
    info.currentRotVel = turn.axis * turn.angle;
    info.localRotVel = hand.InverseTransformDirection(info.currentRotVel);

    window.push_back({deltaSecs, hand.Position(), info.localVel, info.currentRotVel});
    auto oldest = window.end();
    for (float secs = 0.0f; oldest != window.begin() && (secs += oldest[-1].secs) <= averageTimeToKeep;) --oldest;
    window.erase(window.begin(), oldest);
    if (window.empty()) return false;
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
