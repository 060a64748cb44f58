#pragma once

#include "engine/animation/animator.h"

namespace qh {

/// The parameters of the legs' animator controller.
struct BodyParam {
    static constexpr int Body_Crouch = Animator::Hash("Body_Crouch");
    static constexpr int Body_Run = Animator::Hash("Body_Run");
    static constexpr int Body_Turn = Animator::Hash("Body_Turn");
    static constexpr int Body_Mirror = Animator::Hash("Body_Mirror");
    static constexpr int Body_IsMoving = Animator::Hash("Body_IsMoving");
    static constexpr int Body_Horizontal = Animator::Hash("Body_Horizontal");
    static constexpr int Body_Vertical = Animator::Hash("Body_Vertical");
};

/// The states of the legs' animator controller that code plays.
struct BodyState {
    static constexpr int Body_Idle_Bot = Animator::Hash("Body_Idle_Bot");
};

}  // namespace qh
