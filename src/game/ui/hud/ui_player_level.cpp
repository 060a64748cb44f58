/*
 * Animates an experience gain one level at a time. `ResetGauge` loads the range of the level that
 * holds `startingXP`, and `TriggerUpdate` tweens the ring across that range, so the reset has to
 * come first. When a fill reaches the level's end, `OnFillComplete` moves `startingXP` on and
 * `NextLevel` repeats the pair, until `endingXP` falls inside a level or the last level is
 * reached.
 */
#include "game/ui/hud/ui_player_level.h"

#include "engine/render/text/text_mesh.h"
#include "engine/scene/tween/tween.h"
#include "game/app/profile/player_unlocks.h"
#include "game/core/game_utils.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/ui/menus/ui_radial_gauge.h"

namespace qh {
namespace {

constexpr float kLevelUpFXSecs = 2.0f;

}  // namespace

void UIPlayerLevel::Describe(Type<UIPlayerLevel>& type) {
    QH_FIELDS(type, character, levelUpFXPrefab, levelUpSound, lerpTimeSecs, delayBetweenLevelsSecs, startingXP,
              endingXP);
    QH_METHODS(type, ResetToZero, ResetGauge, UpdateToLatest, TriggerUpdate);
}

void UIPlayerLevel::OnCreate() {
    radialGauge = GameUtils::FindComponentInChild<UIRadialGauge>(&GetObject(), "progress");
    levelText = GameUtils::FindComponentInChild<TextMesh>(&GetObject(), "text_level");
}

void UIPlayerLevel::ResetGauge() {
    const auto progress = PlayerUnlocks::QueryLevelForXP(PlayerProfile::Character(character), startingXP);
    if (levelText) levelText->SetText(std::to_string(progress.level));
    if (radialGauge) {
        radialGauge->SetMinValue(float(progress.minXP));
        radialGauge->SetMaxValue(float(progress.maxXP));
        radialGauge->SetCurrentValue(float(progress.minXP));
    }
    nextLevelXP = progress.maxXP;
    // The last level has no next one to begin, and so nothing to celebrate.
    hasNextLevel = progress.maxXP > progress.minXP;
}

void UIPlayerLevel::UpdateToLatest() {
    const auto progress = PlayerUnlocks::QueryLevelForXP(PlayerProfile::Character(character), 0);
    if (levelText) levelText->SetText(std::to_string(progress.level));
    if (!radialGauge) return;
    radialGauge->SetMinValue(float(progress.minXP));
    radialGauge->SetMaxValue(float(progress.maxXP));
    radialGauge->SetCurrentValue(0.0f);
}

void UIPlayerLevel::TriggerUpdate() {
    if (!radialGauge) return;
    // An inactive gauge is only logged; the tween is still started.
    if (!radialGauge->GetObject().IsActive()) {
        Log::Error("[UIPlayerLevel] {} is not active in the hierarcy, it won't trigger!",
                   radialGauge->GetObject().Name());
    }
    // An earlier fill still running would write to the same gauge as the new one.
    Tweens::Cancel(&GetObject());
    // One fill stops at the level's end: with a range of 0 to 100 and `endingXP` 250 it runs to
    // 100, and the rest is left to later rounds.
    const float to = std::min(radialGauge->MaxValue(), float(endingXP));
    Tweens::Value(&GetObject(), radialGauge->MinValue(), to, lerpTimeSecs, {this, &UIPlayerLevel::OnFillStep})
        .SetEase(Ease::linear)
        .OnComplete({this, &UIPlayerLevel::OnFillComplete});
}

void UIPlayerLevel::OnFillStep(float value) {
    if (radialGauge) radialGauge->SetCurrentValue(value);
}

// Reaching the last point exactly counts as a level gained. Without the `hasNextLevel` test the
// last level, whose range is empty, could celebrate itself over and over.
void UIPlayerLevel::OnFillComplete() {
    if (!radialGauge || !hasNextLevel || radialGauge->CurrentValue() < float(nextLevelXP)) return;
    const Object& gauge = radialGauge->GetObject();
    if (levelUpFXPrefab)
        FXManager::StartFX(levelUpFXPrefab, gauge.Position(), gauge.Rotation(), nullptr, kLevelUpFXSecs);
    levelUpSound.PlayAt(gauge.Position());
    // One point past the finished level, such as 101 after 100, so that the next `ResetGauge`
    // looks up the level that follows.
    startingXP = nextLevelXP + 1;
    StartRoutine(NextLevel());
}

Routine UIPlayerLevel::NextLevel() {
    co_await Seconds(delayBetweenLevelsSecs);
    ResetGauge();
    co_await NextFrame();
    TriggerUpdate();
}

}  // namespace qh
