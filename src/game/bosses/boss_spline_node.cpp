/*
 * Runs a node's actions on the given boss in list order, and registers that list as a field.
 */
#include "game/bosses/boss_spline_node.h"

#include "game/bosses/boss.h"

namespace qh {

void BossSplineNode::Describe(Type<BossSplineNode>& type) {
    QH_FIELDS(type.Base<SplineNode>(), Actions);
}

void BossSplineNode::ExecuteActions(Boss& source) {
    for (size_t i = 0; i < Actions.size(); ++i) source.ExecuteAction(&Actions[i]);
}

}  // namespace qh
