#pragma once

#include "game/ai/bots/bot_goals.h"

namespace qh {

/// Roams between fights, and hands over to combat once the target shows.
class RoamGoal : public BotGoalBase {
public:
    explicit RoamGoal(AvatarBot& bot) : BotGoalBase(BotGoal::Roam, bot) {}

    void LTEvaluate() override;
    void Think() override;
};

/// Walks to the best pickup of the bot's sector that beats what it holds.
class UpgradeWeapon : public BotGoalBase {
public:
    static constexpr float weaponUpgradeDelaySecs = 4.0f;

    explicit UpgradeWeapon(AvatarBot& bot) : BotGoalBase(BotGoal::UpgradeWeapon, bot) {}

    void LTEvaluate() override;
    void Think() override;

    float nextWeaponUpgradeTime = 0.0f;
};

}  // namespace qh
