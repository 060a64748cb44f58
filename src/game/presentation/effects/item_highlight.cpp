/*
 * Decides each frame whether the item should be lit, and adds its HighlightItem to
 * ItemHighlightEffect or removes it. UpdateGazeBounds has to come first, as it does in OnCreate,
 * because it collects the renderers to draw and the box that the gaze is tested against.
 * UpdateHighlight then acts only when the wanted state changes or a setter has asked for a
 * refresh.
 */
#include "game/presentation/effects/item_highlight.h"

#include "engine/render/components/renderer.h"
#include "game/flow/action_flow.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {

void ItemHighlight::Describe(Type<ItemHighlight>& type) {
    QH_FIELDS(type, enableGazeHighlight, forceHighlight, meshesToIgnore, gazeDistance, boundsScale, oneTimeGazeActions,
              resetOneTimeOnEnable);
}

void ItemHighlight::OnEnable() {
    if (resetOneTimeOnEnable) startedOneTimeActions = false;
}

void ItemHighlight::OnDisable() {
    ItemHighlightEffect::RemoveHighlightItem(highlight, false);
}

void ItemHighlight::SetEnableGazeHighlight(bool value) {
    enableGazeHighlight = value;
    refresh = true;
    UpdateHighlight();
}

void ItemHighlight::SetForceHighlight(bool value) {
    forceHighlight = value;
    refresh = true;
    UpdateHighlight();
}

void ItemHighlight::UpdateGazeBounds() {
    const Ref<Object> parent = GetObject().Parent();
    highlight.name = parent ? parent->Name() + "/" + Name() : Name();
    highlight.renderers = GetComponentsInChildren<Renderer>();
    for (const Ref<Renderer>& ignored : meshesToIgnore) std::erase(highlight.renderers, ignored);
    if (highlight.renderers.empty()) {
        Log::Error("[ItemHighlight] Object '{}' does not have any renderers!", Name());
        SetEnabled(false);
        return;
    }
    // Starting from a real box keeps the bounds of an earlier call out of the result.
    gazeBounds = highlight.renderers.front()->WorldBounds();
    for (const Ref<Renderer>& renderer : highlight.renderers) gazeBounds.Encapsulate(renderer->WorldBounds());
    gazeBounds.extents *= boundsScale;
}

void ItemHighlight::UpdateHighlight() {
    // Leaves `refresh` as it is, so a setter's request waits until there is a camera tracker.
    if (!CameraTracker::IsValid()) return;
    const bool wanted = forceHighlight || (enableGazeHighlight && CameraTracker::LookingAt(gazeBounds, gazeDistance));
    if (wanted == enableHighlight && !refresh) return;
    // Both are stored before Show, since the flow it starts may call back into this component.
    enableHighlight = wanted;
    refresh = false;
    if (wanted) {
        Show();
    } else {
        ItemHighlightEffect::RemoveHighlightItem(highlight);
    }
}

void ItemHighlight::Show() {
    highlight.color = highlightColorOverride;
    ItemHighlightEffect::AddHighlightItem(highlight);
    // Last, since the flow may hide or disable this very item.
    if (oneTimeGazeActions && !std::exchange(startedOneTimeActions, true)) oneTimeGazeActions->StartActions();
}

}  // namespace qh
