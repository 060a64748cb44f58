/*
 * Collects the achievement icons below the board and fills them in two chained requests.
 * UpdateAchievements asks for the definitions, their answer asks for the progress, and that answer
 * updates the icons and reports to the caller. Definitions come first because an icon chooses its
 * text and gauge range by type and target. The update number travels through both steps, so that
 * answers to a replaced update are recognized.
 */
#include "game/platform/ui_achievements_board.h"

#include "engine/base/enum.h"
#include "engine/base/text/text.h"

namespace qh {

void UIAchievementsBoard::OnCreate() {
    for (const Ref<UIAchievement>& icon : GetObject().GetComponentsInChildren<UIAchievement>(Inactive::Include)) {
        // Icons without an achievement stay in the list of icons but are neither requested nor
        // given a definition.
        achievementIcons.Add(icon);
        if (icon->achievementId == Achievement::Undefined) continue;
        achievementIds.Add(icon->achievementId);
        achievements.Add({.achievement = icon->achievementId});
    }
}

void UIAchievementsBoard::UpdateAchievements(Callback<bool> onCompleted) {
    onCompletedUpdateAchievements = std::move(onCompleted);
    if (achievementIds.IsEmpty()) return onCompletedUpdateAchievements.CallOnce(false);
    // With update 1 still waiting, a second call raises the count to 2; the answer carrying 1 then
    // differs from the count and is dropped.
    const int update = ++updateCount;
    const std::vector<Achievement> ids(achievementIds.Items().begin(), achievementIds.Items().end());
    Platform::GetAchievementDefinitions(
        ids, {this, [this, update](bool success, const std::vector<Online::AchievementDefinition>& list) {
                  OnRetrievedAchievementDefinitions(update, success, list);
              }});
}

// Matches names without regard to case. The pointer leads into the achievements list, which is
// filled in OnCreate and not resized afterwards.
UIAchievementsBoard::AchievementDef* UIAchievementsBoard::FindDef(std::string_view name) {
    for (AchievementDef& def : achievements.Items()) {
        if (EqualsIgnoreCase(EnumName(def.achievement), name)) return &def;
    }
    return nullptr;
}

void UIAchievementsBoard::OnRetrievedAchievementDefinitions(int update, bool success,
                                                            const std::vector<Online::AchievementDefinition>& list) {
    if (update != updateCount) return;
    if (!success) {
        Log::Error("[UIAchievementsBoard] failed to retrieve definitions");
        return onCompletedUpdateAchievements.CallOnce(false);
    }
    for (const Online::AchievementDefinition& definition : list) {
        if (AchievementDef* def = FindDef(definition.name)) {
            def->type = int(definition.type);
            def->targetCount = int(definition.target);
        }
    }
    const std::vector<Achievement> ids(achievementIds.Items().begin(), achievementIds.Items().end());
    Platform::GetAchievementProgress(
        ids, {this, [this, update](bool ok, const std::vector<Online::AchievementProgress>& progress) {
                  OnRetrievedAchievementProgress(update, ok, progress);
              }});
}

void UIAchievementsBoard::OnRetrievedAchievementProgress(int update, bool success,
                                                         const std::vector<Online::AchievementProgress>& list) {
    if (update != updateCount) return;
    if (!success) {
        Log::Error("[UIAchievementsBoard] failed to retrieve progress");
        return onCompletedUpdateAchievements.CallOnce(false);
    }
    for (const Online::AchievementProgress& progress : list) {
        AchievementDef* def = FindDef(progress.name);
        // Names the board did not ask for are passed over.
        if (!def) continue;
        def->unlocked = progress.unlocked;
        def->count = int(progress.count);
        const int icon = achievementIcons.FindIndex(
            [&](const Ref<UIAchievement>& one) { return one && one->achievementId == def->achievement; });
        if (icon < 0) {
            Log::Error("[UIAchievementsBoard] Cound not find achievement UI: {}", progress.name);
            continue;
        }
        // Sets the icon's text, target and gauge range; the gauge does not run until the icon's
        // UpdateProgress is called.
        achievementIcons[icon]->UpdateInfo(def);
    }
    onCompletedUpdateAchievements.CallOnce(true);
}

}  // namespace qh
