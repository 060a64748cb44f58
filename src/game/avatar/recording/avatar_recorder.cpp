/*
 * Captures the local player's head, hands and gun actions as frames and shows them on a puppet
 * avatar, live or from a clip. SetupPuppet runs once the local player has spawned, creates the
 * puppet and switches to mirroring. From then on OnFrame captures and applies frames while
 * mirroring or recording, and in the other modes shows the frame picked by playbackTime. Weapon
 * events arrive between captures and are marked on the latest frame. Playback is a routine of its
 * own that steps through frameData, and currentMode decides which of these paths is active.
 */
#include "game/avatar/avatar_recorder.h"

#include "engine/base/text/text.h"
#include "engine/net/network.h"
#include "engine/xr/controllers.h"
#include "engine/xr/headset.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

// Given to both the player and the puppet, so that a session is not cut short by damage.
constexpr float kPuppetHealth = 10000.0f;
constexpr float kPlayerEyeHeight = 1.78f;  ///< metres: a player puppet's clip stands at this height

/// A mirrored rotation: the Euler angles (x, -y, -z).
Quat Mirrored(Quat rotation) {
    // Matches the negated x of mirrored positions: a reflection across the plane x = 0 keeps the
    // turn about x and reverses those about y and z. Angles (10, 30, 5) become (10, -30, -5).
    const Vec3 angles = EulerAngles(rotation);
    return Euler(angles.x, -angles.y, -angles.z);
}

}  // namespace

void AvatarRecorder::Describe(Type<AvatarRecorder>& type) {
    QH_FIELDS(type, frameRate, recordingButton, recordInverted, deltaRecording, disableCasualMode, startSound,
              stopSound, recordingFolder, recordingPrefix, recordingType, animPose, playbackFile, playbackTime,
              puppetPrefab, puppetPrefabName, ignoreHandPoses, postReloadFramesToKeep, prefabOne, prefabTwo,
              attachPointOne, attachPointTwo, leftHandPropPose, rightHandPropPose, overrideLeftHandPose,
              overrideRightHandPose, startingOffset);
}

std::shared_ptr<AvatarRecorder::AvatarRecording> AvatarRecorder::LoadRecording(
    const std::shared_ptr<const TextAsset>& textFile) {
    if (!textFile) return nullptr;
    // Each call parses the text anew. A null file or a failed parse gives null, so callers have to
    // check.
    std::shared_ptr<AvatarRecording> recording = AvatarRecording::Parse(textFile->text);
    if (recording) recording->name = textFile->name;
    return recording;
}

// The result is cast by number to AvatarBot::CoverState, so both enums have to number these six
// poses alike. Every other pose becomes Crouched.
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
        // The qh:: prefix is needed because Button alone means this class's own enum here.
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
    // Looks in both columns, so applying the swap twice gives the first type back. Types outside
    // the table have no counterpart and stay as they are.
    for (const auto& [right, left] : kMirrors) {
        if (apt == right) return left;
        if (apt == left) return right;
    }
    return apt;
}

float AvatarRecorder::ClipTime() const {
    // While recording this is the time of the last captured frame, which can lag slightly behind
    // clipTotalTime.
    if (IsRecording() && currentFrame) return currentFrame->ftime;
    return clipTotalTime;
}

void AvatarRecorder::OnCreate() {
    AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &AvatarRecorder::HandleLocalPlayerSpawned);
}

void AvatarRecorder::OnDestroy() {
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this);
    Weapon::OnWeaponFired.Unsubscribe(this);
    Weapon::OnWeaponHolstered.Unsubscribe(this);
    Weapon::OnWeaponReload.Unsubscribe(this);
}

// The puppet.

void AvatarRecorder::HandleLocalPlayerSpawned(Ref<AvatarBase>, Vec3, Vec3) {
    SetupPuppet();
}

void AvatarRecorder::SetupPuppet() {
    thePlayer = AvatarPlayer::GetLocalAvatar();
    // Without a local avatar the subscription stays in place, and the next spawn tries again.
    if (!thePlayer) return;
    // From here on later respawns do not create a second puppet.
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this);
    thePlayer->health = kPuppetHealth;
    SpawnManager::SetSpawnGroup(SpawnGroup::All);
    if (puppetPrefabName.empty()) {
        return Log::Error(
            "[AvatarRecorder] playback avatar puppet prefab not defined. Mirroring and playback disabled!");
    }

    const Ref<Object> puppet = Network::Instantiate(puppetPrefabName, kZero, kIdentity);
    if (!puppet) return Log::Error("[AvatarRecorder] could not create the puppet {}", puppetPrefabName);
    puppet->SetName(ReplaceAll(puppet->Name(), "(Clone)", "[RECORDING]"));
    puppet->SetActive(true);
    thePuppet = puppet->GetComponentInChildren<AvatarBase>(Inactive::Include);
    if (!thePuppet) return Log::Error("[AvatarRecorder] the puppet {} is no avatar", puppetPrefabName);
    if (const Ref<AvatarBot> bot = thePuppet.As<AvatarBot>()) bot->isRecorderBot = true;
    thePuppet->health = kPuppetHealth;

    if (prefabOne) thePuppet->GiveItem(prefabOne, attachPointOne);
    if (prefabTwo) thePuppet->GiveItem(prefabTwo, attachPointTwo);
    // A prop needs a fixed grip, so hand poses must reach the puppet, and each hand with a defined
    // pose has its tracked one replaced in CaptureFrame. With both undefined the configured
    // settings stand.
    if (leftHandPropPose != HandPose::Undefined || rightHandPropPose != HandPose::Undefined) {
        ignoreHandPoses = false;
        overrideLeftHandPose = leftHandPropPose != HandPose::Undefined;
        overrideRightHandPose = rightHandPropPose != HandPose::Undefined;
    }

    // Subscribed after the puppet has its items, so events raised while equipping it are not
    // heard.
    Weapon::OnWeaponFired.Subscribe(this, &AvatarRecorder::HandleWeaponFired);
    Weapon::OnWeaponHolstered.Subscribe(this, &AvatarRecorder::HandleWeaponHolstered);
    Weapon::OnWeaponReload.Subscribe(this, &AvatarRecorder::HandleWeaponReload);
    // Reached only with a working puppet; the early returns above leave the mode unchanged.
    currentMode = Mode::Mirroring;
}

// Every frame.

void AvatarRecorder::OnFrame() {
    if (!thePlayer) return;
    const float now = Time::Now();
    if (currentMode == Mode::Mirroring || currentMode == Mode::Recording) {
        // Other rates wait for nextFrameTime, while Fps90 captures on every rendered frame.
        if (now >= nextFrameTime || frameRate == FrameRate::Fps90) {
            CaptureFrame();
            if (currentFrame) ApplyFrame(*currentFrame);
            // The enum's number serves as frames per second; a value of 30 would space captures
            // about 0.033 seconds apart.
            nextFrameTime = now + 1.0f / float(int(frameRate));
        }
        if (IsRecording()) clipCurrentTime = clipTotalTime = now - recordingStartTime;
        return;
    }
    const int count = frameData.Count();
    // Acts only when playbackTime has changed, so a resting slider does not overwrite the frames
    // that Playback applies.
    if (!thePuppet || count == 0 || playbackTime == lastPlaybackTime) return;
    // playbackTime is a percentage of the clip. With 201 frames, 50 gives floor(0.5 * 200) = 100;
    // the clamp keeps values outside 0 to 100 on the first or last frame.
    const int index = Clamp(int(std::floor(playbackTime / 100.0f * float(count - 1))), 0, count - 1);
    ApplyFrame(frameData[index]);
    lastPlaybackTime = playbackTime;
    clipCurrentTime = playbackTime / 100.0f * clipTotalTime;
}

void AvatarRecorder::CaptureFrame() {
    if (!thePlayer) return;
    AvatarFrame frame;
    frame.ftime = Time::Now() - recordingStartTime;
    frame.fbits = 0;

    float lift = 0.0f;
    if (thePuppet) {
        // Floor-level tracking measures from the ground, so the puppet's default height is taken
        // off. For a player puppet with a default height of 1.6 the lift becomes -1.6 + 1.78 =
        // 0.18. Eye and hands get the same lift, which keeps their distances to each other.
        if (Headset::Settings().trackingOrigin == TrackingOrigin::FloorLevel) lift = -thePuppet->DefaultAvatarHeight();
        if (thePuppet->IsPlayer()) lift += kPlayerEyeHeight;
    }
    const HandPose left = overrideLeftHandPose ? leftHandPropPose : thePlayer->LeftHandPose();
    const HandPose right = overrideRightHandPose ? rightHandPropPose : thePlayer->RightHandPose();
    const auto localPosition = [&](const Ref<Object>& anchor) {
        // A missing anchor counts as the origin, raised by the lift, with no rotation.
        return (anchor ? anchor->LocalPosition() : kZero) + Vec3(0.0f, lift, 0.0f);
    };
    const auto localRotation = [](const Ref<Object>& anchor) { return anchor ? anchor->LocalRotation() : kIdentity; };
    const Ref<Object> eye = thePlayer->CenterEyeAnchor();
    const Ref<Object> leftHand = thePlayer->LeftHandAnchor();
    const Ref<Object> rightHand = thePlayer->RightHandAnchor();

    if (!recordInverted) {
        frame.lhpose = left;
        frame.rhpose = right;
        frame.campos = localPosition(eye);
        frame.lhp = localPosition(leftHand);
        frame.rhp = localPosition(rightHand);
        frame.camrot = localRotation(eye);
        frame.lhr = localRotation(leftHand);
        frame.rhr = localRotation(rightHand);
    } else {
        const auto mirroredPosition = [&](const Ref<Object>& anchor) {
            const Vec3 at = localPosition(anchor);
            // Mirroring also trades the hands: a right hand at (0.3, 1.2, 0.4) is stored as the
            // left hand at (-0.3, 1.2, 0.4). Pose, position and rotation have to change sides
            // together, or a hand would get the other one's grip.
            return Vec3(-at.x, at.y, at.z);
        };
        frame.lhpose = right;
        frame.rhpose = left;
        frame.campos = mirroredPosition(eye);
        frame.camrot = Mirrored(localRotation(eye));
        frame.lhp = mirroredPosition(rightHand);
        frame.lhr = Mirrored(localRotation(rightHand));
        frame.rhp = mirroredPosition(leftHand);
        frame.rhr = Mirrored(localRotation(leftHand));
    }
    currentFrame = frame;
    // The list gets its own copy, which is why MarkCurrentFrame has to write to both.
    if (IsRecording()) frameData.Add(frame);
}

void AvatarRecorder::ApplyFrame(const AvatarFrame& frame) {
    if (thePuppet) thePuppet->SetPlaybackFrame(&frame, true, ignoreHandPoses);
}

void AvatarRecorder::MarkCurrentFrame(int bit) {
    if (!currentFrame) return;
    // Bits are added and not replaced, so a shot and a reload between two captures both survive.
    // The next capture starts again from zero.
    currentFrame->fbits |= bit;
    // The frame captured last is also the last one kept.
    if (IsRecording() && !frameData.IsEmpty()) frameData[frameData.Count() - 1].fbits |= bit;
    // Applied at once, so that the puppet acts without waiting for the next capture.
    ApplyFrame(*currentFrame);
}

// What the guns do.

void AvatarRecorder::HandleWeaponFired(Weapon& weapon, Vec3, Vec3) {
    // The event belongs to the Weapon class and not to one gun, so guns that are not first-person
    // ones are filtered out. Before the first capture there is no frame to mark.
    if (!currentFrame || !weapon.IsFirstPersonWeapon()) return;
    const bool right = GetRecordedHand(weapon) == HandID::Right;
    MarkCurrentFrame(int(right ? FrameBits::RightShotFired : FrameBits::LeftShotFired));
}

void AvatarRecorder::HandleWeaponHolstered(Weapon& weapon, Ref<AttachPoint>, bool holstered) {
    // Holstering or grabbing during playback leaves no mark on the frame.
    if (!currentFrame || !weapon.IsFirstPersonWeapon() || IsPlayingBack()) return;
    const bool right = GetRecordedHand(weapon) == HandID::Right;
    if (holstered) {
        MarkCurrentFrame(int(right ? FrameBits::RightGunHolstered : FrameBits::LeftGunHolstered));
    } else {
        MarkCurrentFrame(int(right ? FrameBits::RightGunGrabbed : FrameBits::LeftGunGrabbed));
    }
}

void AvatarRecorder::HandleWeaponReload(Weapon& weapon, ReloadStep step) {
    // Of all the reload steps only ChamberOut is marked. These are the bits that
    // AvatarAnimations::TrimReload looks for when it shortens a clip.
    if (!currentFrame || !weapon.IsFirstPersonWeapon() || step != ReloadStep::ChamberOut) return;
    const bool right = GetRecordedHand(weapon) == HandID::Right;
    MarkCurrentFrame(int(right ? FrameBits::RightGunReloaded : FrameBits::LeftGunReloaded));
}

HandID AvatarRecorder::GetRecordedHand(const Weapon& weapon) const {
    const HandID hand = weapon.WhichHand();
    // Follows the swap in CaptureFrame, so that a shot from the right gun is marked on the left
    // hand that now shows it. Undefined has no opposite and is returned as it is.
    if (!recordInverted || hand == HandID::Undefined) return hand;
    return hand == HandID::Right ? HandID::Left : HandID::Right;
}

// Playback.

void AvatarRecorder::PlayRecording() {
    if (IsRecording()) return;
    if (const Ref<AvatarBot> bot = thePuppet.As<AvatarBot>(); bot && loadedRecording) {
        bot->ChangeCoverState(AvatarBot::CoverState(int(GetCoverStateForPose(loadedRecording->animPoseHint))), false);
    }
    currentMode = Mode::Playing;
    playbackFrame = 0;
    // No frame has this index, so Playback sees a change on its first pass and applies frame 0.
    lastFramePlayed = -1;
    if (playbackCoroutine.IsRunning()) {
        std::exchange(playbackCoroutine, {}).Stop();
        return;
    }
    // The first advance comes one interval from now, which gives frame 0 its full time on screen.
    nextFrameTime = Time::Now() + 1.0f / float(int(frameRate));
    playbackCoroutine = StartRoutine(Playback());
}

Routine AvatarRecorder::Playback() {
    while (true) {
        const int count = frameData.Count();
        // With nothing to play the routine only waits.
        if (count > 0) {
            if (!IsPaused()) {
                if (Time::Now() >= nextFrameTime) {
                    // Playback loops: with 100 frames, 99 is followed by 0.
                    playbackFrame = playbackFrame + 1 >= count ? 0 : playbackFrame + 1;
                    nextFrameTime = Time::Now() + 1.0f / float(int(frameRate));
                }
            } else if (currentMode == Mode::StepFrame) {
                // Stepping stops at the last frame instead of wrapping. Falling back to Paused
                // makes each StepRecording call advance by at most one frame. This branch relies
                // on IsPaused also holding for StepFrame.
                playbackFrame = std::min(playbackFrame + 1, count - 1);
                currentMode = Mode::Paused;
            }
            if (thePuppet && playbackFrame != lastFramePlayed) {
                // The clamp guards against a frame list that has become shorter since the index
                // was set.
                ApplyFrame(frameData[Clamp(playbackFrame, 0, count - 1)]);
                lastFramePlayed = playbackFrame;
            }
            // Divides by the count, so the last of 100 frames reads 0.99 and the value does not
            // reach 1.
            playbackPosition = float(thePuppet ? playbackFrame : lastFramePlayed) / float(count);
        }
        // Waits outside the count check; without it an empty list would spin here forever. The
        // loop has no exit, so the routine runs until it is stopped.
        co_await NextFrame();
    }
}

void AvatarRecorder::PauseRecording() {
    // The routine keeps running and holds its frame. OnFrame captures only while mirroring or
    // recording, so pausing also halts capture.
    currentMode = Mode::Paused;
}

void AvatarRecorder::StepRecording() {
    // Ignored unless paused, so a step cannot interrupt mirroring or a running clip.
    if (IsPaused()) currentMode = Mode::StepFrame;
}

void AvatarRecorder::StopPlayback(bool startMirroring) {
    // The member is emptied before the old routine is stopped, so no stale handle stays behind.
    std::exchange(playbackCoroutine, {}).Stop();
    if (startMirroring) currentMode = Mode::Mirroring;
}

bool AvatarRecorder::SaveIfAvailable(std::string& assetPath) {
    StopPlayback(true);
    assetPath.clear();
    return false;
}

void AvatarRecorder::SetCoverPosition(AnimPose coverState) {
    if (const Ref<AvatarBot> bot = thePuppet.As<AvatarBot>())
        bot->ChangeCoverState(AvatarBot::CoverState(int(coverState)), false);
}

}  // namespace qh
