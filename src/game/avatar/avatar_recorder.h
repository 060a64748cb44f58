#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "engine/scene/loading/text_asset.h"
#include "game/avatar/anim_types.h"
#include "game/core/lists/fast_list.h"
#include "game/hands/hand_types.h"

namespace qh {

class AvatarBase;
class AvatarPlayer;
class AttachPoint;
class Weapon;
enum class ReloadStep;

/// Mirrors the local player's head, hands and guns onto a puppet, and plays captured frames back onto it.
class AvatarRecorder : public Component {
public:
    /// Frames per second.
    enum class FrameRate { Fps15 = 15, Fps20 = 20, Fps24 = 24, Fps30 = 30, Fps45 = 45, Fps60 = 60, Fps90 = 90 };

    /// What happened to the guns in a frame; ORed together in `AvatarFrame::fbits`. The values are stored.
    enum class FrameBits {
        None = 0,
        DeltaFrame = 1,  ///< nothing sets or reads it
        LeftShotFired = 2,
        RightShotFired = 4,
        LeftGunGrabbed = 8,
        RightGunGrabbed = 16,
        LeftGunReloaded = 32,
        RightGunReloaded = 64,
        LeftGunHolstered = 128,
        RightGunHolstered = 256,
        ReloadTrimmed = 512,  ///< a reload performance that must be kept whole
    };

    /// One frame of a performance: head and hands in the camera rig's tracking space, and what the guns did.
    struct AvatarFrame {
        bool Has(FrameBits bit) const { return (fbits & int(bit)) != 0; }
        void Set(FrameBits bit) { fbits |= int(bit); }
        void Clear(FrameBits bit) { fbits &= ~int(bit); }
        void CopyFrom(const AvatarFrame& other) { *this = other; }
        /// Takes `other`'s poses out of the space of `transform` into the world.
        void TransformTo(const AvatarFrame& other, const Object& transform);

        float ftime = 0.0f;  ///< seconds since the performance began
        int fbits = 0;       ///< FrameBits
        HandPose lhpose = HandPose::Open;
        HandPose rhpose = HandPose::Open;
        Vec3 campos = kZero;
        Quat camrot = kIdentity;
        Vec3 lhp = kZero;
        Quat lhr = kIdentity;
        Vec3 rhp = kZero;
        Quat rhr = kIdentity;
    };

    /// A performance of head and hands, frame by frame.
    struct AvatarRecording {
        bool IsValid() const { return !frameData.empty(); }
        /// Seconds: the frames at the frame rate.
        float GetLength() const;
        /// Gives the first frame the grabs that the kind wants, and moves every pose by `-deltaOffset`.
        void ConvertToDeltas(Vec3 deltaOffset, AnimType animType);

        /// Reads the stored form; null for a text that is no performance.
        static std::shared_ptr<AvatarRecording> Parse(std::string_view text);
        /// The stored form, which Parse reads back.
        std::string ToJson() const;

        std::string name;
        AnimPose animPoseHint = AnimPose::Undefined;
        FrameRate frameRate = FrameRate::Fps30;
        std::vector<AvatarFrame> frameData;
    };

    enum class Mode { Stopped, Mirroring, Recording, Playing, Paused, StepFrame };
    enum class Button { A, B, X, Y };

    static void Describe(Type<AvatarRecorder>& type);

    /// Reads a stored performance, named after its asset; null for a text that is none.
    static std::shared_ptr<AvatarRecording> LoadRecording(const std::shared_ptr<const TextAsset>& textFile);
    /// A bot's cover state, which has the values of the poses: Crouched for what is no pose of cover.
    static AnimPose GetCoverStateForPose(AnimPose pose);
    /// A button of the right controller for A and B, of the left for X and Y, that went down this frame.
    static bool WasButtonPressed(Button button);

    bool IsPlayingBack() const { return currentMode == Mode::Playing; }
    bool IsRecording() const { return currentMode == Mode::Recording; }
    bool IsMirroring() const { return currentMode == Mode::Mirroring; }
    bool IsPaused() const { return currentMode == Mode::Paused || currentMode == Mode::StepFrame; }
    Mode CurrentMode() const { return currentMode; }
    /// Seconds.
    float ClipTime() const;
    float ClipCurrentTime() const { return playbackPosition * ClipTime(); }
    Ref<AvatarBase> Puppet() const { return thePuppet; }
    int PlaybackFrame() const { return playbackFrame; }

    void PlayRecording();
    void PauseRecording();
    void StepRecording();
    void StopPlayback(bool startMirroring);
    /// Saving is not available: it returns to mirroring and gives false with an empty path.
    bool SaveIfAvailable(std::string& assetPath);
    /// Puts a bot puppet into that cover, in its own time.
    void SetCoverPosition(AnimPose coverState);
    /// The mirror of the point when capturing mirrored.
    AttachPointType GetAttachPoint(AttachPointType apt) const;
    HandID GetRecordedHand(const Weapon& weapon) const;

    FrameRate frameRate = FrameRate::Fps30;
    Button recordingButton = Button::A;
    bool recordInverted = false;
    bool deltaRecording = true;
    bool disableCasualMode = false;
    SoundRef startSound;
    SoundRef stopSound;
    std::string recordingFolder = "Avatar";
    std::string recordingPrefix;
    AnimType recordingType = AnimType::Undefined;
    AnimPose animPose = AnimPose::Undefined;
    std::shared_ptr<const TextAsset> playbackFile;
    float playbackTime = 0.0f;  ///< where to scrub to, 0 to 100
    Ref<Object> puppetPrefab;
    std::string puppetPrefabName = "Bots/Outlaw_01_Bot";  ///< empty disables the puppet
    bool ignoreHandPoses = false;
    int postReloadFramesToKeep = 15;
    Ref<Object> prefabOne;
    Ref<Object> prefabTwo;
    AttachPointType attachPointOne = AttachPointType::LeftHandAnchor;
    AttachPointType attachPointTwo = AttachPointType::RightHandAnchor;
    HandPose leftHandPropPose = HandPose::Undefined;
    HandPose rightHandPropPose = HandPose::Undefined;
    bool overrideLeftHandPose = false;
    bool overrideRightHandPose = false;
    float clipCurrentTime = 0.0f;  ///< seconds
    float clipTotalTime = 0.0f;    ///< seconds

    /// The frames captured while recording, or loaded to be played.
    FastList<AvatarFrame> frameData;
    /// Whose pose hint sets a bot puppet's cover.
    std::shared_ptr<const AvatarRecording> loadedRecording;
    Vec3 startingOffset = kZero;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnFrame() override;
    void HandleLocalPlayerSpawned(Ref<AvatarBase> avatar, Vec3 position, Vec3 forward);
    void SetupPuppet();
    void CaptureFrame();
    void ApplyFrame(const AvatarFrame& frame);
    Routine Playback();
    void HandleWeaponFired(Weapon& weapon, Vec3 position, Vec3 direction);
    void HandleWeaponHolstered(Weapon& weapon, Ref<AttachPoint> point, bool holstered);
    void HandleWeaponReload(Weapon& weapon, ReloadStep step);
    /// Sets the bit on the frame captured last, and shows it at once.
    void MarkCurrentFrame(int bit);

    Ref<AvatarPlayer> thePlayer;
    Ref<AvatarBase> thePuppet;
    float recordingStartTime = 0.0f;
    float nextFrameTime = 0.0f;
    std::optional<AvatarFrame> currentFrame;
    float lastPlaybackTime = 0.0f;
    Mode currentMode = Mode::Stopped;
    RoutineHandle playbackCoroutine;
    int playbackFrame = 0;
    float playbackPosition = 0.0f;  ///< 0 to 1
    int lastFramePlayed = -1;
};

}  // namespace qh
