#include <algorithm>

#include "engine/xr/controllers.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/presentation/visibility/occlusion_manager.h"

namespace qh::ActionFlowData {
namespace {

/// Samples are spaced as if at least this many were wanted.
constexpr int kMinSpacedSamples = 3;
constexpr float kFeetPerMetre = 3.28f;

void Place(Object& object, const Object& at) {
    object.SetPosition(at.Position());
    object.SetRotation(at.Rotation());
}

// Cameras and tracking space, all on this client alone.

/// Switch to another scene camera
struct SwitchCamera : ActionNode {
    static void Describe(Type<SwitchCamera>& type) { QH_FIELDS(type.Base<ActionNode>(), cameraType); }

    Status OnExecute() override {
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) local->SwitchCameraTo(cameraType);
        return MarkCompleted();
    }

    CameraType cameraType = CameraType::Main;
};

/// Disable the main scene camera for spectator mode
struct DisableMainCamera : ActionNode {
    static void Describe(Type<DisableMainCamera>& type) { QH_FIELDS(type.Base<ActionNode>(), cameraType); }

    Status OnExecute() override {
        if (const Ref<SceneCamera> camera = SceneCamera::Find(cameraType)) camera->GetObject().SetActive(false);
        return MarkCompleted();
    }

    CameraType cameraType = CameraType::Main;
};

/// Moves the camera and optionally resets the orientation. A rig is moved so that the eyes, wherever they are in the
/// room, land on the target.
struct SetCameraPosition : ActionNode {
    static void Describe(Type<SetCameraPosition>& type) {
        QH_FIELDS(type.Base<ActionNode>(), targetTransform, targetCamera, syncSpectator, resetOrientation,
                  occlusionZone);
    }

    Status OnExecute() override {
        const Ref<Object> target = targetTransform.Get();
        if (!target) return FailWith("[SetCameraPosition] Error - missing target transform on {}", Agent().Name());
        const Ref<SceneCamera> camera = SceneCamera::Find(targetCamera);
        const Ref<TrackedRig> rig = camera ? camera->cameraRig : nullptr;
        if (!camera || (targetCamera != CameraType::Spectator && !(rig && rig->centerEyeAnchor)))
            return FailWith("[SetCameraPosition] Error - invalid targetCamera on {}", Agent().Name());
        if (targetCamera == CameraType::Spectator) {
            Place(camera->GetObject(), *target);
            return MarkCompleted();
        }
        Object& root = rig->GetObject();
        root.SetPosition(root.Position() + target->Position() - rig->centerEyeAnchor->Position());
        root.SetRotation(target->Rotation());
        if (resetOrientation) Headset::Recenter();
        if (syncSpectator) {
            if (const Ref<SceneCamera> spectator = SceneCamera::Find(CameraType::Spectator)) {
                Place(spectator->GetObject(), *target);
            }
        }
        if (!occlusionZone.empty()) OcclusionManager::SwitchToZone(occlusionZone);
        return MarkCompleted();
    }

    Bindable<Ref<Object>> targetTransform;
    CameraType targetCamera = CameraType::Main;
    bool syncSpectator = false;
    bool resetOrientation = true;
    std::string occlusionZone;
};

/// Reset the tracker orientation
struct ResetOrientation : ActionNode {
    Status OnExecute() override {
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) {
            local->ResetCameraPosition();
        } else {
            Headset::Recenter();
        }
        return MarkCompleted();
    }
};

/// Check to see if the specified hmd or controller pose is valid
struct CheckPoseIsValid : ActionNode {
    enum class ValidDevice { Hmd, LeftController, RightController };

    static void Describe(Type<CheckPoseIsValid>& type) { QH_FIELDS(type.Base<ActionNode>(), device); }

    Status OnExecute() override {
        isValid = device == ValidDevice::Hmd ? Headset::IsPositionTracked() : IsTracked(Hand());
        return MarkCompleted();
    }

    void EnumerateExecutableConnections(NodeList& nodes) override {
        if (OutLinks().size() < 2) {
            MarkFailure();
            return;
        }
        FollowLink(isValid ? 0 : 1, nodes);
    }

    Controller Hand() const { return device == ValidDevice::LeftController ? Controller::Left : Controller::Right; }
    static bool IsTracked(Controller controller) {
        return Controllers::IsPositionTracked(controller) && Controllers::IsOrientationTracked(controller);
    }

    ValidDevice device = ValidDevice::Hmd;
    bool isValid = false;
};

// Measuring the player.

/// Query the camera height to set the default player's height. Samples the eyes over a short time and keeps the
/// mean, trimmed on request, and never below `minimumHeight`.
struct QueryCameraHeight : ActionWaitNode {
    struct SampleAvatarHeights;

    static void Describe(Type<QueryCameraHeight>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), centerEyeAnchor, reorientFirst, floorHeight, minimumHeight,
                  sampleTimeSecs, numSamples, throwOutHighestAndLowest, playerHeightVariable);
    }

    Status OnExecute() override {
        if (!IsRunning()) {
            if (!centerEyeAnchor || playerHeightVariable.IsUnset())
                return FailWith("[QueryCameraHeight] Error - invalid set up");
            // Each measurement stands alone, even when an earlier one was broken off.
            samples.clear();
            timeStep = sampleTimeSecs / float(std::max(numSamples, kMinSpacedSamples));
            finishTime = GameTime() + sampleTimeSecs;
            SampleHeight();
            return MarkRunning();
        }
        if (!IsFinished()) {
            if (GameTime() > nextSampleTime) SampleHeight();
            return status;
        }
        const float height = CalculateAverage();
        playerHeightVariable.Set(height);
        Log::Info("[QueryCameraHeight] PLAYER HEIGHT = {}", height);
        return MarkCompleted();
    }

    /// An eye that has gone since the start gives no more samples.
    void SampleHeight() {
        if (!centerEyeAnchor) return;
        const float height = centerEyeAnchor->Position().y - floorHeight;
        samples.push_back(height);
        Log::Info("[QueryCameraHeight] Sample height = {:.2f}", height);
        nextSampleTime = GameTime() + timeStep;
    }

    float CalculateAverage() {
        std::ranges::sort(samples);
        if (throwOutHighestAndLowest && samples.size() >= 3) {
            samples.pop_back();
            samples.erase(samples.begin());
        }
        if (samples.empty()) return minimumHeight;
        float sum = 0.0f;
        for (const float sample : samples) sum += sample;
        return std::max(sum / float(samples.size()), minimumHeight);
    }

    Ref<Object> centerEyeAnchor;
    bool reorientFirst = false;  ///< not read
    float floorHeight = 0.0f;    ///< metres, in the world
    float minimumHeight = 1.78f;
    float sampleTimeSecs = 2.0f;
    int numSamples = 6;
    bool throwOutHighestAndLowest = false;
    Bindable<float> playerHeightVariable{1.78f};  ///< meant to name a variable; a constant keeps the result

    std::vector<float> samples;   ///< metres, of this run
    float timeStep = 0.4f;        ///< seconds between samples
    float nextSampleTime = 0.0f;  ///< on the scaled clock
};

/// Every player's avatar measures its own height over the same time.
struct QueryCameraHeight::SampleAvatarHeights : ActionWaitNode {
    static void Describe(Type<SampleAvatarHeights>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), minimumHeight, maximumHeight, sampleTimeSecs, numSamples,
                  throwOutHighestAndLowest, setAvatarHeights);
    }

    Status OnExecute() override {
        if (!IsRunning()) {
            ForEachAvatar([](AvatarPlayer& avatar) { avatar.ClearAvatarHeightSamples(); });
            timeStep = sampleTimeSecs / float(std::max(numSamples, kMinSpacedSamples));
            finishTime = GameTime() + sampleTimeSecs;
            SampleHeight();
            return MarkRunning();
        }
        if (!IsFinished()) {
            if (GameTime() > nextSampleTime) SampleHeight();
            return status;
        }
        ForEachAvatar(
            [this](AvatarPlayer& avatar) { avatar.CalculateAvatarHeight(throwOutHighestAndLowest, setAvatarHeights); });
        return MarkCompleted();
    }

    void SampleHeight() {
        ForEachAvatar([this](AvatarPlayer& avatar) { avatar.SampleAvatarHeight(minimumHeight, maximumHeight); });
        nextSampleTime = GameTime() + timeStep;
    }

    template <class F>
    static void ForEachAvatar(F&& act) {
        const FastList<Ref<AvatarPlayer>> players = AvatarPlayer::allPlayers;  // a copy, for handlers that re-enter
        for (const Ref<AvatarPlayer>& avatar : players) {
            if (avatar) act(*avatar);
        }
    }

    float minimumHeight = 1.6f;  ///< metres
    float maximumHeight = 1.9f;
    float sampleTimeSecs = 2.0f;
    int numSamples = 6;
    bool throwOutHighestAndLowest = true;
    bool setAvatarHeights = true;

    float timeStep = 0.4f;
    float nextSampleTime = 0.0f;
};

/// Keeps the eyes' height current in two variables for as long as its flow runs, beside the flow's other branches.
struct GetEyeHeight : ActionNode {
    static void Describe(Type<GetEyeHeight>& type) { QH_FIELDS(type.Base<ActionNode>(), heightInMeters, heightInFeet); }

    Status OnExecute() override {
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        const Ref<TrackedRig> rig = local ? local->CameraRig() : SceneCamera::FindCameraRig(CameraType::Main);
        if (rig && rig->centerEyeAnchor) {
            const float height = rig->centerEyeAnchor->Position().y;
            heightInMeters.Set(height);
            heightInFeet.Set(height * kFeetPerMetre);
        }
        return MarkRunning();
    }

    Bindable<float> heightInMeters{0.0f};
    Bindable<float> heightInFeet{0.0f};
};

// The screen.

/// Fades every screen fader that is not under direct control, with the game's volume on request.
template <class Self, Fade direction>
struct ScreenFade : ActionWaitNode {
    static void Describe(Type<Self>& type) {
        QH_FIELDS(type.template Base<ActionWaitNode>(), fadeColor, fadeTime, fadeAudio);
    }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        const float secs = fadeTime.Get();
        ScreenFader::StartFade(direction, fadeColor.Get(), secs, 0.0f, fadeAudio);
        return WaitFor(secs);
    }

    Bindable<Color> fadeColor{kBlack};
    Bindable<float> fadeTime{0.75f};  ///< seconds
    bool fadeAudio = true;
};

/// This action will fade in the camera
struct FadeIn : ScreenFade<FadeIn, Fade::In> {};
/// This action will fade out the camera
struct FadeOut : ScreenFade<FadeOut, Fade::Out> {};

/// Flash the screen the specified color
struct FlashScreen : ActionWaitNode {
    static void Describe(Type<FlashScreen>& type) { QH_FIELDS(type.Base<ActionWaitNode>(), flashColor, flashTime); }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        const float secs = flashTime.Get();
        GameManager::FlashScreen(flashColor.Get(), secs);
        return WaitFor(secs);
    }

    Bindable<Color> flashColor{kWhite};
    Bindable<float> flashTime{0.5f};  ///< seconds
};

/// Destroy the splash screen objects if they exist
struct EndSplashScreen : ActionNode {
    Status OnExecute() override {
        Destroy(Scenes::FindObject("__StartUp__"));
        return MarkCompleted();
    }
};

// Stand-ins for a render view that this game does not have, so that flows that use them still load.

struct OmbrelFade : ActionNode {
    enum class OmbrelFadeType { FadeIn, FadeOut };

    static void Describe(Type<OmbrelFade>& type) { QH_FIELDS(type.Base<ActionNode>(), fadeMode, fadeTime); }

    OmbrelFadeType fadeMode = OmbrelFadeType::FadeIn;
    float fadeTime = 4.0f;
};

/// Checks to see if Ombrel is currently drawing: never, so the flow always goes on by the second link.
struct IsOmbrelActive : ActionBranchedNode {
    Status OnExecute() override { return Branch(false); }
};

}  // namespace

void RegisterCameraNodes() {
    RegisterNodes<SwitchCamera, DisableMainCamera, SetCameraPosition, ResetOrientation, CheckPoseIsValid,
                  QueryCameraHeight, GetEyeHeight, FadeIn, FadeOut, FlashScreen, EndSplashScreen, OmbrelFade,
                  IsOmbrelActive>();
    RegisterNodeAs<QueryCameraHeight::SampleAvatarHeights>("QueryCameraHeight.SampleAvatarHeights");
}

}  // namespace qh::ActionFlowData
