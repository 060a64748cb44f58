#pragma once

#include <vector>

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "game/ai/paths/spline_node.h"

namespace qh {

class SplinePath;

/// Moves its object along a path by distance, with a steering target a little ahead, and reports the nodes it
/// passes. It may hold back while its object strays from the path or lags behind, so that an object that moves by
/// its own means can follow its lead. By default only the authority advances it.
class SplinePathAgent : public Component {
public:
    static void Describe(Type<SplinePathAgent>& type);

    /// Nothing when it is the path already; null detaches.
    void SetPath(Ref<SplinePath> path);
    void Reset();
    void ClearNodes();
    /// `dist` is a speed, in metres a second.
    void Step(float dist);
    bool HasValidPath() const { return Path != nullptr; }
    bool IsComplete() const;
    bool IsNearlyComplete() const;
    Vec3 GetDestination() const;
    float PathLength() const;

    float GetPathDistance() const { return PathDistance; }
    Vec3 GetPosition() const { return Position; }
    Vec3 GetSteeringTarget() const { return SteeringTarget; }
    Vec3 GetPrevSteeringTarget() const { return PrevSteeringTarget; }
    bool IsWaiting() const { return Waiting; }
    Vec3 GetOwnerPointOnPath() const { return OwnerPointOnPath; }
    /// Squared.
    float GetOwnerDistToPath() const { return OwnerDistToPath; }
    float GetOwnerDistAlongPath() const { return OwnerDistAlongPath; }
    float GetPrevOwnerDistAlongPath() const { return PrevOwnerDistAlongPath; }
    int GetCurrentNodeIdx() const { return CurrentNodeIdx; }

    /// The previous and current distance of the object along the path.
    Event<float, float> evt_OnStep;
    /// The distance left.
    Event<float> evt_OnNearlyComplete;
    Event<> evt_OnComplete;
    /// A node reached, and its index; a handler that sets the flag marks the node handled for this attachment.
    Event<Ref<SplineNode>, int, bool&> evt_OnNode;

    Ref<SplinePath> Path;
    float StartPosition = 0.0f;
    bool Paused = false;
    float Speed = 1.0f;  ///< metres a second
    bool AutoStep = false;
    bool MasterClientUpdates = true;
    float TurnSpeed = 360.0f;       ///< radians a second
    float SteeringDistance = 0.5f;  ///< metres ahead
    float CatchUpDistance = 0.5f;   ///< metres the object may lag; 0 or less is off
    float StrayThreshold = 0.5f;    ///< metres the object may be off the path; 0 or less is off
    bool Reverse = false;
    bool Repeat = false;
    bool UpdatePosition = true;
    bool UpdateHeight = true;
    bool UpdateHeading = true;
    bool UpdatePitch = true;
    bool DebugDraw = false;
    Vec3 Velocity = kZero;  ///< over the last step

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    void MeasureOwner();
    void PostStep();
    void EvaluateNodes(int& nodeIdx, float startDist, float endDist);

    float PathDistance = 0.0f;
    Vec3 Position = kZero;
    Vec3 PrevPosition = kZero;
    Vec3 SteeringTarget = kZero;
    Vec3 PrevSteeringTarget = kZero;
    bool Waiting = false;
    Vec3 OwnerPointOnPath = kZero;
    float OwnerDistToPath = 0.0f;
    float OwnerDistAlongPath = 0.0f;
    float PrevOwnerDistAlongPath = 0.0f;
    int attachment = 0;  ///< counts the paths set, so that a pass sees a handler set another
    int CurrentNodeIdx = 0;
    std::vector<int> m_IgnoreNodes;
    Ref<SplinePath> m_DefaultPath;
};

}  // namespace qh
