/*
 * Acts on scene objects: switches them and their parts on or off, sets layers, plays and stops
 * animations, watches how far the head has moved and drives controller vibration. The on and off
 * nodes are templates over a bool, with a named struct for each side, so a change to a template
 * reaches both. The switching nodes finish in the run in which they start. Playing an animation,
 * watching the head and vibrating last over many runs, and keep what they need between runs in the
 * node.
 */
#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/base/math/curve.h"
#include "engine/physics/collider.h"
#include "engine/xr/haptics.h"
#include "game/core/game_utils.h"
#include "game/flow/general/registration.h"
#include "game/flow/node_kinds.h"
#include "game/flow/optional_flow.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh::ActionFlowData {
namespace {

template <bool On>
struct SwitchObject : ActionTransformNode {
    Status OnExecute() override {
        Target().SetActive(On);
        return MarkCompleted();
    }
};

template <bool On>
struct SwitchMultiple : ActionNode {
    // `type` depends on the template parameter here, so the language asks for the word `template`
    // before Base.
    static void Describe(Type<SwitchMultiple>& type) { QH_FIELDS(type.template Base<ActionNode>(), targets); }

    Status OnExecute() override {
        for (const Ref<Object>& target : targets) GameUtils::SetActiveSelf(target, On);
        return MarkCompleted();
    }

    std::vector<Ref<Object>> targets;
};

template <bool On>
struct SwitchComponent : ActionNode {
    static void Describe(Type<SwitchComponent>& type) { QH_FIELDS(type.template Base<ActionNode>(), component); }

    Status OnExecute() override {
        // A missing component fails the node, so the flow can tell it from a switch that was made.
        if (!component) return MarkFailure();
        component->SetEnabled(On);
        return MarkCompleted();
    }

    Ref<Component> component;  ///< an object's first, unless the path names a label
};

struct SubtreeNode : ActionTransformNode {
    static void Describe(Type<SubtreeNode>& type) { QH_FIELDS(type.Base<ActionTransformNode>(), includeChildren); }

    bool includeChildren = false;
};

/// Without `includeChildren` it takes just one collider, which may still be a child's.
template <bool On>
struct SwitchCollision : SubtreeNode {
    Status OnExecute() override {
        if (!includeChildren) {
            const Ref<Collider> collider = Target().template GetComponentInChildren<Collider>();
            if (collider) collider->SetEnabled(On);
            // The result tells whether a collider was found. The branch for all children below
            // completes even when there is none.
            return CompleteIf(bool(collider));
        }
        Target().template ForEachComponentInChildren<Collider>([](Collider& collider) { collider.SetEnabled(On); });
        return MarkCompleted();
    }
};

template <bool On>
struct SwitchRenderers : SubtreeNode {
    Status OnExecute() override {
        ActionFlow::ShowRenderers(Target(), On, includeChildren);
        return MarkCompleted();
    }
};

// Structs of their own and not aliases, since an alias would still be the template's type and
// carry its name.
struct EnableObject : SwitchObject<true> {};
struct DisableObject : SwitchObject<false> {};
struct EnableMultiple : SwitchMultiple<true> {};
struct DisableMultiple : SwitchMultiple<false> {};
struct EnableComponent : SwitchComponent<true> {};
struct DisableComponent : SwitchComponent<false> {};
struct EnableCollision : SwitchCollision<true> {};
struct DisableCollision : SwitchCollision<false> {};
struct Show : SwitchRenderers<true> {};
struct Hide : SwitchRenderers<false> {};

struct SetLayer : SubtreeNode {
    static void Describe(Type<SetLayer>& type) { QH_FIELDS(type.Base<SubtreeNode>(), layerIndex); }

    Status OnExecute() override {
        // The number is cast without a range check, so the content must give a valid layer.
        const auto layer = static_cast<Layer>(layerIndex);
        includeChildren ? TransformExtensions::SetLayerRecursive(Target(), layer) : Target().SetLayer(layer);
        return MarkCompleted();
    }

    int layerIndex = 0;
};

struct PlayAnimation : ActionWaitNode {
    static void Describe(Type<PlayAnimation>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), actionTarget, animName, layerIndex, crossFadeTime);
    }

    Status OnExecute() override {
        // Only the first run starts the animation; later ones just watch the time that it set.
        if (IsRunning()) return CompleteIfFinished();
        const Object& target = actionTarget.GetTransform(Agent());
        // An animator on the target or its children goes first. A clip player is looked for only
        // when there is none, and only on the target itself.
        if (const Ref<Animator> animator = target.GetComponentInChildren<Animator>()) {
            // The wait that follows is the state's length over the animator's speed: 2 seconds at
            // speed 2 take 1. A speed of 0 or less gives an endless wait in place of a division
            // that makes no sense, and the node then stays running until something else ends it.
            animator->CrossFadeSecs(animName, crossFadeTime, layerIndex);
            // During the fade the current state is still the one that is being left.
            return WaitFor(animator->speed > 0.0f ? animator->CurrentState(layerIndex).length / animator->speed
                                                  : kInfinity);
        }
        const Ref<ClipPlayer> player = target.GetComponent<ClipPlayer>();
        // The order matters: the clip is looked up and dereferenced only after the cross-fade has
        // been accepted. The layer and the fade time are not used on this path.
        return player && player->CrossFade(animName) ? WaitFor(player->FindClip(animName)->length) : MarkFailure();
    }

    ActionTarget actionTarget;
    std::string animName;
    int layerIndex = 0;
    float crossFadeTime = 0.25f;
};

struct StopAnimation : ActionTransformNode {
    Status OnExecute() override {
        const Ref<ClipPlayer> player = Target().GetComponent<ClipPlayer>();
        // Only a clip player on the target itself can be stopped; an animator is left alone and
        // the node fails.
        if (!player) return MarkFailure();
        player->Stop();
        return MarkCompleted();
    }
};

/// Waits until the head has left the place where it was when the flow started.
struct HideIfPlayerMoves : ActionNode {
    static void Describe(Type<HideIfPlayerMoves>& type) {
        QH_FIELDS(type.Base<ActionNode>(), hideActions, stopCurrentActions, maxDistance);
    }

    // Taken when the flow starts and not when this node is reached, so a move made during earlier
    // nodes counts too.
    void OnGraphStarted() override { playerPos = CameraTracker::position(); }
    Status OnExecute() override {
        // Goes on waiting while the tracker is not valid, whatever the distance. The distance is
        // measured in all three dimensions, and exactly maxDistance is far enough.
        if (!CameraTracker::IsValid() || Distance(playerPos, CameraTracker::position()) < maxDistance)
            return MarkRunning();
        // The other flow is started before this one is stopped, so it does not depend on this flow
        // still running.
        OptionalFlow::Restart(hideActions);
        if (stopCurrentActions) Flow().StopActions();
        return MarkCompleted();
    }

    Ref<ActionFlow> hideActions;
    bool stopCurrentActions = true;
    float maxDistance = 1.0f;
    Vec3 playerPos;
};

struct SetControllerVibration : ActionNode {
    // Hides qh::Controller inside this struct, which is why Vibrate writes that one with its
    // namespace.
    enum class Controller { Right, Left, Both };

    static void Describe(Type<SetControllerVibration>& type) {
        QH_FIELDS(type.Base<ActionNode>(), hand, frequency, amplitude, seconds);
    }

    void OnGraphStarted() override { elapsedTime = 0.0f; }
    Status OnExecute() override {
        // Added before the first-run check, so the first frame counts towards the time although
        // nothing vibrates yet.
        elapsedTime += DeltaTime();
        if (!IsRunning()) return MarkRunning();
        // Comes before the division below: with a duration of 0 the node ends here and never
        // divides by it.
        if (elapsedTime >= seconds.Get()) {
            // Cleared at the end as well as at the flow's start, so a loop can run the node again
            // with its full time.
            elapsedTime = 0.0f;
            Vibrate(0.0f, 0.0f);
            return MarkCompleted();
        }
        // With 2 seconds in all and 0.5 gone, both curves are read at 0.25.
        const float t = Clamp01(elapsedTime / seconds.Get());
        Vibrate(frequency.Evaluate(t), amplitude.Evaluate(t));
        return status;
    }
    // Each side is left out only when the other alone is chosen, so Both passes the two tests.
    void Vibrate(float pitch, float strength) const {
        if (hand != Controller::Right) Haptics::Vibrate(qh::Controller::Left, pitch, strength);
        if (hand != Controller::Left) Haptics::Vibrate(qh::Controller::Right, pitch, strength);
    }

    Controller hand = Controller::Both;
    Curve frequency;  ///< both over the share of `seconds` that has passed
    Curve amplitude;
    Bindable<float> seconds{1.0f};
    float elapsedTime = 0.0f;
};

}  // namespace

void RegisterObjectNodes() {
    RegisterNodes<EnableObject, DisableObject, EnableMultiple, DisableMultiple, EnableComponent, DisableComponent,
                  EnableCollision, DisableCollision, Show, Hide, SetLayer>();
    RegisterNodes<PlayAnimation, StopAnimation, HideIfPlayerMoves, SetControllerVibration>();
}

}  // namespace qh::ActionFlowData
