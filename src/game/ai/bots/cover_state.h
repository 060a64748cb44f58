#pragma once

#include "engine/animation/animator_state.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/recording/avatar_animations.h"

namespace qh {

/// Marks an animator state of the cover animations with the pose that it shows.
class CoverState : public StateScript {
public:
    static void Describe(Type<CoverState>& type);

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& info, int layer) override;

    AvatarBot::CoverState coverState = AvatarBot::CoverState::None;
    AnimRecList coverAnimations;  ///< the performances of that pose
};

}  // namespace qh
