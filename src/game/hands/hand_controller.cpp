/*
 * Finds both hands with their holsters, controller models and laser pointers, ties them to the
 * local player when it spawns, and answers questions about them for other code. The static
 * functions work through the one instance, which OnCreate therefore sets first. Many queries go
 * through AskHands, so that a missing hand gives a default answer instead of a failure. In a frame
 * the poses go to the owner, high fives are checked, and one side is chosen for the laser beam
 * while controllers are shown. The button queries built on IsNewPress remember the last state
 * between calls.
 */
#include "game/hands/hand_controller.h"

#include "engine/physics/collider.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/body/orientation_remote_ik.h"
#include "game/core/game_utils.h"
#include "game/core/pools/object_pool.h"
#include "game/hands/hand.h"
#include "game/hands/haptics_manager.h"
#include "game/hands/holster.h"
#include "game/hands/pointers/laser_pointer.h"
#include "game/match/game_mode.h"
#include "game/weapons/guns/utility/menu_gun.h"

namespace qh {
namespace {

constexpr float kPointingRange = 10.0f;
constexpr float kControllersLostSecs = 6.0f;

/// What `ask` says of each hand that there is.
template <class Ask>
auto AskHands(Ask ask) {
    // std::invoke takes member functions, lambdas and data members such as fingersHandle alike.
    // The decay turns a reference into a value, so the answers are copies. A missing hand leaves
    // its side as it was made.
    BothHands<std::decay_t<std::invoke_result_t<Ask, Hand&>>> answers;
    for (const HandID side : {HandID::Left, HandID::Right}) {
        if (const Ref<Hand> hand = HandController::GetHand(side)) answers[side] = std::invoke(ask, *hand);
    }
    return answers;
}

// Calls that find pressed, pressed, released, pressed give true, false, false, true. Asking
// changes the state, so of two calls during one press only the first gets true.
bool IsNewPress(bool pressed, bool& stillDown) {
    return !std::exchange(stillDown, pressed) && pressed;
}

}  // namespace

void HandController::Describe(Type<HandController>& type) {
    QH_FIELDS(type, menuModeEnabled, debugTrackingMode, modelFadeTimeSecs, orientationRemoteIK);
}

void HandController::OnCreate() {
    // Must be set before InitHandModels below, which returns at once without an instance.
    instance = this;
    holsterParent = GetObject().Find("../HolsterParent/HolsterContainer");
    // Fills hands, which InitHandModels then goes through. That in turn supplies the meshes and
    // the material for the two calls after it.
    for (const HandID side : kSides) FindSide(side);
    activeLaserPointer = GameManager::DominantHand();

    InitHandModels(HandModel::Skeleton);
    SetHandsActive(true);
    OnUpdateHandsAlpha(MAX_HAND_ALPHA);
    // In debug tracking mode no owner arrives this way, and OnFrame does nothing either.
    if (!debugTrackingMode) AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &HandController::OnLocalPlayerSpawned);
    if (orientationRemoteIK) Destroy(orientationRemoteIK->GetObject());
}

// The side's name is the first part of the scene names: Left looks for LeftHolster and
// LeftHandAnchor. Whatever is not found stays null, which is why later code tests each entry.
void HandController::FindSide(HandID side) {
    const std::string name = EnumName(side);
    if (const Ref<Object> holster = holsterParent ? holsterParent->Find(name + "Holster") : nullptr) {
        holsters[side] = holster->GetComponent<Holster>();
    }
    const Ref<Object> anchor = GetObject().Find(name + "HandAnchor");
    if (!anchor) return;
    hands[side] = anchor->GetComponent<Hand>();
    // Of the three controller models below the anchor only the standalone one is kept.
    Destroy(anchor->Find("RemoteControllerModel"));
    Destroy(anchor->Find("TrackedControllerModel"));

    const Ref<Object> model = anchor->Find("StandaloneControllerModel");
    if (!model) return;
    controllerObjects[side] = model;
    laserPointers[side] = model->GetComponentInChildren<LaserPointer>();
    // Hidden until ShowControllers asks for it.
    model->SetActive(false);
}

void HandController::OnStart() {
    Headset::Settings().usePositionTracking = true;
    // The pair gets six seconds to connect. The delayed call tests again, so controllers that turn
    // up in the meantime raise nothing.
    if (!Controllers::PairIsConnected()) CallAfter(kControllersLostSecs, &HandController::DelayedHandControllersLost);
}

void HandController::DelayedHandControllersLost() {
    if (!Controllers::PairIsConnected()) GameManager::HandControllersLost();
}

void HandController::OnLocalPlayerSpawned(Ref<AvatarBase> player, Vec3 /*position*/, Vec3 /*forward*/) {
    if (!player->IsLocalPlayer()) return;
    // Null if the avatar is of another type, and the hands are then left alone. With an owner each
    // hand also gets its holster, through SetOwner.
    owner = player.As<AvatarPlayer>();
    for (const Ref<Hand> hand : {hands.left, hands.right}) {
        if (!owner || !hand) continue;
        hand->SetOwner(*owner);
        hand->SetEnabled(true);
    }
}

void HandController::OnFrame() {
    if (debugTrackingMode) return;
    if (owner) UpdateOwner();
    if (!shown.controllers) {
        // Forgets the choice while controllers are hidden, so that the dominant hand gets the beam
        // when they are next shown.
        activeLaserPointer = HandID::Undefined;
        return;
    }
    const Ref<GameManager> game = GameManager::Instance();
    // Before a colocation round starts, a controller whose position is not tracked is hidden, and
    // comes back once it is.
    if (game && game->EnableColocation && !GameMode::RoundStarted()) ShowTrackedControllersOnly();
    ChooseLaserPointer();
}

void HandController::UpdateOwner() {
    owner->SetHandPoses(LeftHandPose(), RightHandPose());
    // High fives are looked for only while the owner stands still.
    if (!owner->EnableHighFives() || owner->IsMoving()) return;
    for (const Ref<Hand> hand : {hands.left, hands.right}) {
        if (hand) hand->CheckHighFives();
    }
}

void HandController::ShowTrackedControllersOnly() {
    GameUtils::SetActiveSelf(controllerObjects.left, Controllers::IsPositionTracked(Controller::Left));
    GameUtils::SetActiveSelf(controllerObjects.right, Controllers::IsPositionTracked(Controller::Right));
}

// Gives the beam to the hand whose trigger was just pulled. With the right one active, a pull on
// the left alone moves it to the left; a pull on both, or on none, changes nothing.
void HandController::ChooseLaserPointer() {
    BothHands<bool> wants = AskHands(&Hand::AnyTriggerDown);
    // On a tie none becomes active, so that the dominant hand asks again in the next frame.
    if (activeLaserPointer == HandID::Undefined) wants[GameManager::DominantHand()] = true;
    if (wants.left == wants.right) return;

    if (!laserPointers) {
        activeLaserPointer = HandID::Undefined;
        return;
    }
    // A hand without a pointer cannot win: the beam goes to the other side even if the trigger was
    // pulled here.
    const bool left = laserPointers.left && (wants.left || !laserPointers.right);
    activeLaserPointer = left ? HandID::Left : HandID::Right;
    for (const HandID side : kSides) {
        if (laserPointers[side]) laserPointers[side]->enableBeam = side == activeLaserPointer;
    }
}

void HandController::SetLaserPointerLayer(bool forUI) {
    for (const Ref<LaserPointer> pointer : {LeftLaserPointer(), RightLaserPointer()}) {
        if (pointer) pointer->SetLayer(forUI);
    }
}

// Concerns the left side alone. The controller and its pointer are switched opposite ways, so that
// the beam is gone while teleport is on.
void HandController::EnableTeleport(bool enable) {
    GameUtils::SetActiveSelf(LeftController(), enable);
    if (const Ref<LaserPointer> pointer = LeftLaserPointer()) pointer->GetObject().SetActive(!enable);
}

void HandController::SetEnableHolsterSounds(bool enable) {
    if (instance) instance->enableHolsterSounds = enable;
}

BothHands<Ref<Object>> HandController::GetHandTransforms() {
    return AskHands([](Hand& hand) { return Ref<Object>(hand.GetObject()); });
}

BothHands<Ref<Object>> HandController::GetGrabTransforms() {
    return AskHands(&Hand::fingersHandle);
}

Ref<Object> HandController::GetHandTransform(AttachPointType attachPoint) {
    using enum AttachPointType;
    // Brings third-person holsters down to a side, so that both kinds lead to the same hand. Other
    // attach points give null.
    const AttachPointType side = AttachPoint::GetThirdPersonHolsterType(attachPoint);
    if (attachPoint == RightHolster || side == ThirdPersonRightHolster) return GetHandTransforms().right;
    if (attachPoint == LeftHolster || side == ThirdPersonLeftHolster) return GetHandTransforms().left;
    return nullptr;
}

Ref<Object> HandController::GetPrimaryFirstPersonHandTransform() {
    return GetHandTransforms()[GameManager::DominantHand()];
}

// Both hands must exist, even though only one is used; otherwise the result is empty.
HandController::Aim HandController::GetWeaponMuzzleOrHandTransform(bool rightHand) {
    const auto [left, right] = GetHands();
    if (!left || !right) return {};
    const Ref<Hand> hand = rightHand ? right : left;
    const Ref<Weapon> weapon = hand->CurrentWeapon();
    return {hand, weapon ? weapon->Muzzle() : Ref<Object>(hand->GetObject())};
}

HandPose HandController::LeftHandPose() {
    return AskHands(&Hand::GetHandPose).left;
}

HandPose HandController::RightHandPose() {
    return AskHands(&Hand::GetHandPose).right;
}

std::optional<HandController::Pointing> HandController::PointingAt(HandSelect hand, Ref<Collider> collider) {
    if (!collider) return std::nullopt;
    const auto [left, right] = GetHands();
    // With either hand allowed the left is tried first, so it wins when both point at the
    // collider.
    for (const Ref<Hand> pointer :
         {hand != HandSelect::Right ? left : nullptr, hand != HandSelect::Left ? right : nullptr}) {
        if (!pointer) continue;
        const auto hit = collider->Raycast({pointer->Position(), pointer->Forward()}, kPointingRange);
        if (hit) return Pointing{pointer, hit->point};
    }
    return std::nullopt;
}

BothHands<bool> HandController::HasWeapons() {
    return AskHands(&Hand::HoldingWeapon);
}

BothHands<bool> HandController::HasWeaponsInHandsOrHolsters() {
    const auto [left, right] = GetWeapons(true);
    return {left != nullptr, right != nullptr};
}

Ref<Weapon> HandController::GetHolsteredWeapon(HandID hand) {
    // Undefined is turned away before it is used as an index.
    if (!instance || hand == HandID::Undefined || !instance->holsters[hand]) return nullptr;
    return instance->holsters[hand]->CurrentItem().As<Weapon>();
}

BothHands<Ref<Weapon>> HandController::GetWeapons(bool includeHolsteredWeapons) {
    BothHands<Ref<Weapon>> weapons = AskHands(&Hand::CurrentWeapon);
    for (const HandID side : kSides) {
        // A side gives one weapon at most, and the holstered one goes before the one in the hand.
        if (includeHolsteredWeapons && GetHolsteredWeapon(side)) weapons[side] = GetHolsteredWeapon(side);
    }
    return weapons;
}

void HandController::AutoReloadWeapons() {
    const auto [left, right] = GetWeapons(false);
    // Hands and holsters are asked separately, since GetWeapons(true) would leave out a held
    // weapon whose holster is also full.
    for (const Ref<Weapon> weapon :
         {left, right, GetHolsteredWeapon(HandID::Left), GetHolsteredWeapon(HandID::Right)}) {
        if (weapon) weapon->AutoReload(false);
    }
}

Ref<Object> HandController::GiveItem(Ref<Object> itemPrefab, HandID handID) {
    const Ref<Hand> hand = GetHand(handID);
    // All refusals come before the spawn, so they leave no stray item behind. A weapon in the
    // holster on that side also counts as having one already.
    if (!hand || hand->CurrentItem() || !itemPrefab) return nullptr;
    if (const Ref<Holster> holster = instance->holsters[handID]; holster && !holster->IsEmpty()) return nullptr;

    const Ref<Grabbable> item = ObjectPool::Instantiate<Grabbable>(itemPrefab);
    if (!item) {
        Log::Error("[HandController] Could not spawn item {} in hands!", itemPrefab->Name());
        return nullptr;
    }
    hand->PickupItem(item);
    // Done after the pick-up, when the gun is already in the hand.
    if (const Ref<MenuGun> gun = item.As<MenuGun>()) gun->StartDissolved();
    return item->GetObject();
}

// This flag and the fence flags below are kept apart in the hand, which dry-fires if either is
// set. Switching one off does not undo the other.
void HandController::ForceDryFire(bool enabled) {
    for (const HandID side : kSides) {
        if (const Ref<Hand> hand = GetHand(side)) hand->SetForceDryFire(enabled);
    }
}

void HandController::SetFenceTriggerDryFire(bool leftDryFire, bool rightDryFire) {
    const auto [left, right] = GetHands();
    if (left) left->FenceDryFire = leftDryFire;
    if (right) right->FenceDryFire = rightDryFire;
}

void HandController::ApplyDamageHaptics(std::string_view hapticsKey) {
    if (!instance) return;
    HapticsManager::PlayHaptics(hapticsKey, Controller::Right);
    HapticsManager::PlayHaptics(hapticsKey, Controller::Left);
}

bool HandController::AnyButtonDown() {
    // Each query has a static of its own, so that asking about one button does not use up the
    // press of another.
    static bool buttonStillDown = false;
    return IsNewPress(bool(AskHands(&Hand::AnyButtonDown)), buttonStillDown);
}

bool HandController::StartButtonDown() {
    static bool startButtonStillDown = false;
    // The start button counts as start on the right hand and as back on the left.
    return IsNewPress(AskHands(&Hand::GetButtonStart).right, startButtonStillDown);
}

bool HandController::BackButtonDown() {
    static bool backButtonStillDown = false;
    return IsNewPress(AskHands(&Hand::GetButtonStart).left, backButtonStillDown);
}

bool HandController::ButtonADown() {
    static bool buttonAStillDown = false;
    return IsNewPress(AskHands(&Hand::GetButtonA).right, buttonAStillDown);
}

bool HandController::ButtonBDown() {
    static bool buttonBStillDown = false;
    return IsNewPress(AskHands(&Hand::GetButtonB).right, buttonBStillDown);
}

bool HandController::ButtonXDown() {
    static bool buttonXStillDown = false;
    // X and Y are the A and B buttons of the left hand.
    return IsNewPress(AskHands(&Hand::GetButtonA).left, buttonXStillDown);
}

bool HandController::ButtonYDown() {
    static bool buttonYStillDown = false;
    return IsNewPress(AskHands(&Hand::GetButtonB).left, buttonYStillDown);
}

Vec2 HandController::GetJoystick(HandID handId) {
    // Undefined has no side to look up, so it reads as a centred stick.
    return handId == HandID::Undefined ? Vec2(0.0f) : AskHands(&Hand::GetJoystick)[handId];
}

bool HandController::OneGrabTriggerPressed() {
    // True if either grip is past the grab threshold, and it stays true as long as one is held.
    return bool(AskHands(&Hand::IsGrabTriggerPressed));
}

bool HandController::BothGrabTriggersPressed() {
    const auto [left, right] = AskHands(&Hand::IsGrabTriggerPressed);
    return left && right;
}

bool HandController::BothTriggersPressed() {
    return instance && Controllers::WentDown(Controller::Left, Button::Trigger) &&
           Controllers::WentDown(Controller::Right, Button::Trigger);
}

bool HandController::BothSticksPressed() {
    // RightStickPressed also covers the test for an instance.
    return RightStickPressed() && Controllers::IsHeld(Controller::Left, Button::Stick);
}

bool HandController::RightStickPressed() {
    return instance && Controllers::IsHeld(Controller::Right, Button::Stick);
}

bool HandController::CheckResetCamera() {
    // The left stick's click resets the camera only while no weapons are held.
    return instance && Controllers::WentDown(Controller::Left, Button::Stick) && !HoldingWeapons();
}

}  // namespace qh
