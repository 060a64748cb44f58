/*
 * Switches between two menu figures, plays a gesture on the chosen one and fades one material over
 * the gesture's time. PlayGesture picks the figure and resets the clock; OnFrame advances the
 * clock and writes FadeAlpha to the material. The static PlayGestureAnim reaches the figure
 * through instance, which OnCreate sets.
 */
#include "game/ui/menus/diorama_man.h"

#include "engine/animation/animator.h"
#include "engine/base/enum.h"
#include "engine/render/components/renderer.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"

namespace qh {
void DioramaMan::Describe(Type<DioramaMan>&) {}

void DioramaMan::OnCreate() {
    sheriff = GetObject().Find("Diorama_Sheriff");
    outlaw = GetObject().Find("Diorama_Outlaw");
    if (const Ref<Renderer> renderer = GetComponentInChildren<Renderer>(Inactive::Include)) {
        material = renderer->SharedMaterial();
    }
    instance = this;
}

void DioramaMan::OnDestroy() {
    // Another figure may have taken the slot since, and its entry must stay.
    if (instance == this) instance = nullptr;
}

void DioramaMan::PlayGestureAnim(Gesture gesture, float animTime) {
    if (instance) instance->PlayGesture(gesture, animTime);
}

// Without a profile the outlaw is shown. The figure has to be chosen before getAnimator, which
// looks inside selectedCharacter.
void DioramaMan::PlayGesture(Gesture gesture, float animTime) {
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    const bool isSheriff = profile && profile->GetSelectedCharacter() == PlayerProfile::Character::Sheriff;
    selectedCharacter = isSheriff ? sheriff : outlaw;
    if (sheriff) sheriff->SetActive(isSheriff);
    if (outlaw) outlaw->SetActive(!isSheriff);
    playTime = 0.0f;
    animLength = animTime;
    if (const Ref<Animator> animator = getAnimator()) {
        // Undoes the zero speed that StopGesture leaves.
        animator->speed = 1.0f;
        animator->CrossFadeSecs(EnumName(gesture), 0.2f);
    }
}

void DioramaMan::StopGesture() {
    if (const Ref<Animator> animator = getAnimator()) animator->speed = 0.0f;
}

Ref<Animator> DioramaMan::getAnimator() const {
    return selectedCharacter ? selectedCharacter->GetComponentInChildren<Animator>(Inactive::Include) : nullptr;
}

// The factor 4 is 1 / FADE_DURATION. With animLength 2, a playTime of 0.125 gives 0.5 * 0.75 =
// 0.375, and 1.875 gives the same on the way out; past the end the clamp holds 0. A gesture under
// 0.5 seconds has no room for both fades and stays at MAX_ALPHA.
float DioramaMan::FadeAlpha() const {
    float factor = 1.0f;
    if (animLength >= 2.0f * FADE_DURATION) {
        if (playTime < FADE_DURATION) {
            factor = 4.0f * playTime;
        } else if (playTime > animLength - FADE_DURATION) {
            factor = 1.0f - 4.0f * (playTime - (animLength - FADE_DURATION));
        }
    }
    return std::clamp(factor, 0.0f, 1.0f) * MAX_ALPHA;
}

void DioramaMan::OnFrame() {
    playTime += Time::Delta();
    if (material) material->SetFloat("_Alpha", FadeAlpha());
}

}  // namespace qh
