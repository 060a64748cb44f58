/*
 * Switches a menu widget off at creation, with a logged error, if its object has no collider that
 * a shot or touch could meet.
 */
#include "game/weapons/props/shootable_ui.h"

#include "engine/physics/collider.h"

namespace qh {

void ShootableUI::OnCreate() {
    if (GetComponent<Collider>()) return;
    Log::Error("[ShootableUI] ERROR - collider on this object not defined {}", Name());
    SetEnabled(false);
}

}  // namespace qh
