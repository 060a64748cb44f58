/*
 * Registers the types for paths and their users first, then those for nodes, branches and
 * junctions, so that one call to RegisterPathsTypes covers both groups.
 */
#include "game/ai/paths/path_group.h"
#include "game/ai/paths/spline_node.h"
#include "game/ai/paths/spline_occupant.h"
#include "game/ai/paths/spline_path.h"
#include "game/ai/paths/spline_path_agent.h"
#include "game/ai/paths/spline_path_mover.h"
#include "game/registration.h"

namespace qh {

void RegisterPathsTypes() {
    Types::Register<SplinePath, SplinePathAgent, SplinePathMover, PathGroup, SplineOccupant, SplineTracker>();
    Types::Register<SplineNode, SplineBranchNode, SplineBranch, SplineJunctionNode, SplineJunctionLink>();
}

}  // namespace qh
