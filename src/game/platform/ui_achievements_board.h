#pragma once

#include "engine/base/callback.h"
#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"
#include "game/platform/platform.h"
#include "game/platform/ui_achievement.h"

namespace qh {

/// The icons of the player's achievements, which it fills with the platform's definitions and progress.
class UIAchievementsBoard : public Component {
public:
    using AchievementDef = UIAchievement::AchievementDef;

    static void Describe(Type<UIAchievementsBoard>& /*type*/) {}

    /// Calls back with false when either answer failed.
    void UpdateAchievements(Callback<bool> onCompleted);

    const FastList<AchievementDef>& Achievements() const { return achievements; }
    const FastList<Ref<UIAchievement>>& Icons() const { return achievementIcons; }

private:
    void OnCreate() override;
    void OnRetrievedAchievementDefinitions(int update, bool success,
                                           const std::vector<Online::AchievementDefinition>& list);
    void OnRetrievedAchievementProgress(int update, bool success, const std::vector<Online::AchievementProgress>& list);
    AchievementDef* FindDef(std::string_view name);

    FastList<Ref<UIAchievement>> achievementIcons;
    FastList<Achievement> achievementIds;
    FastList<AchievementDef> achievements;
    Callback<bool> onCompletedUpdateAchievements;
    /// Counts updates, so that the answers of one that a later one replaced are dropped.
    int updateCount = 0;
};

}  // namespace qh
