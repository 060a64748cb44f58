#pragma once

#include "engine/animation/animator_state.h"
#include "engine/scene/component.h"

namespace qh {

/// The values of a hand animator's parameter "HandState", and the layers that go with them.
enum class HandState { Undefined, Open, GunGrip, Fist, TriggerPull, HammerPull, Max = TriggerPull };

/// Fades in the layer that "HandState" numbers. The trigger's and the hammer's layers go with the gun grip's.
class HandLayerWeights : public StateScript {
public:
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) override;
};

/// Fades in the layers that are named as the state of "HandPose" is.
class HandPoseLayerWeights : public StateScript {
public:
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) override;
};

/// Does nothing; content may carry it.
class HandPositionUI : public Component {};

}  // namespace qh
