#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"

namespace qh {

class Animator;
class AudioClip;
class Renderer;

/// The host's figure at a station: it pops up, talks, keeps its eyes on the player's head and shrinks away. Content
/// drives it; it is this client's alone.
class UndertakerRooms : public Component {
public:
    enum class AnimState { Show = 0, Welcome = 1, JoinRequest = 2, AmbientChatter = 3, StartSession = 4, Hide = 5 };

    static void Describe(Type<UndertakerRooms>& type);

    void Show();
    void Hide();
    /// While hidden, everything but Show is ignored.
    void PlayAnim(AnimState anim);
    /// Stays off without both eyes.
    void EnableEyeGazing(bool enable);
    void ShowModels(bool show);
    /// Zero sends the eyes back to where they were made.
    void LookAt(Vec3 pos);

    bool IsVisible() const { return visible; }
    bool AllowGazing() const { return allowGazing; }
    Ref<Object> Pivot() const { return pivot; }

    Vec3 visibleScale{1.2f, 1.2f, 1.2f};
    bool enableEyeGazing = true;
    Vec3 eyeOffsetAngles{0.0f, 90.0f, 13.0f};  ///< degrees, after aiming an eye, to suit the eye models
    Ref<Object> leftEye;
    Ref<Object> rightEye;
    SoundPriority voSoundPriority = SoundPriority::High;
    std::shared_ptr<AudioClip> showSoundFX, hideSoundFX;
    std::shared_ptr<AudioClip> welcomeVO, joinRequestVO, ambientChatterVO, startSessionVO;
    float showHideAnimLengthSecs = 1.0f;
    float crossFadeSecs = 0.25f;
    float hideDelay = 0.65f;  ///< seconds from the start of hiding until the figure shrinks

    static constexpr float kScaleSpeed = 5.0f;  ///< units of scale a second

private:
    void OnCreate() override;
    void OnLateFrame() override;

    void DelayedShow();
    void DelayedScaleToZero();
    void DelayedHide();
    void PlayClip(const std::shared_ptr<AudioClip>& clip) const;

    Ref<Animator> animator;
    std::vector<Ref<Renderer>> renderers;
    Ref<Object> pivot;
    Ref<Object> gazeTarget;
    Quat originalLeftEyeRotation = kIdentity;
    Quat originalRightEyeRotation = kIdentity;
    bool visible = false;
    bool allowGazing = false;
    Vec3 targetScale = kZero;
};

}  // namespace qh
