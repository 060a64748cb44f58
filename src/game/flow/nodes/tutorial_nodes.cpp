#include "engine/render/text/text_mesh.h"
#include "engine/xr/headset.h"
#include "game/ai/npcs/npc.h"
#include "game/app/game_manager.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/hands/grabbable.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/ui/menus/ui_keyboard.h"
#include "game/weapons/weapon.h"

namespace qh::ActionFlowData {
namespace {

// The tutorial's waits for the player's gestures, on this client alone.

/// `Right` is the right hand; `Either` and `Left` are the left.
Ref<Hand> SelectedHand(HandSelect hand) {
    return HandController::GetHand(hand == HandSelect::Right ? HandID::Right : HandID::Left);
}

/// Goes running on its first run without testing, and completes on a later one once `Done` holds.
template <class Self>
struct PollingNode : ActionNode {
    Status OnExecute() override {
        if (!IsRunning()) return MarkRunning();
        return static_cast<Self*>(this)->Done() ? MarkCompleted() : status;
    }
};

/// Wait for the player to make a fist
struct WaitForFist : PollingNode<WaitForFist> {
    static void Describe(Type<WaitForFist>& type) { QH_FIELDS(type.Base<ActionNode>(), hand, makingFist); }

    bool Done() const {
        const Ref<Hand> selected = SelectedHand(hand);
        return selected && selected->GetFist() == makingFist;
    }

    HandSelect hand = HandSelect::Right;
    bool makingFist = true;
};

/// Wait for the player to grip (or, `Gripped` false, ungrip) the specified hand's weapon (tutorial)
template <class Self, bool Gripped>
struct GripNode : PollingNode<Self> {
    static void Describe(Type<Self>& type) { QH_FIELDS(type.template Base<ActionNode>(), hand); }

    bool Done() const {
        const Ref<Hand> selected = SelectedHand(hand);
        const Ref<Weapon> weapon = selected ? selected->CurrentWeapon() : nullptr;
        return weapon && weapon->IsGripped() == Gripped;
    }

    HandSelect hand = HandSelect::Right;
};

struct WaitForGrip : GripNode<WaitForGrip, true> {};
struct WaitForLooseGrip : GripNode<WaitForLooseGrip, false> {};

/// Wait until the player has pulled both triggers
struct WaitForTriggers : PollingNode<WaitForTriggers> {
    static bool Done() { return HandController::BothTriggersPressed(); }
};

/// Wait for the player to be holding or not holding the hand controllers
struct WaitForHoldingControllers : ActionNode {
    static void Describe(Type<WaitForHoldingControllers>& type) {
        QH_FIELDS(type.Base<ActionNode>(), holdingControllers);
    }

    Status OnExecute() override {
        return HandController::HoldingControllers() == holdingControllers ? MarkCompleted() : MarkRunning();
    }

    bool holdingControllers = true;
};

/// Wait until the HMD is mounted or unmounted
struct WaitForUserPresent : ActionNode {
    static void Describe(Type<WaitForUserPresent>& type) { QH_FIELDS(type.Base<ActionNode>(), isUserPresent); }

    Status OnExecute() override { return Headset::IsUserPresent() == isUserPresent ? MarkCompleted() : MarkRunning(); }

    bool isUserPresent = true;
};

/// Waits for one static event from its first run. Its subscription ends when the event comes, when the flow stops,
/// and before a run subscribes again, so that no stopped flow hears it.
template <class Self>
struct EventWaitNode : ActionNode {
    void OnGraphStarted() override { stepCompleted = false; }
    void OnGraphStoped() override { Self::Source().Unsubscribe(this); }

    Status OnExecute() override {
        if (IsRunning()) return stepCompleted ? MarkCompleted() : status;
        if (!static_cast<Self*>(this)->Setup()) return status;
        return MarkRunning();
    }

protected:
    /// Clears the step and subscribes `handler` afresh; false when the node cannot wait.
    template <class Handler>
    bool Subscribe(Handler handler) {
        stepCompleted = false;
        Self::Source().Unsubscribe(this);
        Self::Source().Subscribe(static_cast<Self*>(this), handler);
        return true;
    }
    void Complete() {
        Self::Source().Unsubscribe(this);
        stepCompleted = true;
    }

    bool stepCompleted = false;
};

/// Wait for the player to holster or unholster ( tutorial )
struct WaitForHolster : EventWaitNode<WaitForHolster> {
    enum class HolsterStep { None, Holster, Unholster };

    static void Describe(Type<WaitForHolster>& type) { QH_FIELDS(type.Base<ActionNode>(), holsterStep); }
    static auto& Source() { return Weapon::OnWeaponHolstered; }

    bool Setup() { return SetupHolsterStep(); }
    bool SetupHolsterStep() { return Subscribe(&WaitForHolster::Weapon_OnWeaponHolstered); }
    /// Any weapon counts; with `None` nothing does.
    void Weapon_OnWeaponHolstered(Weapon& /*weapon*/, Ref<AttachPoint> /*attachPoint*/, bool holstered) {
        if ((holstered && holsterStep == HolsterStep::Holster) ||
            (!holstered && holsterStep == HolsterStep::Unholster)) {
            Complete();
        }
    }

    HolsterStep holsterStep = HolsterStep::None;
};

/// Wait for the player to reload ( tutorial )
struct WaitForReload : EventWaitNode<WaitForReload> {
    static void Describe(Type<WaitForReload>& type) { QH_FIELDS(type.Base<ActionNode>(), reloadStep); }
    static auto& Source() { return Weapon::OnWeaponReload; }

    bool Setup() { return SetupReloadStep(); }
    bool SetupReloadStep() { return Subscribe(&WaitForReload::Weapon_OnWeaponReload); }
    /// The first reload event of any weapon and any stage completes every step but `None`.
    void Weapon_OnWeaponReload(Weapon& /*weapon*/, ReloadStep /*step*/) {
        if (reloadStep != ReloadStep::None) Complete();
    }

    ReloadStep reloadStep = ReloadStep::None;
};

/// Wait for the player to shoot his/her weapon
struct WaitForShootWeapon : EventWaitNode<WaitForShootWeapon> {
    static auto& Source() { return Weapon::OnWeaponFired; }

    bool Setup() { return SetupShootWeapon(); }
    bool SetupShootWeapon() { return Subscribe(&WaitForShootWeapon::Weapon_OnShootWeapon); }
    void Weapon_OnShootWeapon(Weapon& /*weapon*/, Vec3 /*position*/, Vec3 /*direction*/) { Complete(); }
};

/// Wait for the player to spin a weapon
struct WaitForSpinWeapon : EventWaitNode<WaitForSpinWeapon> {
    static auto& Source() { return Weapon::OnSpinWeapon; }

    bool Setup() { return SetupSpinWeapon(); }
    bool SetupSpinWeapon() { return Subscribe(&WaitForSpinWeapon::Weapon_OnSpinWeapon); }
    void Weapon_OnSpinWeapon(Weapon& /*weapon*/) { Complete(); }
};

/// Wait for the player to pick up a grabbable from an NPC OR another item
struct WaitForPickup : EventWaitNode<WaitForPickup> {
    static void Describe(Type<WaitForPickup>& type) { QH_FIELDS(type.Base<ActionNode>(), npc, sceneItem); }
    static auto& Source() { return Grabbable::OnItemPickedUp; }

    Status OnExecute() override {
        if (!npc.Get() && !sceneItem) return MarkFailure();
        return EventWaitNode::OnExecute();
    }

    bool Setup() { return SetupPickupItem(); }
    bool SetupPickupItem() {
        if (const Ref<NPC> character = npc.Get()) {
            const Ref<Grabbable> item = character->GetPickupItem();
            pickupItemObject = item ? &item->GetObject() : nullptr;
            if (!item) Log::Error("[WaitForPickup] Invalid pickup item on {}", npc.Text());
        } else {
            pickupItemObject = sceneItem;
        }
        return Subscribe(&WaitForPickup::Grabbable_OnItemPickedUp);
    }
    /// Taking the item up and putting it down alike.
    void Grabbable_OnItemPickedUp(Grabbable& item, bool /*pickedUp*/) {
        if (pickupItemObject && &item.GetObject() == pickupItemObject.Get()) Complete();
    }

    Bindable<Ref<NPC>> npc;
    Ref<Object> sceneItem;

private:
    Ref<Object> pickupItemObject;
};

/// Wait for the user to recenter his view
struct WaitForRecenter : ActionNode {
    static void Describe(Type<WaitForRecenter>& type) { QH_FIELDS(type.Base<ActionNode>(), defaultTimeoutSecs); }

    void OnGraphStarted() override {
        elapsedTime = 0.0f;
        Headset::OnRecentered.Unsubscribe(this);
    }
    void OnGraphStoped() override { Headset::OnRecentered.Unsubscribe(this); }

    Status OnExecute() override {
        elapsedTime += DeltaTime();
        if (IsRunning() || IsCompleted()) {
            if (elapsedTime < timeOutSecs) return status;
            elapsedTime = 0.0f;
            return MarkCompleted();
        }
        timeOutSecs = defaultTimeoutSecs.Get();
        Headset::OnRecentered.Unsubscribe(this);
        Headset::OnRecentered.Subscribe(this, &WaitForRecenter::OnRecenter);
        return MarkRunning();
    }

    void OnRecenter() {
        Headset::OnRecentered.Unsubscribe(this);
        MarkCompleted();
    }

    Bindable<float> defaultTimeoutSecs{10.0f};  ///< of flow time

private:
    float timeOutSecs = 0.0f;
    float elapsedTime = 0.0f;
};

/// Wait until the player has entered text on the keyboard
struct WaitForKeyboard : ActionNode {
    static void Describe(Type<WaitForKeyboard>& type) {
        QH_FIELDS(type.Base<ActionNode>(), keyboard, targetTransform, textVar, textMesh);
    }

    void OnGraphStarted() override { ++popup; }

    Status OnExecute() override {
        if (IsRunning() || IsCompleted()) {
            UpdateText();
            return finished ? MarkCompleted() : status;
        }
        const Ref<UIKeyboard> board = keyboard.Get();
        const Ref<Object> target = targetTransform.Get();
        if (!board || !target) return FailWith("[WaitForKeyboard] ERROR - invalid set up");
        UpdateText();
        finished = false;
        // The keyboard writes the text through this node's own parameter, so a bound variable sees each key.
        board->PopupKeyboard(target, &textVar, this, {this, [this, asked = ++popup] { finished = asked == popup; }});
        return MarkRunning();
    }

    void UpdateText() {
        if (const Ref<TextMesh> mesh = textMesh.Get()) mesh->SetText(textVar.Get());
    }

    Bindable<Ref<UIKeyboard>> keyboard;
    Bindable<Ref<Object>> targetTransform;
    Bindable<std::string> textVar;
    Bindable<Ref<TextMesh>> textMesh;

private:
    bool finished = false;
    int popup = 0;  ///< the latest popup; a close from an earlier one, or from before a restart, is not ours
};

/// Determine if in tutorial or not
struct IsTutorialLoaded : ActionBranchedNode {
    Status OnExecute() override { return Branch(GameManager::IsTutorialLoaded()); }
};

}  // namespace

void RegisterTutorialNodes() {
    RegisterNodes<WaitForFist, WaitForGrip, WaitForLooseGrip, WaitForHoldingControllers, WaitForUserPresent,
                  WaitForTriggers, WaitForHolster, WaitForReload, WaitForShootWeapon, WaitForSpinWeapon, WaitForPickup,
                  WaitForRecenter, WaitForKeyboard, IsTutorialLoaded>();
}

}  // namespace qh::ActionFlowData
