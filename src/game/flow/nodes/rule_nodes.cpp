/*
 * Lets action flows switch the game's rules on and off and act on the local player or the other
 * avatars. Most nodes set one value or make one call in OnExecute and complete in the same run;
 * PlayTauntGesture alone stays running over several. What they change lives outside the nodes, in
 * the GameManager instance, in static flags or in the avatars, so a setting outlasts the node that
 * made it. A missing manager or local player does not fail a node, while those that need a handle
 * or a highlight fail without it.
 */
#include "engine/physics/rigid_body.h"
#include "engine/xr/controllers.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/body/builders/avatar_builder.h"
#include "game/body/tracked/tracked_body.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/hands/grabbable.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/handles/immobile_grabbable.h"
#include "game/hands/handles/pulled_handle.h"
#include "game/hands/pointers/finger_tip.h"
#include "game/match/game_mode.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/effects/item_highlight.h"
#include "game/presentation/effects/item_highlight_effect.h"
#include "game/ui/hud/ui_name_tag.h"
#include "game/ui/menus/diorama_man.h"
#include "game/ui/menus/ui_radial_menu_manager.h"
#include "game/weapons/props/shootable_trigger.h"

namespace qh::ActionFlowData {
namespace {

// Switches. Without a game manager those that write through it do nothing, and complete all the same.

/// A node whose one stored field `enable` sets a switch of the game manager's.
template <class Self, bool GameManager::* setting>
struct ManagerSwitch : ActionNode {
    // Self is the derived node, so the field is described for that type and not for this template.
    // The word template is needed because type depends on Self; without it the < after Base would
    // be read as less-than.
    static void Describe(Type<Self>& type) { QH_FIELDS(type.template Base<ActionNode>(), enable); }

    Status OnExecute() override {
        // The member is a template argument, so one body serves the nine nodes below, and each
        // writes just the flag named in its own declaration.
        if (const Ref<GameManager> manager = GameManager::Instance()) (*manager).*setting = enable;
        return MarkCompleted();
    }

    bool enable = true;
};

// A new switch needs a bool member of GameManager, a line like this one and a place in
// RegisterRuleNodes. The node passes itself as Self, which also gives it a base class of its own.
struct EnableWeapons : ManagerSwitch<EnableWeapons, &GameManager::EnableWeapons> {};
struct EnableReload : ManagerSwitch<EnableReload, &GameManager::EnableReload> {};
struct EnableReloadQueueing : ManagerSwitch<EnableReloadQueueing, &GameManager::EnableReloadQueueing> {};
struct EnableHolstering : ManagerSwitch<EnableHolstering, &GameManager::EnableHolstering> {};
/// Lets the weapons be grabbed from anywhere.
struct EnableAutoUnholstering : ManagerSwitch<EnableAutoUnholstering, &GameManager::EnableAutoUnholster> {};
struct EnableWeaponDropping : ManagerSwitch<EnableWeaponDropping, &GameManager::EnableWeaponDropping> {};
struct EnableScoring : ManagerSwitch<EnableScoring, &GameManager::enableScoring> {};
struct EnableStageAdvance : ManagerSwitch<EnableStageAdvance, &GameManager::EnableStageAdvance> {};
struct EnablePausing : ManagerSwitch<EnablePausing, &GameManager::EnablePausing> {};

/// Kept so that stored flows load; the switch that these stood for is gone.
template <class Self>
struct RetiredSwitch : ActionNode {
    // There is no OnExecute here, so running such a node does what ActionNode does by default, and
    // enable is only stored.
    static void Describe(Type<Self>& type) { QH_FIELDS(type.template Base<ActionNode>(), enable); }

    bool enable = true;
};

struct EnableEndMenu : RetiredSwitch<EnableEndMenu> {};
struct EnableRadialMenu : RetiredSwitch<EnableRadialMenu> {};
struct EnableShooting : RetiredSwitch<EnableShooting> {};
struct EnableSpinning : RetiredSwitch<EnableSpinning> {};

struct DisableSystemHomeKey : ActionNode {
    static void Describe(Type<DisableSystemHomeKey>& type) { QH_FIELDS(type.Base<ActionNode>(), disabled); }

    bool disabled = true;
};

/// The level-authoring tool has a value of its own; a player's game always takes `enable`.
struct EnableLocomotion : ActionNode {
    static void Describe(Type<EnableLocomotion>& type) {
        QH_FIELDS(type.Base<ActionNode>(), enable, enableEditor, resetCameraVelocity);
    }

    // Sets the rule, then on request stops the main camera's body, so that speed gathered before
    // the switch does not carry on after it. The stop depends on resetCameraVelocity alone and
    // also happens when locomotion is being enabled.
    Status OnExecute() override {
        if (const Ref<GameManager> manager = GameManager::Instance()) manager->EnableLocomotion = enable.Get();
        if (resetCameraVelocity) {
            const Ref<SceneCamera> camera = SceneCamera::Find(CameraType::Main);
            // Either step may come up empty: without a main camera or a rigid body there is
            // nothing to stop, and the node completes.
            if (const Ref<RigidBody> body = camera ? camera->GetObject().GetComponent<RigidBody>() : nullptr) {
                body->SetVelocity(kZero);
                body->SetAngularVelocity(kZero);
            }
        }
        return MarkCompleted();
    }

    Bindable<bool> enable{false};
    Bindable<bool> enableEditor{false};
    bool resetCameraVelocity = false;
};

struct EnableColocation : ActionNode {
    static void Describe(Type<EnableColocation>& type) {
        QH_FIELDS(type.Base<ActionNode>(), enable, locomotionFallback);
    }

    Status OnExecute() override {
        if (const Ref<GameManager> manager = GameManager::Instance()) {
            manager->EnableColocation = enable.Get();
            // A fallback of false forces locomotion off whatever enable says; true leaves it as it
            // is and does not turn it on. A flow that wants it back has to set it, as
            // EnableLocomotion does.
            if (!locomotionFallback.Get()) manager->EnableLocomotion = false;
        }
        return MarkCompleted();
    }

    Bindable<bool> enable{false};
    Bindable<bool> locomotionFallback{true};
};

/// `enable` is stored, but the power-up is set by the other two alone.
struct EnableWeaponPowerup : ActionNode {
    static void Describe(Type<EnableWeaponPowerup>& type) {
        QH_FIELDS(type.Base<ActionNode>(), enable, speedMultiplier, unlimitedAmmo);
    }

    Status OnExecute() override {
        if (const Ref<GameManager> manager = GameManager::Instance()) {
            // The call takes the ammo flag before the multiplier, the reverse of the field order.
            // As bool and float convert into each other, a swap would still compile.
            manager->EnableWeaponPowerup(enable, unlimitedAmmo, speedMultiplier);
        }
        return MarkCompleted();
    }

    bool enable = true;
    float speedMultiplier = 1.0f;
    bool unlimitedAmmo = false;
};

/// Of the active mode; nothing without one.
struct EnableGodMode : ActionNode {
    static void Describe(Type<EnableGodMode>& type) { QH_FIELDS(type.Base<ActionNode>(), enable); }

    Status OnExecute() override {
        GameMode::SetGodModeEnabled(enable);
        return MarkCompleted();
    }

    bool enable = true;
};

/// Whether the other players' bodies play on as ghosts when they die.
struct EnableGhostAvatars : ActionNode {
    static void Describe(Type<EnableGhostAvatars>& type) { QH_FIELDS(type.Base<ActionNode>(), enable); }

    Status OnExecute() override {
        const FastList<Ref<AvatarPlayer>> players = AvatarPlayer::allPlayers;  // a copy, as a switch may re-enter
        for (const Ref<AvatarPlayer>& avatar : players) {
            if (!avatar || avatar->IsLocalPlayer()) continue;
            // The flag sits on the body, so a player who has no body at this moment, or who joins
            // afterwards, is not reached by this run.
            if (const Ref<AvatarBody> body = avatar->Body()) body->EnableGhost = enable;
        }
        return MarkCompleted();
    }

    bool enable = true;
};

struct EnableIKDebug : ActionNode {
    static void Describe(Type<EnableIKDebug>& type) { QH_FIELDS(type.Base<ActionNode>(), enableDebug); }

    Status OnExecute() override {
        // A static flag of AvatarPlayer: one value for the players as a whole, not one for each.
        AvatarPlayer::enableIKDebug = enableDebug.Get();
        return MarkCompleted();
    }

    Bindable<bool> enableDebug{true};
};

/// The shootable panels of menus and the range.
struct EnableShootableTriggers : ActionNode {
    static void Describe(Type<EnableShootableTriggers>& type) { QH_FIELDS(type.Base<ActionNode>(), enable); }

    Status OnExecute() override {
        ShootableTrigger::EnableTriggers = enable;
        return MarkCompleted();
    }

    bool enable = true;
};

struct EnableHighlights : ActionNode {
    static void Describe(Type<EnableHighlights>& type) { QH_FIELDS(type.Base<ActionNode>(), enable); }

    Status OnExecute() override {
        ItemHighlightEffect::AllowHighlights(enable.Get());
        return MarkCompleted();
    }

    Bindable<bool> enable{true};
};

struct EnableGrabbable : ActionNode {
    static void Describe(Type<EnableGrabbable>& type) { QH_FIELDS(type.Base<ActionNode>(), grabbable, enable); }

    Status OnExecute() override {
        // An unset grabbable is ignored and the node completes, unlike the two highlight nodes
        // below, which fail.
        if (grabbable) grabbable->allowPickup = enable;
        return MarkCompleted();
    }

    Ref<Grabbable> grabbable;
    bool enable = true;
};

struct EnableGazeHighlight : ActionNode {
    static void Describe(Type<EnableGazeHighlight>& type) { QH_FIELDS(type.Base<ActionNode>(), itemHighlight, enable); }

    Status OnExecute() override {
        if (!itemHighlight) return MarkFailure();
        itemHighlight->SetEnableGazeHighlight(enable);
        return MarkCompleted();
    }

    Ref<ItemHighlight> itemHighlight;
    bool enable = true;
};

struct ForceGazeHighlight : ActionNode {
    static void Describe(Type<ForceGazeHighlight>& type) {
        QH_FIELDS(type.Base<ActionNode>(), itemHighlight, forceEnable);
    }

    Status OnExecute() override {
        if (!itemHighlight) return MarkFailure();
        itemHighlight->SetForceHighlight(forceEnable);
        return MarkCompleted();
    }

    Ref<ItemHighlight> itemHighlight;
    bool forceEnable = true;
};

struct EnableFingerPointer : ActionNode {
    static void Describe(Type<EnableFingerPointer>& type) { QH_FIELDS(type.Base<ActionNode>(), hand, enable); }

    Status OnExecute() override {
        // Tested by exclusion so that Either reaches both fingers: Left passes only this test,
        // Right only the next one, and Either passes the two.
        if (hand != HandSelect::Right) FingerTip::EnablePointer(FingerTipType::Left, enable);
        if (hand != HandSelect::Left) FingerTip::EnablePointer(FingerTipType::Right, enable);
        return MarkCompleted();
    }

    HandSelect hand = HandSelect::Either;
    bool enable = true;
};

/// Disabling locks the plunger three quarters of the way in.
struct EnablePlunger : ActionNode {
    static void Describe(Type<EnablePlunger>& type) { QH_FIELDS(type.Base<ActionNode>(), enable, plunger); }

    Status OnExecute() override {
        if (plunger) plunger->EnablePlunger(enable);
        return MarkCompleted();
    }

    // Off by default, so a node whose field is left alone locks the plunger.
    bool enable = false;
    Ref<SlidingHandle> plunger;
};

struct DisableNameTags : ActionNode {
    static void Describe(Type<DisableNameTags>& type) { QH_FIELDS(type.Base<ActionNode>(), disable); }

    Status OnExecute() override {
        // One static flag for the name tags as a whole. The field is true by default, so bringing
        // them back takes a node with disable set to false.
        UINameTag::disableNameTags = disable;
        return MarkCompleted();
    }

    bool disable = true;
};

// The local player, and every avatar at once.

/// For the next spawn only; -1 leaves the usual number.
struct SetStartingWeaponLimit : ActionNode {
    static void Describe(Type<SetStartingWeaponLimit>& type) { QH_FIELDS(type.Base<ActionNode>(), weaponCountLimit); }

    Status OnExecute() override {
        const Ref<GameManager> manager = GameManager::Instance();
        // 0 is a real limit and is passed on; a negative number writes nothing, so a limit set
        // earlier and not yet used stays in force.
        if (manager && weaponCountLimit >= 0) manager->nextStartingWeaponLimit = weaponCountLimit;
        return MarkCompleted();
    }

    int weaponCountLimit = -1;
};

struct SetLocalPlayerInvulnerable : ActionNode {
    static void Describe(Type<SetLocalPlayerInvulnerable>& type) { QH_FIELDS(type.Base<ActionNode>(), invulnerable); }

    Status OnExecute() override {
        // Reaches only an avatar that exists at this moment; before the spawn the node does
        // nothing and still completes.
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) local->SetInvulnerable(invulnerable);
        return MarkCompleted();
    }

    bool invulnerable = true;
};

struct ResetPlayerHealth : ActionNode {
    Status OnExecute() override {
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) local->ResetHealth(1.0f);
        return MarkCompleted();
    }
};

/// Only the master's word hides the models, on every client.
struct HidePlayerCharacters : ActionNode {
    static void Describe(Type<HidePlayerCharacters>& type) { QH_FIELDS(type.Base<ActionNode>(), destroyGuns); }

    Status OnExecute() override {
        AvatarBase::HideCharacters(destroyGuns);
        return MarkCompleted();
    }

    bool destroyGuns = false;
};

/// The other players' holstered guns.
struct HideHolsteredWeapons : ActionNode {
    static void Describe(Type<HideHolsteredWeapons>& type) { QH_FIELDS(type.Base<ActionNode>(), hideWeapons); }

    Status OnExecute() override {
        // Copied for the reason given in EnableGhostAvatars: should the calls below change the
        // shared list, the loop still walks the players it started with.
        const FastList<Ref<AvatarPlayer>> players = AvatarPlayer::allPlayers;
        for (const Ref<AvatarPlayer>& avatar : players) {
            if (avatar && !avatar->IsLocalPlayer()) avatar->HideHolsteredWeapons(hideWeapons);
        }
        return MarkCompleted();
    }

    bool hideWeapons = true;
};

/// The other players dissolve in their team's colour.
struct DissolveAvatars : ActionNode {
    Status OnExecute() override {
        const FastList<Ref<AvatarPlayer>> players = AvatarPlayer::allPlayers;
        for (const Ref<AvatarPlayer>& avatar : players) {
            if (!avatar || avatar->IsLocalPlayer()) continue;
            // A player without a builder is passed over. The colour is asked for avatar by avatar,
            // so both teams can dissolve in one run.
            if (const Ref<AvatarBuilder> builder = avatar->Builder()) {
                builder->StartDeathFX(GameMode::GetRespawnDissolveColor(avatar));
            }
        }
        return MarkCompleted();
    }
};

/// Values of 0 put every builder back to its own.
struct SetAvatarDissolve : ActionNode {
    static void Describe(Type<SetAvatarDissolve>& type) {
        QH_FIELDS(type.Base<ActionNode>(), dissolveTime, renderQueue);
    }

    Status OnExecute() override {
        AvatarBuilder::SetRenderQueueOverride(renderQueue, dissolveTime, true);
        return MarkCompleted();
    }

    float dissolveTime = 0.0f;  ///< seconds
    int renderQueue = 0;
};

/// Plays a gesture on the local player's body with the hands out of sight, and then gives the hands back, unless
/// someone else has changed them in the meantime. It runs on, neither completed nor failed, while the gesture plays.
struct PlayTauntGesture : ActionNode {
    static void Describe(Type<PlayTauntGesture>& type) { QH_FIELDS(type.Base<ActionNode>(), tauntGesture); }

    // A small state machine driven by animTime. At 0 it starts the gesture; later runs add frame
    // time until currentTime reaches animTime, and the run after that restores the hands and
    // resets the fields. A gesture of 2.5 seconds gives an animTime of 3.5, so the hands stay
    // hidden for about a second after it ends.
    Status OnExecute() override {
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        if (!local) {
            Log::Error("[PlayTauntGesture] could not find local avatar");
            return Finish();
        }
        if (animTime == 0.0f) {
            animTime = local->PlayAnimation(tauntGesture) + 1.0f;
            // A return of -1 or less brings the sum to 0 or below and ends the node before
            // anything is hidden. A length of 0 still gives one second of waiting.
            if (animTime <= 0.0f) return Finish();
            StartTauntSequence();
            return MarkRunning();
        }
        if (currentTime < animTime) {
            currentTime += DeltaTime();
            return MarkRunning();
        }
        EndTauntSequence();
        return Finish();
    }

    void StartTauntSequence() {
        UIRadialMenuManager::HideMenus();
        UIRadialMenuManager::EnableMenus(false);
        UIRadialMenuManager::ShowIndicator(
            fmt::format("Playing {}", TrackedBody::GetDisplayNameForGesture(tauntGesture)));
        // Must come before the change: stored afterwards, the configuration would be the one with
        // empty hands, and the end of the taunt would restore that.
        HandController::StoreHandConfiguration();
        HandController::ChangeHandConfiguration(false, false, false, HandController::HandConfigurationChange::Nothing,
                                                HandModelChange::Nothing, "starting taunt sequence: show nothing");
        // Read back after the change and kept as a mark: if the last reason is still this one at
        // the end, the hands are taken as untouched since.
        lastChangeReason = HandController::GetLastChangeReason();
        DioramaMan::PlayGestureAnim(tauntGesture, animTime);
    }

    void EndTauntSequence() const {
        // A different reason means that something else has set the hands since, and restoring the
        // stored configuration would undo its change.
        if (HandController::GetLastChangeReason() == lastChangeReason) {
            HandController::RestoreHandConfiguration("ending taunt sequence: restore");
            UIRadialMenuManager::EnableMenus(true);
        } else {
            Log::Error(
                "[PlayTauntGesture] endTauntSequence: the hand configuration changed mid-taunt - not attempting to "
                "restore previous hand configuration");
        }
        // The indicator was put up by this node, so it goes away in both cases.
        UIRadialMenuManager::HideIndicator();
    }

    // Puts the node back to its unstarted state, so that a later run can play the gesture again;
    // animTime has to be 0 for that, as OnExecute starts a taunt on no other value.
    Status Finish() {
        animTime = currentTime = 0.0f;
        lastChangeReason.clear();
        return MarkCompleted();
    }

    Gesture tauntGesture = Gesture::SocialBow;

    float animTime = 0.0f;     ///< seconds, with one to spare; 0 before the taunt has started
    float currentTime = 0.0f;  ///< seconds
    std::string lastChangeReason;
};

/// Starts the flow when the hand makes the gesture, one look a run; goes on either way.
struct OnGesture : ActionNode {
    static void Describe(Type<OnGesture>& type) { QH_FIELDS(type.Base<ActionNode>(), hand, direction, actions); }

    // Looks at the hand once and completes, so a flow has to come back to this node to keep
    // watching. Only an unset flow or direction fails; an absent hand counts as no gesture.
    Status OnExecute() override {
        const Ref<ActionFlow> flow = actions.Get();
        if (!flow || direction == GestureDir::Invalid) return MarkFailure();
        if (const Ref<Hand> chosen = HandController::GetHand(hand); chosen && Made(*chosen)) flow->RestartActions();
        return MarkCompleted();
    }

    // The hand reports movement and rotation separately. Straight directions need only the
    // movement, swipes need both at once, and the remaining values are compared with the rotation:
    // a hand that moves Left while turning YawLeft answers to Left, SwipeLeft and YawLeft alike.
    bool Made(const Hand& chosen) const {
        const GestureDir moved = chosen.PositionGesture();
        const GestureDir turned = chosen.RotationGesture();
        switch (direction) {
            case GestureDir::Left:
            case GestureDir::Right:
            case GestureDir::Up:
            case GestureDir::Down:
            case GestureDir::Forward:
            case GestureDir::Back: return moved == direction;
            case GestureDir::SwipeLeft: return moved == GestureDir::Left && turned == GestureDir::YawLeft;
            case GestureDir::SwipeRight: return moved == GestureDir::Right && turned == GestureDir::YawRight;
            // Invalid would land here, but OnExecute has already refused it. A new direction that
            // concerns movement needs its own case above, or it is compared with the rotation.
            default: return turned == direction;
        }
    }

    HandID hand = HandID::Left;
    GestureDir direction = GestureDir::Invalid;
    Bindable<Ref<ActionFlow>> actions;
};

struct ResetGrabbableHandle : ActionNode {
    static void Describe(Type<ResetGrabbableHandle>& type) { QH_FIELDS(type.Base<ActionNode>(), handle, resetState); }

    Status OnExecute() override {
        if (!handle) return FailWith("[ResetGrabbableHandle] grabble handle invalid on {}", Agent().Name());
        handle->ResetState(resetState);
        return MarkCompleted();
    }

    Ref<GrabbableHandle> handle;
    GrabbableHandle::State resetState = GrabbableHandle::State::Closed;
};

/// Hands the local player guns when it has none, in the holsters, and with `placeInHands` into the hands too.
struct CheckForWeapons : ActionNode {
    static void Describe(Type<CheckForWeapons>& type) {
        QH_FIELDS(type.Base<ActionNode>(), weaponPrefab, bothHands, placeInHands);
    }

    Status OnExecute() override {
        // Logged but not fatal: the avatar's own gun may still fill the field further down, and a
        // player who already has guns needs none.
        if (!weaponPrefab) Log::Error("[CheckForWeapons] weaponPrefab not defined!");
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        if (!local) return MarkCompleted();
        if (!local->HasWeapons()) {
            // The avatar's own gun takes the node's place for good, so the left holster gets it too.
            if (local->weaponPrefab) weaponPrefab = local->weaponPrefab;
            if (bothHands) {
                local->GiveItem(weaponPrefab, AttachPointType::RightHolster);
                local->GiveItem(weaponPrefab, AttachPointType::LeftHolster);
            } else {
                // A single gun goes to the holster on the side of the dominant hand: right when
                // that is the right hand, left otherwise.
                local->GiveItem(weaponPrefab, GameManager::DominantHand() == HandID::Right
                                                  ? AttachPointType::RightHolster
                                                  : AttachPointType::LeftHolster);
            }
        }
        // Comes after the holsters have been filled, so that new guns are there to be grabbed. It
        // also runs for a player who already had guns.
        if (placeInHands) {
            const auto [left, right] = HandController::GetHands();
            for (const Ref<Hand>& hand : {left, right}) {
                if (hand) hand->AutoGrabWeapon();
            }
        }
        return MarkCompleted();
    }

    Ref<Object> weaponPrefab;
    bool bothHands = true;
    bool placeInHands = false;
};

struct CheckForHandControllers : ActionBranchedNode {
    Status OnExecute() override {
        // One controller is not enough: with either of them missing the answer is false.
        return Branch(Controllers::IsConnected(Controller::Left) && Controllers::IsConnected(Controller::Right));
    }
};

/// `fadeInOut` is stored for the flows that set it; pausing itself never fades.
struct PauseGame : ActionNode {
    static void Describe(Type<PauseGame>& type) {
        QH_FIELDS(type.Base<ActionNode>(), paused, fireOffPauseEvent, fadeInOut);
    }

    Status OnExecute() override {
        if (const Ref<GameManager> manager = GameManager::Instance()) {
            // Both parameters are read at the run, so script variables can let one node pause at
            // one time and resume at another.
            manager->PauseGame(paused.Get(), fireOffPauseEvent.Get());
        }
        return MarkCompleted();
    }

    Bindable<bool> paused{false};
    Bindable<bool> fireOffPauseEvent{false};
    Bindable<bool> fadeInOut{false};
};

struct HidePauseMenu : ActionNode {
    static void Describe(Type<HidePauseMenu>& type) { QH_FIELDS(type.Base<ActionNode>(), enable); }

    Status OnExecute() override {
        if (const Ref<GameManager> manager = GameManager::Instance()) manager->HidePauseMenu();
        return MarkCompleted();
    }

    bool enable = true;  ///< not read
};

}  // namespace

// The first batch holds the switches, the second the nodes for the player, the avatars and the
// pause. The retired switches stay listed, since a stored flow that names one must still find its
// type. ManagerSwitch and RetiredSwitch are templates and are registered only through the nodes
// derived from them.
void RegisterRuleNodes() {
    RegisterNodes<EnableWeapons, EnableReload, EnableReloadQueueing, EnableHolstering, EnableAutoUnholstering,
                  EnableWeaponDropping, EnableScoring, EnableStageAdvance, EnablePausing, EnableLocomotion,
                  EnableColocation, EnableWeaponPowerup, EnableGodMode, EnableGhostAvatars, EnableIKDebug,
                  EnableShootableTriggers, EnableHighlights, EnableGrabbable, EnableGazeHighlight, ForceGazeHighlight,
                  EnableFingerPointer, EnablePlunger, DisableNameTags, EnableEndMenu, EnableRadialMenu, EnableShooting,
                  EnableSpinning, DisableSystemHomeKey>();
    RegisterNodes<SetStartingWeaponLimit, SetLocalPlayerInvulnerable, ResetPlayerHealth, HidePlayerCharacters,
                  HideHolsteredWeapons, DissolveAvatars, SetAvatarDissolve, PlayTauntGesture, OnGesture,
                  ResetGrabbableHandle, CheckForWeapons, CheckForHandControllers, PauseGame, HidePauseMenu>();
}

}  // namespace qh::ActionFlowData
