/*
 * Keeps an agent's position and the chain of polygons to its goal in a Detour path corridor. Plan
 * fills the corridor, SlideTowards moves the position along it, LookAhead reads the next corners
 * from it, and Cross takes the position over a link that LookAhead reported. A goal polygon of 0
 * means that there is no plan, and then the corridor is just the polygon underfoot. After Release
 * the mesh is gone, so Restart has to come before anything that searches or checks for staleness.
 */
#include "engine/navigation/internal/route.h"

#include <algorithm>
#include <array>

namespace qh {
namespace {

constexpr int kMaxPolygons = 512;
constexpr int kMaxCorners = 64;
constexpr int kCornersAhead = 4;
constexpr float kNearMesh = 2.0f;      // a goal this near to the mesh counts as on it
constexpr float kFarFromMesh = 20.0f;  // and one beyond this as nowhere
constexpr float kShortcutRange = 15.0f;

}  // namespace

Route::Route(std::shared_ptr<NavMesh> mesh, MeshPoint start) {
    // setCorridor wants strictly fewer polygons than the corridor has room for, hence the one
    // extra. The room is allocated once, here; Restart only resets what is in it.
    corridor.init(kMaxPolygons + 1);
    Restart(std::move(mesh), start);
}

void Route::Restart(std::shared_ptr<NavMesh> newMesh, MeshPoint start) {
    mesh = std::move(newMesh);
    corridor.reset(start.polygon, &start.position.x);
    goalPolygon = 0;
    plannedAt = 0;
    areas = kAllAreas;
}

NavPathStatus Route::Plan(Vec3 goal, int areaMask) {
    // The same goal on the same links finds the same polygon and keeps the corridor as it is: a plan that is asked
    // for again every frame costs no search of the mesh.
    if (goalPolygon && goal == plannedGoal && areaMask == areas && !IsStale() &&
        corridor.getPathCount() <= kMaxPolygons) {
        return plannedStatus;
    }
    // A goal 1 m off the mesh can still give a complete path. At 10 m the agent heads for the
    // nearest ground but the status is Partial at best, and beyond 20 m the plan is Invalid and
    // the old one is dropped.
    std::optional<MeshPoint> target = mesh->Nearest(goal, kNearMesh);
    const bool onMesh = target.has_value();
    if (!onMesh) target = mesh->Nearest(goal, kFarFromMesh);
    if (!target) {
        Clear();
        return NavPathStatus::Invalid;
    }

    std::array<dtPolyRef, kMaxPolygons> path;
    int count = 0;
    // Another point in the same goal polygon needs no search: the polygons stay and only the end
    // moves. The corridor may have grown past the array as the agent moved, so the copy is cut to
    // fit.
    if (target->polygon == goalPolygon && areaMask == areas && !IsStale()) {
        count = std::min(corridor.getPathCount(), kMaxPolygons);
        std::copy_n(corridor.getPath(), count, path.begin());
    } else {
        mesh->Query().findPath(corridor.getFirstPoly(), target->polygon, corridor.getPos(), &target->position.x,
                               &mesh->Filter(areaMask), path.data(), &count, kMaxPolygons);
    }
    // A search that falls short may stop on a link, where no one can stand.
    while (count > 1 && mesh->IsLink(path[count - 1])) --count;
    if (count == 0) {
        Clear();
        return NavPathStatus::Invalid;
    }

    const dtPolyRef last = path[count - 1];
    Vec3 end;
    // When the path falls short, this is the spot on its last polygon that is closest to the
    // target.
    mesh->Query().closestPointOnPoly(last, &target->position.x, &end.x, nullptr);
    corridor.setCorridor(&end.x, path.data(), count);
    // The polygon asked for, not the one reached, so that a partial plan is recognised as well
    // when the goal comes again.
    goalPolygon = target->polygon;
    plannedAt = mesh->Revision();
    areas = areaMask;
    plannedGoal = goal;
    plannedStatus = onMesh && last == goalPolygon ? NavPathStatus::Complete : NavPathStatus::Partial;
    return plannedStatus;
}

// Shrinks the corridor to the polygon underfoot, with End() at the position.
void Route::Clear() {
    const Vec3 position = Position();
    corridor.reset(corridor.getFirstPoly(), &position.x);
    goalPolygon = 0;
}

void Route::SlideTowards(Vec3 point) {
    if (SqrLength(Flattened(point - Position())) < 1e-10f) return;
    corridor.movePosition(&point.x, &mesh->Query(), &mesh->Filter(kAllAreas));
    // Without a plan, moving would leave a trail of polygons back to the old target.
    if (!goalPolygon) Clear();
}

// Drops the plan on success, so the caller has to plan again; on failure nothing changes.
bool Route::JumpTo(Vec3 point, float radius) {
    const std::optional<MeshPoint> start = mesh->Nearest(point, radius);
    if (!start) return false;
    corridor.reset(start->polygon, &start->position.x);
    goalPolygon = 0;
    return true;
}

Route::Outlook Route::LookAhead() {
    std::array<Vec3, kCornersAhead> corners;
    std::array<unsigned char, kCornersAhead> flags;
    std::array<dtPolyRef, kCornersAhead> polygons;
    const dtQueryFilter& filter = mesh->Filter(areas);
    const int count =
        corridor.findCorners(&corners[0].x, flags.data(), polygons.data(), kCornersAhead, &mesh->Query(), &filter);
    // Detour leaves out corners that are practically underfoot, so none left means that the end is
    // reached.
    if (count == 0) return {.corner = End(), .toEnd = 0.0f};

    Outlook outlook{.corner = corners[0]};
    float length = Length(Flattened(corners[0] - Position()));
    for (int i = 1; i < count; ++i) length += Distance(corners[i - 1], corners[i]);
    // Corners stop at the end or at the first link, so only the last one can carry either flag.
    // With corners after 3 m and another 4 m, the distance is 7; if the last is neither, both
    // distances stay infinite.
    if (flags[count - 1] & DT_STRAIGHTPATH_END) outlook.toEnd = length;
    if (flags[count - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) {
        outlook.toLink = length;
        outlook.link = polygons[count - 1];
    }
    // The search judges by edge midpoints and leaves kinks in open ground; a clear line of sight takes them out.
    if (count > 1) corridor.optimizePathVisibility(&corners[1].x, kShortcutRange, &mesh->Query(), &filter);
    return outlook;
}

// Fails if the link is not on the corridor. On success the polygons up to and including the link
// are dropped, and `start` and `end` follow the direction of travel.
std::optional<Route::Crossing> Route::Cross(dtPolyRef link) {
    Crossing crossing{.linkIndex = mesh->LinkIndex(link)};
    std::array<dtPolyRef, 2> passed;
    if (!corridor.moveOverOffmeshConnection(link, passed.data(), &crossing.start.x, &crossing.end.x, &mesh->Query())) {
        return {};
    }
    return crossing;
}

float Route::RemainingLength() {
    std::array<Vec3, kMaxCorners> corners;
    int count = 0;
    mesh->Query().findStraightPath(corridor.getPos(), corridor.getTarget(), corridor.getPath(), corridor.getPathCount(),
                                   &corners[0].x, nullptr, nullptr, &count, kMaxCorners);
    float length = 0.0f;
    // The first corner is the position itself, so the sum starts at the agent. Paths with more
    // than kMaxCorners corners are measured only that far.
    for (int i = 1; i < count; ++i) length += Distance(corners[i - 1], corners[i]);
    return length;
}

}  // namespace qh
