/*
 * Keeps one live panel in `theNotification` and lets the static `Show` replay its "show" flow and
 * time a delayed call. The first local spawn after creation triggers the same path for five
 * seconds. With no panel alive, `Show` does nothing.
 */
#include "game/ui/hud/ui_notification.h"

#include "game/avatar/avatar_base.h"
#include "game/flow/action_flow.h"

namespace qh {
namespace {

constexpr float kWelcomeSecs = 5.0f;

}  // namespace

void UINotification::OnCreate() {
    theNotification = this;
    showActions = ActionFlow::Find(&GetObject(), "show");
    hideActions = ActionFlow::Find(&GetObject(), "hide");
    // Removing the handler before adding it keeps a single subscription if this runs again.
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this, &UINotification::OnLocalPlayerSpawned);
    AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &UINotification::OnLocalPlayerSpawned);
}

void UINotification::OnDestroy() {
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this);
    if (theNotification == this) theNotification = nullptr;
}

void UINotification::OnLocalPlayerSpawned(Ref<AvatarBase> /*avatar*/, Vec3 /*position*/, Vec3 /*forward*/) {
    // Once only: this handler leaves the event while the event is being raised.
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this, &UINotification::OnLocalPlayerSpawned);
    Show(kWelcomeSecs);
}

void UINotification::Show(float secs) {
    if (!theNotification) return;
    UINotification& self = *theNotification;
    if (self.hideActions) self.hideActions->StopActions();
    if (self.showActions) self.showActions->RestartActions();
    // A repeated call replaces the pending timer: `Show(5)` at second 0 and `Show(3)` at second 4
    // leave one call, at second 7.
    self.CancelCalls(&UINotification::DelayedHide);
    self.CallAfter(secs, &UINotification::DelayedHide);
}

void UINotification::DelayedHide() {
    if (showActions) showActions->RestartActions();
    if (hideActions) hideActions->RestartActions();
}

}  // namespace qh
