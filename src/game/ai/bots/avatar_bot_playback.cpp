/*
 * Picks recorded animations for a bot and plays them back, bending the hands towards a target
 * during an attack. StartAttack and StartReload look up a recording and pass it to StartAnim,
 * which rewinds the playback state. UpdatePlayback then takes a frame whenever nextFrameTime has
 * come, runs it through ReprojectProxyAnchors and submits the result, reprojectedFrame. Smoothing
 * and aim carry over from frame to frame in members such as lastFrame, smoothAimPos and
 * reprojectBlendWeight.
 */
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/recording/avatar_animations.h"
#include "game/body/avatar_body.h"

namespace qh {
namespace {

using CoverState = AvatarBot::CoverState;
using AvatarRecording = AvatarRecorder::AvatarRecording;
using AvatarFrame = AvatarRecorder::AvatarFrame;
using FrameRate = AvatarRecorder::FrameRate;

// The sum is unique only if the kinds lie further apart than the poses range: 100 + 2 is clear,
// but 10 + 2 and 12 + 0 would collide.
int Key(AnimType kind, CoverState pose) {
    return static_cast<int>(kind) + static_cast<int>(pose);
}

// The turn that points a hand, held with `rotation`, along `direction`; both in the rig's frame.
Quat AimCorrection(Vec3 direction, Quat rotation, float weight) {
    // The inverse cancels the hand's own rotation, so at weight 1 the correction times `rotation`
    // is exactly LookRotation(direction). A full turn of 90 degrees at weight 0.5 gives 45.
    const Quat full = LookRotation(direction) * glm::inverse(rotation);
    return Slerp(kIdentity, full, weight);
}

}  // namespace

void AvatarBot::SetDefaultDifficultySettings() {
    targetRandomAimingAmount = 1.0f;
}

// A left or right pose without a recording falls back to the plain crouched or standing one. The
// result can still be null, which callers must handle.
std::shared_ptr<const AvatarRecording> AvatarBot::GetDefaultRecording(AnimType animPose, CoverState state,
                                                                      int& lastIndex) {
    if (!cachedAnims) return nullptr;
    std::shared_ptr<const AvatarRecording> recording = cachedAnims->GetRandom(Key(animPose, state), lastIndex);
    if (!recording) {
        if (state == CoverState::CrouchedLeft || state == CoverState::CrouchedRight) {
            recording = cachedAnims->GetRandom(Key(animPose, CoverState::Crouched), lastIndex);
        } else if (state == CoverState::StandingLeft || state == CoverState::StandingRight) {
            recording = cachedAnims->GetRandom(Key(animPose, CoverState::Standing), lastIndex);
        }
    }
    if (animPose == AnimType::Attack && showStateChanges) {
        Log::Error("[{}] Playing attack: {}", Name(), recording ? recording->name : "N/A");
    }
    return recording;
}

std::shared_ptr<const AvatarRecording> AvatarBot::GetCoverRecording(CoverState state) {
    return cachedAnims ? cachedAnims->GetRandom(Key(AnimType::Cover, state), lastCoverIdx) : nullptr;
}

std::shared_ptr<const AvatarRecording> AvatarBot::GetReloadRecording(AnimType weaponReloadType, CoverState state) {
    // Relies on the order of CoverState: whatever comes before Standing counts as crouched.
    const CoverState pose = state < CoverState::Standing ? CoverState::Crouched : CoverState::Standing;
    return cachedAnims ? cachedAnims->GetRandom(Key(weaponReloadType, pose), lastReloadIdx) : nullptr;
}

std::shared_ptr<const AvatarRecording> AvatarBot::GetGrabWeaponRecording() {
    return cachedAnims ? cachedAnims->GetRandom(Key(AnimType::Pickup, CoverState::Standing), lastGrabIdx) : nullptr;
}

std::shared_ptr<const AvatarRecording> AvatarBot::GetAttackRecording(AnimType weaponAnimType, CoverState state) {
    const CoverState pose = state < CoverState::Standing ? CoverState::Crouched : CoverState::Standing;
    return cachedAnims ? cachedAnims->GetRandom(Key(weaponAnimType, pose), lastAttackIdx) : nullptr;
}

bool AvatarBot::StartAttack() {
    std::shared_ptr<const AvatarRecording> recording =
        GetDefaultRecording(currentWeaponAttackType, CurrentCoverState(), lastAttackIdx);
    isReloadPlaying = false;
    // Both flags are settled before the early return, so a failed start clears them but leaves
    // currentRecording as it was.
    isAttackPlaying = recording != nullptr;
    if (!recording) return false;
    StartAnim(recording);
    return true;
}

bool AvatarBot::StartReload() {
    std::shared_ptr<const AvatarRecording> recording =
        GetDefaultRecording(currentWeaponReloadType, CurrentCoverState(), lastReloadIdx);
    isAttackPlaying = false;
    isReloadPlaying = recording != nullptr;
    if (!recording) return false;
    StartAnim(recording);
    return true;
}

void AvatarBot::StartAnim(const std::shared_ptr<const AvatarRecording>& recording) {
    currentRecording = recording;
    recordingStartTime = Time::Now();
    // Zero makes the next UpdatePlayback show frame 0 without waiting.
    nextFrameTime = 0.0f;
    frameIdx = 0;
    smoothingFactor = defaultSmoothingFactor;
    SetBotIK(recording != nullptr);
    if (recording) LogRecordingHistory(*recording);
}

float AvatarBot::CalculateNextFrame(FrameRate frameRate) const {
    // With a time scale of 1 and a frame rate value of 30 the next frame is due in about 0.033 s;
    // a scale of 2 doubles that.
    return Time::Now() + animFrameTimeScale / static_cast<float>(frameRate);
}

void AvatarBot::LogRecordingHistory(const AvatarRecording& recording) {
    // The counter keeps growing and the remainder picks the slot, so the oldest entry is
    // overwritten once the ring is full.
    std::string& entry = recordingHistory[recordingsLogged++ % kRecordingHistoryLength];
    entry.clear();
    fmt::format_to(std::back_inserter(entry), "{}:\t{}", recording.frameData.size(), recording.name);
}

std::vector<std::string> AvatarBot::RecordingHistory() const {
    const size_t count = std::min(recordingsLogged, kRecordingHistoryLength);
    std::vector<std::string> history;
    history.reserve(count);
    // Runs from oldest to newest. With a length of 8 and 10 recordings logged, i goes from 2 to 9
    // and reads slots 2 to 7, then 0 and 1.
    for (size_t i = recordingsLogged - count; i < recordingsLogged; ++i) {
        history.push_back(recordingHistory[i % kRecordingHistoryLength]);
    }
    return history;
}

std::string AvatarBot::CurrentRecordingInfo() const {
    if (!currentRecording) return "n/a";
    return fmt::format("{} ({}/{})", currentRecording->name, frameIdx, currentRecording->frameData.size());
}

void AvatarBot::UpdatePlayback() {
    if (!currentRecording) {
        isReloadPlaying = false;
        isAttackPlaying = false;
        UpdateHandPoses();
        return;
    }
    if (Time::Now() < nextFrameTime) return;
    const std::vector<AvatarFrame>& frames = currentRecording->frameData;
    if (frameIdx >= static_cast<int>(frames.size())) {
        // Dropped before GotoNextState, because clearing it afterwards would wipe out a recording
        // started by the state change.
        currentRecording = nullptr;
        GotoNextState();
        return;
    }
    ReprojectProxyAnchors(frames[frameIdx++]);
    SetPlaybackFrame(&reprojectedFrame, targetIsVisible, false);
    // Counted from now rather than from the time the frame was due, so a late update delays the
    // remaining frames and skips none.
    nextFrameTime = CalculateNextFrame(currentRecording->frameRate);
}

Vec3 AvatarBot::GetTargetAimingOffset() {
    return Lerp(kZero, aimingOffset, Random::Value());
}

void AvatarBot::ReprojectProxyAnchors(const AvatarFrame& frame) {
    const float now = Time::Now();
    const float delta = Time::Delta();
    const float follow = delta * frameInterpolationSpeed;
    reprojectedFrame.CopyFrom(frame);
    reprojectedFrame.campos = Lerp(lastFrame.campos, frame.campos, follow);
    reprojectedFrame.lhp = Lerp(lastFrame.lhp, frame.lhp, follow);
    reprojectedFrame.rhp = Lerp(lastFrame.rhp, frame.rhp, follow);
    reprojectedFrame.camrot = Slerp(lastFrame.camrot, frame.camrot, follow);
    reprojectedFrame.lhr = Slerp(lastFrame.lhr, frame.lhr, follow);
    reprojectedFrame.rhr = Slerp(lastFrame.rhr, frame.rhr, follow);
    // Saved before the aim is applied. Otherwise the next frame would be blended from hands
    // already bent, and the correction would build up.
    lastFrame.CopyFrom(reprojectedFrame);

    const Ref<AvatarBody> body = Body();
    const Ref<Object> rig = body ? body->cameraRigProxy : nullptr;
    if (!rig) return;
    const Vec3 rigPosition = rig->Position();

    const Ref<Object> aimAt = targetOverride ? targetOverride : target.GetAimingTransform();
    // A change of aim, including to or from none, restarts the clock by which the aim improves.
    if (aimAt != lastAimAt) {
        lastAimAquisitionTime = now;
        lastAimAt = aimAt;
    }
    float errorSize = targetRandomAimingAmount;
    if (aimAt) {
        // Both distances are squared: with a limit of 100, a target 5 m away gives 25 / 100, so
        // the curve is read at 0.25 and not at 0.5.
        const float distance = SqrDistance(aimAt->Position(), rigPosition);
        if (distance < minAimingImprovementDistSquared) {
            errorSize *= aimAdjustModifier.Evaluate(std::clamp(distance / minAimingImprovementDistSquared, 0.0f, 1.0f));
        }
    }
    aimRandomOffset = Lerp(aimRandomOffset, aimRandomTarget, delta * targetRandomSpeed);
    if (now > nextAimRandomTime) {
        // The longer the same target is held, the smaller the error. At a speed of 0.5 it is
        // halved after 1 s and gone after 2 s, where the cap keeps it from turning negative.
        const float improvement = std::min((now - lastAimAquisitionTime) * improveAimingSpeed, 1.0f);
        aimRandomTarget = Random::InsideUnitSphere() * errorSize * (1.0f - improvement);
        nextAimRandomTime = now + Random::Range(0.1f, 0.4f);
        targetAimingOffset = GetTargetAimingOffset();
    }
    if (aimAt) {
        // Interpolates the offset from the rig, so the aim point swings round the bot instead of
        // cutting straight across to a new target.
        smoothAimPos = rigPosition + Slerp(smoothAimPos - rigPosition,
                                           aimAt->Position() + aimRandomOffset - rigPosition, delta * aimSmoothSpeed);
    }
    const bool aiming = (botState == BotState::Attacking || isAttackPlaying) && aimAt;
    // Eases the correction in and out. After an attack the weight takes time to fall, so the hands
    // return gradually to the recorded pose.
    reprojectBlendWeight = SmoothDamp(reprojectBlendWeight, aiming ? 1.0f : 0.0f, blendV, blendAttackTime, delta);
    if (reprojectBlendWeight <= 0.0f) return;

    const Vec3 aimPoint =
        unmodifiedTargetOverride ? unmodifiedTargetOverride->Position() : smoothAimPos + targetAimingOffset;
    lastAimPosition = aimPoint;
    if (body->centerEyeProxy) {
        const Quat look = LookRotation(aimPoint - body->centerEyeProxy->Position());
        // The rig turns before the hand corrections are worked out, since those convert the aim
        // direction into the rig's frame.
        rig->SetRotation(Slerp(rig->Rotation(), look, delta * aimSmoothSpeed));
    }
    const auto bend = [&](Vec3& position, Quat& rotation, Quat correction) {
        // Turns the hand about the recorded camera position. With the camera at (0, 1, 0) and a
        // hand at (0, 1, 1), a yaw of 90 degrees moves the hand to (1, 1, 0).
        position = reprojectedFrame.campos + correction * (position - reprojectedFrame.campos);
        rotation = correction * rotation;
    };
    const auto correctionFor = [&](const Ref<Object>& proxy, Quat rotation) {
        const Vec3 from = proxy ? proxy->Position() : rigPosition;
        return AimCorrection(rig->InverseTransformDirection(aimPoint - from), rotation, reprojectBlendWeight);
    };
    const Quat right = correctionFor(body->rightHandProxy, reprojectedFrame.rhr);
    // With a pickup both hands share one correction and one pivot, so they move as a rigid pair
    // and keep their grip relative to each other.
    const Quat left = currentPickupWeapon ? right : correctionFor(body->leftHandProxy, reprojectedFrame.lhr);
    bend(reprojectedFrame.rhp, reprojectedFrame.rhr, right);
    bend(reprojectedFrame.lhp, reprojectedFrame.lhr, left);
}

}  // namespace qh
