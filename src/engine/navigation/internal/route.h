#pragma once

#include <DetourPathCorridor.h>

#include <memory>

#include "engine/navigation/internal/nav_mesh.h"
#include "engine/navigation/nav_agent.h"

namespace qh {

/// An agent's place on a mesh, and the polygons that lead from there to its goal.
class Route {
public:
    /// What lies just ahead.
    struct Outlook {
        Vec3 corner;               ///< The next point to walk straight at.
        float toEnd = kInfinity;   ///< Metres, when the end is within a few corners.
        float toLink = kInfinity;  ///< Likewise for the start of a link.
        dtPolyRef link = 0;
    };
    struct Crossing {
        int linkIndex = 0;
        Vec3 start;
        Vec3 end;
    };

    Route(std::shared_ptr<NavMesh> mesh, MeshPoint start);

    /// Starts again on a mesh, in the room that the corridor already has.
    void Restart(std::shared_ptr<NavMesh> newMesh, MeshPoint start);
    /// Lets go of the mesh until the next restart.
    void Release() { mesh.reset(); }

    bool IsOn(const NavMesh* other) const { return mesh.get() == other; }
    Vec3 Position() const { return {corridor.getPos()[0], corridor.getPos()[1], corridor.getPos()[2]}; }
    Vec3 End() const { return {corridor.getTarget()[0], corridor.getTarget()[1], corridor.getTarget()[2]}; }

    /// Cheap while the goal stays within one polygon.
    NavPathStatus Plan(Vec3 goal, int areaMask);
    /// Whether a link has changed since the plan was made.
    bool IsStale() const { return plannedAt != mesh->Revision(); }
    void Clear();

    /// Goes as far towards a point as the walls allow.
    void SlideTowards(Vec3 point);
    /// Starts afresh from the nearest place within `radius`, if there is one.
    bool JumpTo(Vec3 point, float radius);
    Outlook LookAhead();
    /// Puts the position at the far end of a link on the path.
    std::optional<Crossing> Cross(dtPolyRef link);
    float RemainingLength();

private:
    std::shared_ptr<NavMesh> mesh;
    dtPathCorridor corridor;
    dtPolyRef goalPolygon = 0;  // 0 without a plan
    int plannedAt = 0;
    int areas = kAllAreas;
    Vec3 plannedGoal;  // what the plan was asked for, and what it found
    NavPathStatus plannedStatus = NavPathStatus::Invalid;
};

}  // namespace qh
