/*
 * Switches what the player sees of hands, controllers, weapons and holsters in one call, and can
 * store one such setting and bring it back. ChangeHandConfiguration deals with the items first,
 * then with the hand models, then with what is visible, and raises its event last, so that
 * listeners find the new setting in place. The steps record their result in shown, which
 * StoreHandConfiguration copies. Both hand meshes share one material, which lets a single tween
 * fade them together.
 */
#include "engine/render/components/renderer.h"
#include "engine/xr/headset.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/body/orientation_remote_ik.h"
#include "game/core/game_utils.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/holster.h"
#include "game/hands/pointers/laser_pointer.h"
#include "game/ui/menus/ui_radial_menu_manager.h"
#include "game/weapons/weapon.h"

namespace qh {

void HandController::ChangeHandConfiguration(bool showHands, bool showControllers, bool showHolsteredWeapons,
                                             HandConfigurationChange change, HandModelChange handModelChange,
                                             std::string_view reason, bool immediate) {
    if (!instance) return Log::Warning("[HandController] ChangeHandConfiguration: no HandController instance exists");
    HandController& self = *instance;
    self.lastChangeReason = reason;
    // Items go first, so that a weapon holstered here is shown or hidden along with the holsters
    // further down.
    self.ChangeItems(change);

    const bool isSkeleton = handModelChange == HandModelChange::Skeleton;
    if (handModelChange != HandModelChange::Nothing) {
        // Without an owner there is no model type to ask for, so the skeleton is used. This runs
        // before ShowHands, which acts on the meshes that are set here.
        InitHandModels(self.owner && !isSkeleton ? self.owner->handModelType : HandModel::Skeleton);
    }
    self.ShowControllers(showControllers);
    self.ShowHands(showHands, immediate, isSkeleton);
    self.ShowWeaponsAndHolsters(showHolsteredWeapons);
    if (self.orientationRemoteIK) {
        using enum OrientationRemoteIK::Preset;
        self.orientationRemoteIK->preset = showControllers ? SPECTATOR : WEAPON;
    }
    OnHandConfigurationChanged.Raise();
}

void HandController::StoreHandConfiguration() {
    // There is one slot: storing twice keeps only the later setting.
    if (instance) instance->stored = instance->shown;
}

void HandController::RestoreHandConfiguration(std::string_view reason) {
    if (!instance || !instance->stored) return;
    // The exchange empties the slot, so a second restore without a new store does nothing. Items
    // and hand models are left as they are; only visibility comes back.
    const Configuration before = *std::exchange(instance->stored, std::nullopt);
    ChangeHandConfiguration(before.hands, before.controllers, before.weaponsAndHolsters,
                            HandConfigurationChange::Nothing, HandModelChange::Nothing, reason);
}

void HandController::ChangeItems(HandConfigurationChange change) {
    if (change == HandConfigurationChange::Nothing) return;
    if (change != HandConfigurationChange::DestroyItems) {
        // Any change other than HolsterAndReload leaves weapons in the hands, but still makes them
        // drop other items.
        for (const HandID side : kSides) PutAway(side, change == HandConfigurationChange::HolsterAndReload);
        return;
    }
    const Ref<AttachPoint> points[] = {hands.right, hands.left, holsters.right, holsters.left};
    for (const Ref<AttachPoint>& point : points) {
        if (point) point->DestroyCurrentItem();
    }
}

void HandController::PutAway(HandID side, bool holsterWeapon) {
    const Ref<Hand> hand = hands[side];
    if (!hand) return;
    const Ref<Weapon> weapon = hand->CurrentWeapon();
    if (weapon && !holsterWeapon) return;
    // An empty hand comes this way too: the drop then does nothing, and the holster on its side
    // still reloads.
    if (!weapon || weapon->IsHolstered()) {
        hand->DropCurrentItem();
        if (holsters[side]) holsters[side]->ReloadHolsteredWeapon();
        return;
    }
    // A weapon that may not be holstered has nowhere to go, so it is destroyed.
    if (!weapon->allowHolstering) return hand->DestroyCurrentItem();
    if (!owner) return Log::Error("[HandController] ChangeHandConfiguration: owner is null");
    owner->HolsterWeapon(weapon, side == HandID::Left ? AttachPointType::LeftHolster : AttachPointType::RightHolster,
                         true);
}

bool HandController::InitHandModels(HandModel handModel) {
    if (!instance) return false;
    const auto [left, right] = instance->hands;
    // Both hands must already have the model for this short cut. If one differs, both are set up
    // again.
    if (left && right && left->CheckHandModel(handModel) && right->CheckHandModel(handModel)) return true;

    BothHands<Ref<Object>> meshes;
    for (const HandID side : kSides) {
        if (const Ref<Hand> hand = GetHand(side)) meshes[side] = hand->InitHandModel(handModel);
        // A hand that gives no mesh keeps the one recorded before.
        if (meshes[side]) instance->handObjects[side] = meshes[side];
    }
    // The shared material needs both renderers, so one missing mesh fails the whole call.
    if (!meshes.left || !meshes.right) {
        Log::Error("[HandController] error setting up hand models!");
        return false;
    }

    // One material for both, so that one opacity fades them. A mesh that was blanked has none of its own left.
    const Ref<Renderer> first = meshes.left->GetComponent<Renderer>();
    if (!first->SharedMaterials().empty()) instance->handsMaterial = first->OwnMaterial();
    for (const HandID side : kSides)
        meshes[side]->GetComponent<Renderer>()->SetSharedMaterials(std::span(&instance->handsMaterial, 1));
    return true;
}

void HandController::ShowControllers(bool show) {
    if (!show) UIRadialMenuManager::HideMenus();
    for (const HandID side : kSides) {
        GameUtils::SetActiveSelf(controllerObjects[side], show);
        // Only the active pointer gets its beam. If none is active, both stay dark until
        // ChooseLaserPointer picks one.
        if (laserPointers[side]) laserPointers[side]->enableBeam = show && side == activeLaserPointer;
    }
    shown.controllers = show;
}

void HandController::ShowHands(bool show, bool immediate, bool isSkeleton) {
    const float alpha = show ? MAX_HAND_ALPHA : 0.0f;
    // Stops an earlier fade before anything else, or its last step could switch off hands that are
    // now to be shown.
    handFadeTween.Cancel();
    if (immediate || modelFadeTimeSecs <= 0.01f) {
        OnUpdateHandsAlpha(alpha);
        SetHandsActive(show);
    } else {
        // Hands count as shown for the whole of a fade, either way.
        if (show) SetHandsActive(true);
        // The start is the opposite end of the range: showing runs from 0 up to MAX_HAND_ALPHA,
        // hiding from MAX_HAND_ALPHA down to 0.
        handFadeTween = Tweens::Value(GetObject(), MAX_HAND_ALPHA - alpha, alpha, modelFadeTimeSecs,
                                      {this, &HandController::OnUpdateHandsAlpha});
        // Hands that fade out must stay active until the end, or the fade would not be seen.
        if (!show) handFadeTween.OnComplete({this, [this] { SetHandsActive(false); }});
    }
    // Comes last, because it may cancel the fade begun above and blank the meshes.
    ShowFirstPersonBody(show, isSkeleton);
}

// Where the body brings its own hands, or mixed reality capture is running, the separate hand
// models are blanked. Skeleton hands are exempt and stay. During capture the body is kept hidden
// whatever show says.
void HandController::ShowFirstPersonBody(bool show, bool isSkeleton) {
    if (!owner || !owner->Body()) return;
    const bool filmed = Headset::IsMixedRealityCaptureActive();
    const bool bodyHasHands = owner->Body()->ShowBody(show && !filmed);
    if (isSkeleton || !(filmed || bodyHasHands)) return;
    handFadeTween.Cancel();
    HideHandModels();
}

void HandController::ShowWeaponsAndHolsters(bool show) {
    GameUtils::SetActiveSelf(holsterParent, show);
    // Takes in weapons in the hands as well as in the holsters.
    const auto [left, right] = GetWeapons(true);
    if (left) left->SoftEnable(show);
    if (right) right->SoftEnable(show);
    shown.weaponsAndHolsters = show;
}

void HandController::SetHandsActive(bool active) {
    for (const HandID side : kSides) GameUtils::SetActiveSelf(handObjects[side], active);
    shown.hands = active;
}

void HandController::HideHandModels() {
    for (const HandID side : kSides) {
        // Takes the materials away instead of switching the objects off, so shown.hands still
        // tells what was asked for.
        if (handObjects[side]) handObjects[side]->GetComponent<Renderer>()->SetSharedMaterials({});
    }
}

void HandController::OnUpdateHandsAlpha(float alpha) {
    // One write reaches both hands, as their meshes share this material. It is null until
    // InitHandModels has once had both meshes.
    if (handsMaterial) handsMaterial->SetFloat("_TransparencyOverall", alpha);
}

}  // namespace qh
