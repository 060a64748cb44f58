#include "game/avatar/avatar_recorder.h"

#include "engine/xr/controllers.h"

namespace qh {

void AvatarRecorder::Describe(Type<AvatarRecorder>& type) {
    type.Field("frameRate", &AvatarRecorder::frameRate)
        .Field("recordingButton", &AvatarRecorder::recordingButton)
        .Field("recordInverted", &AvatarRecorder::recordInverted)
        .Field("deltaRecording", &AvatarRecorder::deltaRecording)
        .Field("disableCasualMode", &AvatarRecorder::disableCasualMode)
        .Field("startSound", &AvatarRecorder::startSound)
        .Field("stopSound", &AvatarRecorder::stopSound)
        .Field("recordingFolder", &AvatarRecorder::recordingFolder)
        .Field("recordingPrefix", &AvatarRecorder::recordingPrefix)
        .Field("recordingType", &AvatarRecorder::recordingType)
        .Field("animPose", &AvatarRecorder::animPose)
        .Field("playbackFile", &AvatarRecorder::playbackFile)
        .Field("playbackTime", &AvatarRecorder::playbackTime)
        .Field("puppetPrefab", &AvatarRecorder::puppetPrefab)
        .Field("puppetPrefabName", &AvatarRecorder::puppetPrefabName)
        .Field("ignoreHandPoses", &AvatarRecorder::ignoreHandPoses)
        .Field("postReloadFramesToKeep", &AvatarRecorder::postReloadFramesToKeep)
        .Field("prefabOne", &AvatarRecorder::prefabOne)
        .Field("prefabTwo", &AvatarRecorder::prefabTwo)
        .Field("attachPointOne", &AvatarRecorder::attachPointOne)
        .Field("attachPointTwo", &AvatarRecorder::attachPointTwo)
        .Field("leftHandPropPose", &AvatarRecorder::leftHandPropPose)
        .Field("rightHandPropPose", &AvatarRecorder::rightHandPropPose)
        .Field("overrideLeftHandPose", &AvatarRecorder::overrideLeftHandPose)
        .Field("overrideRightHandPose", &AvatarRecorder::overrideRightHandPose)
        .Field("startingOffset", &AvatarRecorder::startingOffset);
}

std::shared_ptr<AvatarRecorder::AvatarRecording> AvatarRecorder::LoadRecording(
    const std::shared_ptr<const TextAsset>& textFile) {
    if (!textFile) return nullptr;
    std::shared_ptr<AvatarRecording> recording = AvatarRecording::Parse(textFile->text);
    if (recording) recording->name = textFile->name;
    return recording;
}

AnimPose AvatarRecorder::GetCoverStateForPose(AnimPose pose) {
    switch (pose) {
        case AnimPose::Crouched:
        case AnimPose::CrouchedLeft:
        case AnimPose::CrouchedRight:
        case AnimPose::Standing:
        case AnimPose::StandingLeft:
        case AnimPose::StandingRight: return pose;
        default: return AnimPose::Crouched;
    }
}

bool AvatarRecorder::WasButtonPressed(Button button) {
    switch (button) {
        case Button::A: return Controllers::WentDown(Controller::Right, qh::Button::One);
        case Button::B: return Controllers::WentDown(Controller::Right, qh::Button::Two);
        case Button::X: return Controllers::WentDown(Controller::Left, qh::Button::One);
        case Button::Y: return Controllers::WentDown(Controller::Left, qh::Button::Two);
    }
    return false;
}

AttachPointType AvatarRecorder::GetAttachPoint(AttachPointType apt) const {
    if (!recordInverted) return apt;
    constexpr std::pair<AttachPointType, AttachPointType> kMirrors[] = {
        {AttachPointType::RightHolster, AttachPointType::LeftHolster},
        {AttachPointType::RightHand, AttachPointType::LeftHand},
        {AttachPointType::RightHandAnchor, AttachPointType::LeftHandAnchor},
        {AttachPointType::FirstPersonRightHand, AttachPointType::FirstPersonLeftHand},
        {AttachPointType::ThirdPersonRightHolster, AttachPointType::ThirdPersonLeftHolster},
    };
    for (const auto& [right, left] : kMirrors) {
        if (apt == right) return left;
        if (apt == left) return right;
    }
    return apt;
}

float AvatarRecorder::ClipTime() const {
    if (IsRecording() && currentFrame) return currentFrame->ftime;
    return clipTotalTime;
}

void AvatarRecorder::OnCreate() {
    Unbuilt();
}

void AvatarRecorder::OnDestroy() {}

void AvatarRecorder::OnFrame() {
    Unbuilt();
}

void AvatarRecorder::PlayRecording() {
    Unbuilt();
}

void AvatarRecorder::PauseRecording() {
    currentMode = Mode::Paused;
}

void AvatarRecorder::StepRecording() {
    if (IsPaused()) currentMode = Mode::StepFrame;
}

void AvatarRecorder::StopPlayback(bool startMirroring) {
    playbackCoroutine.Stop();
    playbackCoroutine = {};
    if (startMirroring) currentMode = Mode::Mirroring;
}

bool AvatarRecorder::SaveIfAvailable(std::string& assetPath) {
    StopPlayback(true);
    assetPath.clear();
    return false;
}

void AvatarRecorder::SetCoverPosition(AnimPose) {
    Unbuilt();
}

HandID AvatarRecorder::GetRecordedHand(const Weapon&) const {
    Unbuilt();
    return HandID::Undefined;
}

}  // namespace qh
