/*
 * Plays one clip when the chosen button goes down. OnCreate finds the player and fills in a
 * missing clip; OnFrame then polls the button and sets the time until which further presses are
 * ignored.
 */
#include "game/hands/pointers/button_activated_animation.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_player.h"
#include "engine/xr/named_buttons.h"

namespace qh {
namespace {

constexpr float kRestSecs = 0.1f;
// Indexed by ButtonId, so the order must match the enum.
constexpr std::array<std::string_view, 4> kButtonNames{"Accelerator", "Brake", "Attack", "ResetPosition"};

}  // namespace

void ButtonActivatedAnimation::Describe(Type<ButtonActivatedAnimation>& type) {
    QH_FIELDS(type, button, animationClip);
}

void ButtonActivatedAnimation::OnCreate() {
    animator = GetComponent<ClipPlayer>();
    if (!animator) {
        Log::Error("[ButtonActivatedAnimation] Animation component not on this object!");
        return SetEnabled(false);
    }
    if (!animationClip) animationClip = animator->clip;
}

void ButtonActivatedAnimation::OnFrame() {
    if (!animationClip || Time::Now() <= nextCheckTime || size_t(button) >= kButtonNames.size()) return;
    if (!NamedButtons::WentDown(kButtonNames[size_t(button)])) return;
    animator->Play(animationClip->name);
    // A clip of 1.5 s blocks the button for 1.6 s.
    nextCheckTime = Time::Now() + animationClip->length + kRestSecs;
}

}  // namespace qh
