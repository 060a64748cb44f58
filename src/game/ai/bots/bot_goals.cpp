/*
 * Keeps goals sorted by falling priority: Combat (250) pushed onto Chase (300) and Roam (100)
 * lands between them.
 */
#include "game/ai/bots/bot_goals.h"

namespace qh {

BotGoal BotGoals::Push(BotGoal goal) {
    if (list.Contains(goal)) return Current();
    int index = 0;
    while (index < list.Count() && static_cast<int>(list[index]) >= static_cast<int>(goal)) ++index;
    list.Insert(index, goal);
    return Current();
}

BotGoal BotGoals::Pop(BotGoal goal) {
    list.Remove(goal);
    return Current();
}

}  // namespace qh
