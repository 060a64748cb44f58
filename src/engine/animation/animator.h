#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_state.h"
#include "engine/animation/humanoid.h"
#include "engine/scene/component.h"

namespace qh {

struct AnimatorController;
class LayerPlayer;
class PoseMixer;

/// A component that implements this, beside an animator, moves the model in the animator's place.
class RootMotionHandler {
public:
    /// After each step of the animator.
    virtual void OnAnimatorMove() = 0;

protected:
    ~RootMotionHandler() = default;
};

/// Plays a controller on the objects below it, seen or not. Deactivating an enabled one takes it back to its start.
///
/// An unknown state, parameter or layer is no error: writing it does nothing, and reading it gives zero.
class Animator : public Component {
public:
    /// Stands for the first layer that has the state.
    static constexpr int kAnyLayer = -1;

    static void Describe(Type<Animator>& type);
    static constexpr int Hash(std::string_view name) { return AnimatorId(name).hash; }

    Animator();
    ~Animator() override;

    const std::shared_ptr<AnimatorController>& Controller() const { return controller; }
    /// Starts the new one from its beginning.
    void SetController(std::shared_ptr<AnimatorController> value);
    bool IsInitialized() const { return controller && GetObject().IsActive(); }
    /// Every clip of the controller.
    std::span<const std::shared_ptr<AnimationClip>> Clips() const;

    /// Without a time, a state that already plays alone just goes on.
    void Play(AnimatorId state, int layer = kAnyLayer, std::optional<float> normalizedTime = std::nullopt);
    void CrossFadeSecs(AnimatorId state, float secs, int layer = kAnyLayer, float normalizedTime = 0.0f);
    /// The fade lasts that fraction of the current state's length.
    void CrossFade(AnimatorId state, float fraction, int layer = kAnyLayer, float normalizedTime = 0.0f);

    bool HasState(AnimatorId state, int layer = kAnyLayer) const;
    /// During a fade, the state that is being left.
    AnimatorStateInfo CurrentState(int layer = 0) const;
    AnimatorStateInfo NextState(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    AnimatorTransitionInfo CurrentTransition(int layer = 0) const;

    bool HasParameter(AnimatorId parameter) const;
    float GetFloat(AnimatorId parameter) const;
    int GetInteger(AnimatorId parameter) const { return ToInt(GetFloat(parameter)); }
    bool GetBool(AnimatorId parameter) const { return GetFloat(parameter) != 0.0f; }
    void SetFloat(AnimatorId parameter, float value);
    void SetInteger(AnimatorId parameter, int value) { SetFloat(parameter, float(value)); }
    void SetBool(AnimatorId parameter, bool value) { SetFloat(parameter, float(value)); }
    /// Stays set until a transition uses it.
    void SetTrigger(AnimatorId parameter) { SetBool(parameter, true); }

    int LayerCount() const;
    std::string_view LayerName(int layer) const;
    float LayerWeight(int layer) const;
    /// The first layer keeps its weight.
    void SetLayerWeight(int layer, float weight);

    const Humanoid& Bones() const;
    Ref<Object> Bone(HumanoidBone bone) const { return Bones()[bone]; }
    bool IsHumanoid() const { return Bones().IsComplete(); }

    /// The root motion of the last step, in the world.
    Vec3 DeltaPosition() const { return deltaPosition; }
    Quat DeltaRotation() const { return deltaRotation; }
    /// Where the model is; inside OnAnimatorMove, where root motion would take it.
    Vec3 RootPosition() const { return handingOver ? Position() + deltaPosition : Position(); }

    /// Advances and poses the model. The frame does this for an enabled animator.
    void Step(float secs);

    float speed = 1.0f;  ///< below 0 counts as 0
    bool applyRootMotion = false;

private:
    struct Playback;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    Playback* Started() const;
    LayerPlayer* LayerAt(int layer) const;
    LayerPlayer* LayerWith(AnimatorId state, int layer) const;
    /// Of the parameter in the controller, or -1.
    int IndexOf(AnimatorId parameter) const;
    void RunScripts(Playback& stepped);
    Ref<RootMotionHandler> Handler();
    void MoveRoot(RootMotion motion);

    std::shared_ptr<AnimatorController> controller;
    std::unique_ptr<PoseMixer> mixer;  ///< outlives a controller, since it knows the rest pose
    // Both are made on first use, which may come before OnCreate.
    mutable std::shared_ptr<Playback> playback;
    mutable std::optional<Humanoid> bones;
    Vec3 deltaPosition = kZero;
    Quat deltaRotation = kIdentity;
    bool handingOver = false;
    Ref<RootMotionHandler> rootHandler;
    std::vector<Identity> handlerSearched;  ///< the components that the handler was found among
};

}  // namespace qh
