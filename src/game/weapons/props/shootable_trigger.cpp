/*
 * Starts flows when an object is shot, touched or pointed at. Both classes fire through
 * RunActions, which does nothing while triggers are off or the object is inactive. The highlighted
 * kind also checks in each frame whether a hand points at it with a gripped menu gun, and runs its
 * on or off effects when that changes.
 */
#include "game/weapons/props/shootable_trigger.h"

#include "engine/physics/collider.h"
#include "game/flow/optional_flow.h"
#include "game/hands/hand.h"
#include "game/hands/haptics_manager.h"
#include "game/presentation/effects/item_highlight.h"
#include "game/weapons/guns/utility/menu_gun.h"

namespace qh {

void ShootableTrigger::Describe(Type<ShootableTrigger>& type) {
    QH_FIELDS(type, triggerActions);
}

void ShootableTrigger::OnCreate() {
    // Only an object on the default layer is moved; a layer chosen on purpose stays.
    if (GetObject().GetLayer() == Layer::Default) GetObject().SetLayer(Layer::Dynamics);
}

void ShootableTrigger::RunActions() {
    if (EnableTriggers && GetObject().IsActive()) OptionalFlow::Restart(triggerActions);
}

bool ShootableTrigger::OnDamaged(DamageParams&) {
    RunActions();
    return true;
}

void ShootableHighlight::Describe(Type<ShootableHighlight>& type) {
    QH_FIELDS(type.Base<ShootableTrigger>(), hand, itemHighlight, autoDetectBulletImpacts, selectedSound,
              highlightOnActions, highlightOffActions, highlightOnSound, highlightOffSound, highlightBump);
}

void ShootableHighlight::OnCreate() {
    ShootableTrigger::OnCreate();
    collider = GetComponent<Collider>();
    if (!collider) {
        Log::Error("[ShootableHighlight] ERROR - collider on this object not defined {}", Name());
        return SetEnabled(false);
    }
    if (!itemHighlight) {
        Log::Error("[ShootableHighlight] ERROR - item highlight not defined {}", Name());
        return SetEnabled(false);
    }
    itemHighlight->SetEnableGazeHighlight(false);
    // Has to follow the base OnCreate, which may have put the object on another layer.
    GetObject().SetLayer(Layer::ShootableTriggers);
}

void ShootableHighlight::OnTriggerEnter(Collider&) {
    // Touch fires the trigger only while autoDetectBulletImpacts is off; OnDamaged fires it either
    // way.
    if (EnableTriggers && !autoDetectBulletImpacts && GetObject().IsActive()) ActivateTrigger();
}

bool ShootableHighlight::OnDamaged(DamageParams&) {
    if (!EnableTriggers) return false;
    ActivateTrigger();
    return true;
}

void ShootableHighlight::ActivateTrigger() {
    RunActions();
    selectedSound.PlayAt(Position());
    if (itemHighlight) itemHighlight->SetForceHighlight(false);
    // If the hand still points here, the next OnFrame sees a change and runs the highlight-on
    // effects again.
    highlighting = false;
    OnTriggerActivated.Raise();
}

Ref<Hand> ShootableHighlight::PointingHand() const {
    const auto pointing = HandController::PointingAt(hand, collider);
    const Ref<MenuGun> gun = pointing ? pointing->hand->CurrentItem().As<MenuGun>() : nullptr;
    // Pointing alone isn't enough: the hand must hold a menu gun and grip it, or the result is
    // null.
    return gun && gun->IsGripping() ? pointing->hand : nullptr;
}

void ShootableHighlight::OnFrame() {
    const Ref<Hand> pointingHand = PointingHand();
    const bool pointing = pointingHand != nullptr;
    if (std::exchange(highlighting, pointing) != pointing) {
        // The opposite flow is stopped first, so that the on and off flows don't run against each
        // other when the hand moves quickly.
        OptionalFlow::Stop(pointing ? highlightOffActions : highlightOnActions);
        OptionalFlow::Start(pointing ? highlightOnActions : highlightOffActions);
        (pointing ? highlightOnSound : highlightOffSound).PlayAt(Position());
        if (pointing) HapticsManager::PlayHaptics(highlightBump, pointingHand->controller);
    }
    if (itemHighlight) itemHighlight->SetForceHighlight(pointing);
}

}  // namespace qh
