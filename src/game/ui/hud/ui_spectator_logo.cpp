/*
 * Switches the "parent" child of the one live logo on or off through the static `Show`, which does
 * nothing without a logo.
 */
#include "game/ui/hud/ui_spectator_logo.h"

namespace qh {

void UISpectatorLogo::Describe(Type<UISpectatorLogo>& type) {
    QH_FIELDS(type, autohideOnStart);
}

void UISpectatorLogo::OnCreate() {
    thisLogo = this;
    for (Object& child : GetObject().Children()) {
        if (child.Name() == "parent") parent = &child;
    }
    if (!parent) {
        Log::Error("[UISpectatorLogo] ERROR - missing parent object in logo");
        SetEnabled(false);
        return;
    }
    parent->SetActive(!autohideOnStart);
}

void UISpectatorLogo::OnDestroy() {
    // A logo created later may have taken the slot, and it must stay registered.
    if (thisLogo == this) thisLogo = nullptr;
}

void UISpectatorLogo::Show(bool show) {
    if (thisLogo && thisLogo->parent) thisLogo->parent->SetActive(show);
}

}  // namespace qh
