/*
 * Ties an object to a route on the current mesh. EnsureOnMesh is the gate that creates or replaces
 * the route, and `hasPath` is set only behind it, so a path implies a route. While a link is being
 * crossed, the agent's place is `crossing->position` and the route already waits at the far end.
 * `placedAt` remembers where the object was last put, which is how FollowObject notices that
 * something else moved it.
 */
#include "engine/navigation/nav_agent.h"

#include "engine/navigation/internal/route.h"
#include "engine/navigation/nav_surface.h"

namespace qh {
namespace {

constexpr float kSnapRadius = 3.0f;  // how far from the mesh an agent may be put down

}  // namespace

void NavAgent::Describe(Type<NavAgent>& type) {
    QH_FIELDS(type, speed, angularSpeed, acceleration, stoppingDistance, radius, height, baseOffset, areaMask,
              avoidance, avoidancePriority, autoBraking, autoRepath, autoTraverseOffMeshLink, updatePosition,
              updateRotation);
}

NavAgent::NavAgent() = default;
NavAgent::~NavAgent() = default;

bool NavAgent::SetDestination(Vec3 point) {
    if (!IsFinite(point)) {
        Log::Error("[NavAgent] Refused a destination that is not finite for \"{}\".", GetObject().Path());
        return false;
    }
    if (!EnsureOnMesh()) {
        status = NavPathStatus::Invalid;
        return false;
    }
    goal = point;
    hasPath = true;
    // No plan is made halfway over a link; CompleteOffMeshLink makes it from the far side with the
    // goal stored here.
    if (crossing) return true;
    // Comes before planning, so that the path starts where the object is now.
    FollowObject();
    NavSurface::RefreshLinks();
    Plan();
    return hasPath;
}

Vec3 NavAgent::Destination() const {
    // Where the path ends, which for a partial path is not the goal that was asked for.
    return hasPath ? route->End() : NextPosition();
}

void NavAgent::ResetPath() {
    if (route) route->Clear();
    status = NavPathStatus::Complete;
    hasPath = false;
    stopped = false;
}

float NavAgent::RemainingDistance() const {
    if (!hasPath) return 0.0f;
    // With 2 m of the link left and 10 m of path behind it, this gives 12.
    return route->RemainingLength() + (crossing ? Distance(crossing->position, crossing->data.end) : 0.0f);
}

Vec3 NavAgent::SteeringTarget() const {
    if (crossing) return crossing->data.end;
    return hasPath ? route->LookAhead().corner : NextPosition();
}

Vec3 NavAgent::NextPosition() const {
    if (!route) return Position();
    return (crossing ? crossing->position : route->Position()) + kUp * baseOffset;
}

void NavAgent::SetNextPosition(Vec3 point) {
    if (!IsFinite(point)) {
        return Log::Error("[NavAgent] Refused a position that is not finite for \"{}\".", GetObject().Path());
    }
    if (!EnsureOnMesh()) return;
    if (crossing) {
        crossing->position = point - kUp * baseOffset;
    } else {
        route->SlideTowards(point);
    }
    if (updatePosition) PlaceObject();
}

bool NavAgent::Warp(Vec3 point) {
    // Without this, EnsureOnMesh would find the route still on the current mesh and keep its old
    // position. The path is lost with it.
    LeaveMesh();
    GetObject().SetPosition(point);
    if (!IsFinite(point) || !EnsureOnMesh()) return false;
    PlaceObject();
    return true;
}

void NavAgent::CompleteOffMeshLink() {
    if (!crossing) return;
    // Must come before PlaceObject, since NextPosition prefers the crossing to the route.
    crossing.reset();
    PlaceObject();
    if (hasPath) Plan();
}

bool NavAgent::EnsureOnMesh() {
    if (!IsActiveAndEnabled()) return false;
    const std::shared_ptr<NavMesh>& mesh = NavSurface::CurrentMesh();
    if (route && route->IsOn(mesh.get())) return true;
    // The current mesh has been replaced or is gone, and the polygons of the old one mean nothing
    // on another, so the path goes too.
    if (route) LeaveMesh();
    // The mesh lies `baseOffset` below the object: at height 1 with an offset of 1, the search
    // starts from 0.
    const auto start = mesh ? mesh->Nearest(Position() - kUp * baseOffset, kSnapRadius) : std::nullopt;
    if (!start) return false;
    // An agent that comes back to the mesh takes up the route it had, so that coming back allocates nothing.
    if (spareRoute) {
        spareRoute->Restart(mesh, *start);
        route = std::move(spareRoute);
    } else {
        route = std::make_unique<Route>(mesh, *start);
    }
    placedAt = Position();
    return true;
}

void NavAgent::LeaveMesh() {
    ResetPath();
    if (route) {
        // A spare route that held on to its mesh would keep an outdated one in memory.
        route->Release();
        spareRoute = std::move(route);
    }
    crossing.reset();
    velocity = wantedVelocity = kZero;
    blockedSecs = squeezeSecs = 0.0f;
}

void NavAgent::Plan() {
    status = route->Plan(goal, areaMask);
    // A partial path still counts as one.
    hasPath = status != NavPathStatus::Invalid;
}

void NavAgent::FollowObject() {
    if (!updatePosition || Position() == placedAt) return;
    // Noted even if the jump fails, so a failed jump is not tried again until the object moves
    // once more.
    placedAt = Position();
    if (route->JumpTo(placedAt - kUp * baseOffset, kSnapRadius) && hasPath) Plan();
}

void NavAgent::PlaceObject() {
    GetObject().SetPosition(NextPosition());
    // Read back from the object rather than computed, so that the exact comparison in FollowObject
    // sees the same value.
    placedAt = Position();
}

}  // namespace qh
