/*
 * Drives an object along a spline by distance rather than by curve parameter. SetPath clears the
 * old state and joins the new path at the point nearest the object. Each frame then measures the
 * object against the path, decides whether to hold back, and lets Step advance the distance and
 * PostStep apply it and raise the events. Handlers may set another path in the middle of a pass,
 * so Reset bumps `attachment`, and a pass that finds it changed gives up without touching the new
 * path's state.
 */
#include "game/ai/paths/spline_path_agent.h"

#include <algorithm>

#include "game/ai/paths/spline_path.h"
#include "game/core/game_utils.h"
#include "game/core/pools/scene_pool.h"

namespace qh {

void SplinePathAgent::Describe(Type<SplinePathAgent>& type) {
    QH_FIELDS(type, Path, StartPosition, Paused, Speed, AutoStep, MasterClientUpdates, TurnSpeed, SteeringDistance,
              CatchUpDistance, StrayThreshold, Reverse, Repeat, UpdatePosition, UpdateHeight, UpdateHeading,
              UpdatePitch, DebugDraw);
}

void SplinePathAgent::OnCreate() {
    // Kept apart from Path, which OnDisable clears, so that enabling the object again can attach
    // the same path.
    m_DefaultPath = Path;
}

void SplinePathAgent::OnEnable() {
    if (ScenePool::isInitializing || !m_DefaultPath) return;
    // SetPath ignores the path it already holds, so the field is emptied first to force a full
    // attach.
    Path = nullptr;
    SetPath(m_DefaultPath);
}

void SplinePathAgent::OnDisable() {
    Reset();
}

void SplinePathAgent::Reset() {
    Path = nullptr;
    ++attachment;
    PathDistance = 0.0f;
    Position = PrevPosition = OwnerPointOnPath = Velocity = SteeringTarget = kZero;
    OwnerDistToPath = OwnerDistAlongPath = PrevOwnerDistAlongPath = 0.0f;
    Waiting = false;
    ClearNodes();
}

void SplinePathAgent::ClearNodes() {
    CurrentNodeIdx = 0;
    m_IgnoreNodes.clear();
}

void SplinePathAgent::SetPath(Ref<SplinePath> path) {
    if (path == Path) return;
    Reset();
    Path = path;
    if (!path) return;
    MeasureOwner();
    PrevOwnerDistAlongPath = PathDistance = OwnerDistAlongPath;
    Step(0.0f);
    // PrevPosition was still zero during that first step, so its velocity was a jump from the
    // world origin; both are put right here.
    PrevPosition = Position;
    Velocity = kZero;
}

void SplinePathAgent::MeasureOwner() {
    OwnerPointOnPath =
        Path->LinearData().SampleClosestPointOnPath(GetObject().Position(), OwnerDistToPath, OwnerDistAlongPath);
}

float SplinePathAgent::PathLength() const {
    return Path ? Path->Length() : 0.0f;
}

bool SplinePathAgent::IsComplete() const {
    // Step relies on this answer to return before it dereferences a null path.
    if (!Path) return true;
    return Reverse ? PathDistance <= 0.0f : PathDistance >= PathLength();
}

bool SplinePathAgent::IsNearlyComplete() const {
    return PathLength() < OwnerDistAlongPath + SteeringDistance;
}

Vec3 SplinePathAgent::GetDestination() const {
    if (!Path) return GetObject().Position();
    return Path->Evaluate(Reverse ? 0.0f : 1.0f);
}

void SplinePathAgent::OnFrame() {
    if (MasterClientUpdates && !GameUtils::IsNetAuthoritative()) return;
    if (Paused || !Path) return;
    MeasureOwner();
    if (!IsComplete() && (CatchUpDistance > 0.0f || StrayThreshold > 0.0f)) {
        Waiting = false;
        // Measured afresh because OwnerDistToPath is squared, while the threshold is in metres.
        if (StrayThreshold > 0.0f && Distance(OwnerPointOnPath, GetObject().Position()) > StrayThreshold) {
            Waiting = true;
            if (AutoStep) Step(Speed);
            return;
        }
        if (CatchUpDistance > 0.0f) {
            // Positive when the object is behind in the direction of travel: path distance 6.0 and
            // object at 5.2 give 0.8, which waits at the default 0.5. An object ahead gives a
            // negative lag and does not wait.
            const float lag = Reverse ? OwnerDistAlongPath - PathDistance : PathDistance - OwnerDistAlongPath;
            Waiting = lag > 0.0f && lag > CatchUpDistance;
        }
    }
    if (AutoStep) Step(Speed);
}

void SplinePathAgent::Step(float dist) {
    if (IsComplete() || Waiting) return;
    const float s = Time::Delta() * dist;
    const float sign = Reverse ? -1.0f : 1.0f;
    const float length = PathLength();
    const LinearSplineData& table = Path->LinearData();
    PrevPosition = Position;
    // May overshoot the end by part of a step; the sampled position is clamped, and IsComplete
    // accepts values beyond either end.
    PathDistance += s * sign;
    Position = table.SamplePointAtDistance(PathDistance);

    const float lookAhead = PathDistance + s + SteeringDistance;
    if (lookAhead < length) {
        PrevSteeringTarget = SteeringTarget;
        SteeringTarget = table.SamplePointAtDistance(sign * lookAhead);
    } else {
        // Past the end the target runs on along the last direction, so that the heading does not swing.
        const Vec3 end = table.SamplePointAtDistance(length);
        // With length 10 and a look-ahead of 10.34 the target lies 0.34 m past the end.
        // PrevSteeringTarget is not updated in this branch, so it still holds a point from before
        // the end to take the direction from.
        SteeringTarget = end + Normalized(end - PrevSteeringTarget) * (lookAhead - length);
    }

    const int stepAttachment = attachment;
    PostStep();
    // A handler that set another path has started that path's own state.
    if (stepAttachment != attachment || !IsComplete()) return;
    Velocity = kZero;
    // Turned before the event, so handlers see the direction of the next pass. Without Repeat the
    // path stays complete and later steps return early, so the event is not raised again.
    if (Repeat) Reverse = !Reverse;
    evt_OnComplete.Raise();
}

void SplinePathAgent::PostStep() {
    Object& object = GetObject();
    // Read before the move below, so that with UpdateHeight off the object follows x and z but
    // keeps its own height.
    const float height = UpdateHeight ? Position.y : object.Position().y;
    if (UpdatePosition) object.SetPosition(Position);
    Vec3 placed = object.Position();
    placed.y = height;
    object.SetPosition(placed);

    const float dt = Time::Delta();
    Velocity = dt > 0.0f ? (Position - PrevPosition) / dt : kZero;
    if (UpdateHeading) {
        GameUtils::RotateTowardsTarget(object, Position, SteeringTarget, TurnSpeed, false, !UpdatePitch);
    }

    const int passAttachment = attachment;
    // A local copy, stored only if the attachment still holds, since a handler's new path has its
    // own CurrentNodeIdx.
    int nodeIdx = CurrentNodeIdx;
    EvaluateNodes(nodeIdx, PrevOwnerDistAlongPath, OwnerDistAlongPath);
    if (passAttachment != attachment) return;
    CurrentNodeIdx = nodeIdx;

    if (Path && OwnerDistAlongPath - SteeringDistance <= PathLength()) {
        // Looks ahead on a throwaway index, so a node found here is raised again on later steps
        // until it is passed or a handler marks it handled.
        int aheadIdx = CurrentNodeIdx;
        EvaluateNodes(aheadIdx, OwnerDistAlongPath, OwnerDistAlongPath + SteeringDistance);
        if (passAttachment != attachment) return;
    }
    if (Path) {
        if (evt_OnNearlyComplete.HasSubscribers() && IsNearlyComplete()) {
            evt_OnNearlyComplete.Raise(PathLength() - OwnerDistAlongPath);
            if (passAttachment != attachment) return;
        }
        evt_OnStep.Raise(PrevOwnerDistAlongPath, OwnerDistAlongPath);
        if (passAttachment != attachment) return;
    }
    // Steps held back by waiting do not get here, so the next range also covers what the object
    // travelled meanwhile.
    PrevOwnerDistAlongPath = OwnerDistAlongPath;
}

// Raises the nodes between the two distances and leaves `nodeIdx` at the first one beyond. From
// 2.0 to 2.5, nodes at 1, 2.3 and 4 give a skip, an event and a stop at index 2. Stopping there
// requires the list to be in order of distance.
void SplinePathAgent::EvaluateNodes(int& nodeIdx, float startDist, float endDist) {
    const int passAttachment = attachment;
    // The registry's own list, looked up at each node: a handler may destroy a node, or the whole list.
    const SplineNode::NodeList* nodes = nullptr;
    while (SplineNode::GetNodesForSpline(Path, nodes) > nodeIdx && nodeIdx >= 0) {
        const Ref<SplineNode> node = (*nodes)[static_cast<size_t>(nodeIdx)];
        const bool ignored = std::ranges::find(m_IgnoreNodes, nodeIdx) != m_IgnoreNodes.end();
        if (node && !ignored && node->LinearPosition >= startDist) {
            if (node->LinearPosition > endDist && !Approximately(node->LinearPosition, endDist)) return;
            if (evt_OnNode.HasSubscribers()) {
                bool handled = false;
                evt_OnNode.Raise(node, nodeIdx, handled);
                // The handler set another path, or none: this pass belongs to the old one.
                if (passAttachment != attachment) return;
                if (handled) m_IgnoreNodes.push_back(nodeIdx);
            }
        }
        ++nodeIdx;
    }
}

}  // namespace qh
