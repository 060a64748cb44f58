/*
 * Turns the watched item's forced highlight into animator triggers, one for each change, with a
 * flag that remembers which was sent last. Animation events come back through the two AE_ methods,
 * which differ only in the object that places the effect.
 */
#include "game/ui/ui_mini_dude.h"

#include "engine/animation/animator.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/presentation/effects/item_highlight.h"

namespace qh {

void UIMiniDude::Describe(Type<UIMiniDude>& type) {
    QH_FIELDS(type, itemHighlightToWatch, animFxPrefab, fxPlayPos, fxPlayPos2);
    QH_METHODS(type, AE_PlayFX, AE_PlayFX2);
}

void UIMiniDude::OnCreate() {
    animator = GetComponent<Animator>();
}

void UIMiniDude::OnEnable() {
    // Idle restarts below, so the flag must match it; if the highlight is still forced, the next
    // frame sends StartHighlight again.
    animating = false;
    if (!animator) return;
    animator->SetEnabled(true);
    animator->Play("Idle");
}

void UIMiniDude::OnDisable() {
    animating = false;
    if (animator) animator->SetEnabled(false);
}

void UIMiniDude::OnFrame() {
    if (!itemHighlightToWatch || !animator) return;
    const bool forced = itemHighlightToWatch->ForceHighlight();
    if (forced && !animating) {
        animator->SetTrigger("StartHighlight");
        animating = true;
    } else if (!forced && animating) {
        animator->SetTrigger("StopHighlight");
        animating = false;
    }
}

void UIMiniDude::AE_PlayFX() {
    PlayFX(fxPlayPos);
}

void UIMiniDude::AE_PlayFX2() {
    PlayFX(fxPlayPos2);
}

void UIMiniDude::PlayFX(const Ref<Object>& at) {
    if (!animFxPrefab || !at) return;
    FXManager::StartFX(animFxPrefab, at->Position(), at->Rotation(), nullptr, 2.0f);
}

}  // namespace qh
