#pragma once

#include <memory>
#include <optional>

#include "engine/navigation/navigation.h"
#include "engine/navigation/off_mesh_link.h"

namespace qh {

class Route;

enum class NavPathStatus { Complete, Partial, Invalid };

/// How carefully an agent looks for a way round the others.
enum class AvoidanceQuality { None, Low, Medium, High };

/// Walks the navigation mesh. While it is disabled or off the mesh it has no path, and asking for one does no harm.
class NavAgent : public Component {
public:
    static void Describe(Type<NavAgent>& type);
    /// The engine's step for every enabled agent.
    static void StepAll();

    NavAgent();
    ~NavAgent() override;

    /// Plans at once, or on leaving the link that it is on; fine to call every frame. False when there is no path.
    bool SetDestination(Vec3 point);
    /// Where the path ends, which on a partial one is short of what was asked for.
    Vec3 Destination() const;
    /// Forgets the path, and with it a Stop.
    void ResetPath();
    /// True until the very end of the path has been reached.
    bool HasPath() const { return hasPath; }
    NavPathStatus PathStatus() const { return status; }
    /// Metres along the path; 0 without one.
    float RemainingDistance() const;
    /// The corner that the agent is making for.
    Vec3 SteeringTarget() const;
    Vec3 Velocity() const { return velocity; }

    /// Brakes and waits, keeping the path.
    void Stop() { stopped = true; }
    void Resume() { stopped = false; }
    bool IsStopped() const { return stopped; }

    bool IsOnMesh() const { return route != nullptr; }
    /// Where the agent believes it is. That is where the object is, unless `updatePosition` is off.
    Vec3 NextPosition() const;
    /// Drags the agent towards a point, as far as the mesh allows, and keeps the path.
    void SetNextPosition(Vec3 point);
    void Move(Vec3 offset) { SetNextPosition(NextPosition() + offset); }
    /// Puts agent and object there, also while disabled, and forgets the path. False when that is off the mesh.
    bool Warp(Vec3 point);

    bool IsOnOffMeshLink() const { return crossing.has_value(); }
    /// Empty unless the agent is on a link.
    OffMeshLinkData CurrentOffMeshLink() const { return crossing ? crossing->data : OffMeshLinkData{}; }
    /// Puts agent and object at the far end of the link.
    void CompleteOffMeshLink();

    float speed = 3.5f;             ///< Metres a second.
    float angularSpeed = 120.0f;    ///< Degrees a second.
    float acceleration = 8.0f;      ///< Metres a second squared.
    float stoppingDistance = 0.0f;  ///< Metres.
    float radius = 0.4f;            ///< Metres. It keeps agents apart; the bake keeps them off walls.
    float height = 1.8f;            ///< Metres.
    float baseOffset = 0.0f;        ///< Metres from the mesh up to the object.
    int areaMask = kAllAreas;
    AvoidanceQuality avoidance = AvoidanceQuality::Medium;
    int avoidancePriority = 50;           ///< An agent gives way only to those whose number is no higher than its own.
    bool autoBraking = true;              ///< Slows down ahead of the stopping distance, not from there.
    bool autoRepath = true;               ///< Plans again when a link opens, closes or changes its cost.
    bool autoTraverseOffMeshLink = true;  ///< Otherwise it waits on a link for CompleteOffMeshLink.
    bool updatePosition = true;
    bool updateRotation = true;

private:
    struct Crossing {
        OffMeshLinkData data;
        Vec3 position;
        bool leftStart = false;
    };

    void OnEnable() override;
    void OnDisable() override;

    bool EnsureOnMesh();
    void LeaveMesh();
    void Plan();
    void FollowObject();
    void PlaceObject();

    void Step(float delta);
    void Walk(float delta);
    void CrossLink(float delta);
    bool EnterLink(unsigned polygon);
    float WantedSpeed(float toEnd) const;
    bool GivesWayTo(const NavAgent& other, float gap) const;
    Vec3 Avoiding(Vec3 wanted) const;
    Vec3 Jostle(float delta) const;
    void TrackProgress(Vec3 moved, float delta);
    void TurnTowards(Vec3 direction, float delta);

    std::unique_ptr<Route> route;
    std::unique_ptr<Route> spareRoute;  ///< the one given up on leaving the mesh
    std::optional<Crossing> crossing;
    Vec3 goal;
    Vec3 velocity;
    Vec3 wantedVelocity;
    Vec3 placedAt;  // where this last put the object, to notice when someone else moves it
    NavPathStatus status = NavPathStatus::Complete;
    float blockedSecs = 0.0f;
    float squeezeSecs = 0.0f;  // while above 0, the agent pushes through the others
    bool hasPath = false;
    bool stopped = false;
};

}  // namespace qh
