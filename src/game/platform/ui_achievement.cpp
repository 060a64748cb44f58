/*
 * Turns an achievement's definition and progress into a text, a target value and a gauge range,
 * then animates the gauge on request; UpdateInfo has to run before UpdateProgress for the gauge to
 * reach current figures.
 */
#include "game/platform/ui_achievement.h"

#include "engine/base/text/format.h"
#include "engine/scene/tween/tween.h"
#include "game/core/game_utils.h"
#include "game/ui/menus/ui_radial_gauge.h"

namespace qh {

void UIAchievement::OnStart() {
    radialGuage = GameUtils::FindChild<UIRadialGauge>(&GetObject());
}

void UIAchievement::UpdateInfo(const AchievementDef* def) {
    if (!def) return;
    float gaugeMax = 1.0f;
    switch (def->type) {
        case 1:
            targetValue = def->unlocked ? 1.0f : 0.0f;
            progressStr = def->unlocked ? "Unlocked" : "Locked";
            break;
        case 2:
        case 3:
            targetValue = float(def->count);
            // The text caps the count at the target, so 7 of 5 reads "5 / 5", while targetValue
            // keeps 7.
            progressStr = fmt::format("{} / {}", std::min(def->count, def->targetCount), def->targetCount);
            gaugeMax = float(def->targetCount);
            break;
        default: break;
    }
    if (!radialGuage) return;
    radialGuage->SetMaxValue(gaugeMax);
    radialGuage->SetMinValue(0.0f);
}

void UIAchievement::UpdateProgress() {
    if (!radialGuage) return;
    // Stops a run still under way, so that two tweens do not both drive the gauge.
    Tweens::Cancel(&GetObject());
    Tweens::Value(&GetObject(), radialGuage->MinValue(), targetValue, lerpTime,
                  {this, &UIAchievement::OnUpdateProgress});
}

void UIAchievement::OnUpdateProgress(float value) {
    if (radialGuage) radialGuage->SetCurrentValue(value);
}

}  // namespace qh
