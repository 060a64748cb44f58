#pragma once

#include <string>

#include "engine/scene/component.h"
#include "game/core/types/online_types.h"

namespace qh {

class UIRadialGauge;

/// One achievement: a gauge of the progress towards it, and a text such as "3 / 5".
class UIAchievement : public Component {
public:
    /// What the platform says of one achievement: its kind and target, and the player's progress.
    struct AchievementDef {
        Achievement achievement = Achievement::Undefined;
        int type = 0;  ///< simple 1, bit field 2, count 3
        int targetCount = 0;
        bool unlocked = false;
        int count = 0;
    };

    static void Describe(Type<UIAchievement>& type) { QH_FIELDS(type, achievementId, lerpTime); }

    void UpdateInfo(const AchievementDef* def);
    /// Animates the gauge up to the progress.
    void UpdateProgress();
    const std::string& ProgressText() const { return progressStr; }
    float TargetValue() const { return targetValue; }
    Ref<UIRadialGauge> Gauge() const { return radialGuage; }

    Achievement achievementId = Achievement::Undefined;
    float lerpTime = 1.0f;  ///< seconds

private:
    void OnStart() override;
    void OnUpdateProgress(float value);

    Ref<UIRadialGauge> radialGuage;
    float targetValue = 0.0f;
    std::string progressStr = "Locked";
};

}  // namespace qh
