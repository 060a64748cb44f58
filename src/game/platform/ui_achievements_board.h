#pragma once

#include "engine/base/callback.h"
#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// The icons of the player's achievements, which it fills with the platform's definitions and progress.
class UIAchievementsBoard : public Component {
public:
    static void Describe(Type<UIAchievementsBoard>& /*type*/) {}

    /// Calls back with false when either answer failed.
    void UpdateAchievements(Callback<bool> /*onCompleted*/) { Unbuilt(); }
};

}  // namespace qh
