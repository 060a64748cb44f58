#pragma once

#include <string>

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"
#include "game/core/online_types.h"

namespace qh {

/// One achievement: a gauge of the progress towards it, and a text such as "3 / 5".
class UIAchievement : public Component {
public:
    static void Describe(Type<UIAchievement>& type) {
        type.Field("achievementId", &UIAchievement::achievementId).Field("lerpTime", &UIAchievement::lerpTime);
    }

    /// Animates the gauge up to the progress.
    void UpdateProgress() { Unbuilt(); }
    const std::string& ProgressText() const { return progressStr; }

    Achievement achievementId = Achievement::Undefined;
    float lerpTime = 1.0f;  ///< seconds

private:
    std::string progressStr = "Locked";
};

}  // namespace qh
