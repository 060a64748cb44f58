#pragma once

#include "engine/base/enum.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class AvatarBot;

/// What a bot may be busy with. The value is the priority: higher goes first.
enum class BotGoal {
    Undefined = -1,
    StandAround = 10,
    Roam = 100,
    UpgradeWeapon = 150,
    Combat = 250,
    TakeCover = 275,
    Chase = 300,
    Retreat = 400,
    Guard = 450,
};

template <>
struct EnumRange<BotGoal> {
    static constexpr int kFirst = -1;
    static constexpr int kLast = 450;
};

/// A bot's goals, highest priority first and each once, as long as they change only through Push and Pop.
class BotGoals {
public:
    /// The first goal, or Undefined.
    BotGoal Current() const { return list.IsEmpty() ? BotGoal::Undefined : list[0]; }
    /// Inserts the goal before the first of lower priority, unless it is there already; gives the current goal.
    BotGoal Push(BotGoal goal);
    /// Removes the goal if it is there; gives the current goal.
    BotGoal Pop(BotGoal goal);
    bool CheckForGoal(BotGoal goal) const { return list.Contains(goal); }
    void Clear() { list.Clear(); }
    int Count() const { return list.Count(); }
    /// Writing through this does not keep the order.
    BotGoal& operator[](int index) { return list[index]; }
    BotGoal operator[](int index) const { return list[index]; }

    FastList<BotGoal> list;
};

/// One goal of a bot's brain: it decides whether the goal belongs on the bot's lists, and acts while it leads.
class BotGoalBase {
public:
    BotGoalBase(BotGoal goal, AvatarBot& bot) : goal(goal), bot(&bot) {}
    virtual ~BotGoalBase() = default;

    BotGoal Goal() const { return goal; }

    /// Runs every frame while the goal is on the long-term list.
    virtual void LTEvaluate() = 0;
    /// Runs every frame while the goal leads the near-term list.
    virtual void Think() = 0;

protected:
    BotGoal goal = BotGoal::Undefined;
    AvatarBot* bot;  // the bot owns its goals, so it outlives them
};

}  // namespace qh
