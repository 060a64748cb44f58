#pragma once

#include <vector>

#include "game/ai/paths/spline_node.h"
#include "game/bosses/boss_action.h"

namespace qh {

class Boss;

/// A node whose actions every copy of a boss runs when the boss reaches it.
class BossSplineNode : public SplineNode {
public:
    static void Describe(Type<BossSplineNode>& type);

    void ExecuteActions(Boss& source);

    std::vector<BasicCharacterAction> Actions;
};

}  // namespace qh
