/*
 * Four independent debug components that answer input or a render hook: a click on a collider
 * plays a sound, a material is applied to the rendered image, controller buttons play haptic
 * clips, and a named button plays an animation forwards and backwards by turns.
 */
#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_player.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/render/assets/material.h"
#include "engine/render/graphics.h"
#include "engine/window/keys.h"
#include "engine/xr/controllers.h"
#include "engine/xr/haptics.h"
#include "engine/xr/named_buttons.h"
#include "game/hands/haptics_manager.h"
#include "game/presentation/debug/test_scripts.h"

namespace qh {
namespace {

constexpr float kClickRange = 10000.0f;  ///< metres

// Fires on the frame of the press, not while the button is held. A button without a clip does
// nothing.
void Buzz(const std::shared_ptr<AudioClip>& clip, Controller controller, Button button) {
    if (clip && Controllers::WentDown(controller, button)) {
        Haptics::Preempt(controller, HapticsManager::VibrationOf(*clip));
    }
}

}  // namespace

void ClickAndPlay::OnCreate() {
    if (const Ref<SpatialAudioSource> spatial = GetComponent<SpatialAudioSource>()) spatial->reflections = false;
    source = GetComponent<AudioSource>();
    col = GetComponent<Collider>();
}

void ClickAndPlay::OnFrame() {
    if (!Keys::WentDown(KeyCode::MouseLeft)) return;
    Log::Info("button down");
    const Ref<Camera> camera = Camera::Main();
    if (!camera || !col) return;
    // Tests this collider alone, so objects in front of it do not block the click.
    if (!col->Raycast(camera->ViewportToRay(Cursor::ViewportPosition()), kClickRange)) return;
    Log::Info("HIT");
    if (source) source->Play();
}

void PostFXTestBehaviour::Describe(Type<PostFXTestBehaviour>& type) {
    QH_FIELDS(type, invertColorMaterial);
}

bool PostFXTestBehaviour::OnRenderImage(const RenderTexture& source, RenderTexture& target) {
    // False tells the caller that nothing was written to the target.
    if (!invertColorMaterial || !IsEnabled()) return false;
    Graphics::Blit(source, target, *invertColorMaterial);
    return true;
}

void HapticsTester::Describe(Type<HapticsTester>& type) {
    QH_FIELDS(type, buttonA_Clip, buttonB_Clip, buttonX_Clip, buttonY_Clip);
}

void HapticsTester::OnFrame() {
    Buzz(buttonA_Clip, Controller::Right, Button::One);
    Buzz(buttonB_Clip, Controller::Right, Button::Two);
    Buzz(buttonX_Clip, Controller::Left, Button::One);
    Buzz(buttonY_Clip, Controller::Left, Button::Two);
}

void PlayAnimButton::Describe(Type<PlayAnimButton>& type) {
    QH_FIELDS(type, buttonName, animClip, startingDirection);
}

void PlayAnimButton::OnCreate() {
    animator = GetComponentInChildren<ClipPlayer>();
    direction = startingDirection;
}

void PlayAnimButton::OnFrame() {
    // A press during playback is dropped, not queued.
    if (isAnimating || !animator || !animClip || !NamedButtons::WentDown(buttonName)) return;
    // A negative speed plays it back from its end.
    if (!animator->Play(animClip->name, direction)) return;
    isAnimating = true;
    CallAfter(animClip->length, &PlayAnimButton::OnFinishedAnimating);
}

// Turns round only after the clip's length has passed: a starting direction of 1 gives 1, -1, 1 on
// successive presses.
void PlayAnimButton::OnFinishedAnimating() {
    isAnimating = false;
    direction = -direction;
}

}  // namespace qh
