/*
 * Moves a boss each frame and switches it between spline paths. UpdateMovement turns the body and
 * the pivot, settles a speed, adds gravity, moves, and only then measures the real velocity and
 * the ground contact, which the next frame's gravity relies on. Speed comes from an impulse, from
 * root motion or from MovementSpeed, and the step goes through whichever agent or controller is in
 * use. A path change passes through the room when there is one, and m_NextSplinePath marks it as
 * pending until it lands.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>

#include "engine/animation/animator.h"
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/navigation/nav_agent.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/time.h"
#include "game/ai/director/pressure_manager.h"
#include "game/ai/paths/spline_node.h"
#include "game/ai/paths/spline_path.h"
#include "game/ai/paths/spline_path_agent.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/bosses/boss_spline_branch_node.h"
#include "game/bosses/boss_spline_node.h"
#include "game/core/entity_manager.h"
#include "game/core/game_utils.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {

namespace {

/// The yaw of a rotation set to `yaw`, keeping its pitch and roll.
Quat WithYaw(Quat rotation, float yaw) {
    Vec3 angles = EulerAngles(rotation);
    angles.y = yaw;
    return Euler(angles);
}

/// A mesh's interpolated normal can lean away from the face that a sphere touched; a ray to the point reads the face.
void FixNormal(Vec3 origin, RaycastHit& hit, LayerMask layers) {
    const Vec3 toHit = hit.point - origin;
    const float distance = Length(toHit);
    // A hit point at the origin gives no direction to cast along, so the swept normal stays.
    if (distance <= 0.0f) return;
    // The extra 0.01 lets the ray reach a surface that lies exactly at the hit point. A miss
    // leaves the swept normal in place.
    if (const std::optional<RaycastHit> ray = Physics::Raycast(Ray(origin, toHit), distance + 0.01f, layers)) {
        hit.normal = ray->normal;
    }
}

}  // namespace

// The movement step.

void Boss::UpdateMovement(float dt) {
    // Stuck detection, the actual velocity and UpdateGrounded all compare with this position, so
    // it must be taken before anything moves the boss.
    m_LastPosition = Position();
    // Every rate below divides by the frame time; a frame of 0 moves nothing.
    if (dt <= 0.0f) return;
    const BossState* state = StateMachine ? StateMachine->GetCurrentState() : nullptr;
    // Decided once, before Move steps the agent, so that heading and speed agree for the whole
    // frame on whether the path leads.
    const bool splineFollowing = UsingSplineAgent() && !m_SplinePathAgent->IsComplete();

    // Heading.
    if (TurnSpeed > 0.0f) {
        // A path that pitches the boss needs the full direction; the other branch changes the yaw
        // alone and keeps the old pitch.
        if (splineFollowing && m_SplinePathAgent->UpdatePitch) {
            const Vec3 toSteer = Normalized(m_SplinePathAgent->GetSteeringTarget() - Position());
            const Vec3 forward = Lerp(GetObject().Forward(), toSteer, TurnSpeed * dt);
            // Opposite directions can cancel out halfway through the blend, and a zero vector
            // gives LookRotation nothing to look along.
            if (SqrLength(forward) > 0.0f) GetObject().SetRotation(LookRotation(forward, kUp));
        } else {
            // With IgnoreHeadingUpdate set the body still turns, but towards the target stored
            // last, for example by SetHeading.
            if (!IgnoreHeadingUpdate) m_TargetHeading = GetDesiredHeading();
            const float heading = GetHeading();
            if (heading != m_TargetHeading) {
                const float next = GameUtils::UpdateHeading(heading, m_TargetHeading, TurnSpeed * dt);
                GetObject().SetRotation(WithYaw(Rotation(), next));
            }
        }
    }

    // Facing.
    if (std::abs(DeltaAngle(m_SmoothFacingOffset, FacingOffset)) > 1e-3f) {
        // A changed offset is eased in, so the desired facing glides to its new angle instead of
        // jumping there.
        m_SmoothFacingOffset = LerpAngle(m_SmoothFacingOffset, FacingOffset, Time::Delta() * 6.0f);
    } else {
        m_SmoothFacingOffset = FacingOffset;
    }
    // Here the clip turns the pivot, and m_TargetFacing keeps its old value.
    if (Animator && state && state->FacingType == EMotionType::Animation) {
        Pivot->SetRotation(Pivot->Rotation() * Animator->DeltaRotation());
    } else if (TurnSpeed > 0.0f) {
        // The facing has a target of its own, apart from the heading, so a boss can walk one way
        // while it looks at its target.
        m_TargetFacing = GetDesiredFacing(FacingType);
        const float facing = GetFacing();
        if (facing != m_TargetFacing) {
            const float next = GameUtils::UpdateHeading(facing, m_TargetFacing, TurnSpeed * dt);
            Pivot->SetRotation(WithYaw(Pivot->Rotation(), next));
        }
    }

    // Speed.
    const bool animMovement = UsingAnimMovement();
    // An impulse sets the speed even where MovementAllowed would refuse it. It loses the share
    // Acceleration * dt each frame: with 5 and 0.02 that is a tenth, so 10 falls to 9 and then
    // 8.1. The cut at 0.1 ends it, because the decay alone only creeps towards zero.
    if (m_Impulse > 0.0f) {
        m_Impulse -= m_Impulse * Acceleration * dt;
        if (m_Impulse < 0.1f) m_Impulse = 0.0f;
        DesiredSpeed = m_Impulse;
    } else if (!MovementAllowed()) {
        DesiredSpeed = 0.0f;
    } else if (animMovement) {
        // The clip's displacement becomes a speed: 0.05 units in a frame of 0.02 seconds give 2.5.
        DesiredSpeed = Length(Animator->DeltaPosition()) / dt;
    } else {
        DesiredSpeed = Lerp(DesiredSpeed, MovementSpeed, Acceleration * dt);
    }
    if (splineFollowing) {
        m_SplinePathAgent->Speed = DesiredSpeed;
    } else if (NavAgentEnabled()) {
        m_NavAgent->speed = DesiredSpeed;
    }

    // Gravity.
    const bool splineSetsHeight = UsingSplineAgent() && m_SplinePathAgent->UpdateHeight;
    // A path that sets the height owns the vertical axis, and gravity on top would pull the boss
    // away from it.
    const bool gravityAllowed = (!m_CurrentBehavior || m_CurrentBehavior->AllowGravity()) && !splineSetsHeight;
    if (gravityAllowed) {
        const float s = (state && state->IgnoreGravity) || !m_IsActive ? 0.0f : MotionModifiers.GravityScalar;
        const float g = Physics::kGravity.y;
        if ((state && state->InAir) || !m_IsGrounded || animMovement) {
            // Off the ground, the fall builds on the vertical velocity left from before and is
            // limited to s * g. Taking g as -10, s as 1 and dt as 0.1, a boss at rest goes to -1,
            // then -2, and no further than -10. With s at 0 a rise goes on, but a fall stops.
            Gravity = std::max(s * g, m_DesiredVelocity.y + s * g * dt);
        } else {
            // On the ground there is no fall to build up. At a scalar of 1 the push down equals
            // the top walking speed, enough to hold the boss to a slope that drops away at up to
            // 45 degrees.
            Gravity = -(s * GetMaxSpeed());
        }
        OnUpdateGravity(dt);
    }

    // Velocity.
    if (!(UsingSplineAgent() && m_SplinePathAgent->UpdatePosition)) {
        // This replaces the whole vector, y included, so it has to come after gravity has read the
        // old y. A spline that sets the position leaves the vector as it was.
        m_DesiredVelocity = animMovement ? Animator->DeltaPosition() / dt : GetObject().Forward() * DesiredSpeed;
    }
    // Asked before gravity goes in, so a refusal halts the travel but still lets the boss fall.
    // Zeroing DesiredSpeed also matters to Move, which hands it to the spline agent's Step.
    if (!CanMove(m_DesiredVelocity * dt)) {
        m_DesiredVelocity = kZero;
        DesiredSpeed = 0.0f;
    }
    if (gravityAllowed) m_DesiredVelocity.y = Gravity;
    OnUpdateVelocity(dt);

    // Taken after the hook, so that a change it makes to m_DesiredVelocity counts in both the move
    // and the stuck test.
    const Vec3 requested = m_DesiredVelocity * dt;
    Move(requested);

    if (DetectStuck && GameUtils::IsNetAuthoritative()) {
        const Vec3 moved = Position() - m_LastPosition;
        const float asked = Length(requested);
        // The requested height stands in for the real one, so gravity pressing the boss into the
        // floor is no shortfall. A request of (0, -0.2, 0) that moves nothing compares 0.2 with
        // 0.2 and passes; (0.1, -0.2, 0) compares 0.2 with about 0.22 and counts as blocked.
        const float made = Length(Vec3(moved.x, requested.y, moved.z));
        if (made < asked) {
            m_StuckDuration += dt;
            // The shortfall must last five seconds without a break, since one frame that gets as
            // far as it asked resets the count.
            if (m_StuckDuration >= 5.0f) {
                Log::Info("[Character] '{}' is stuck and is being despawned!", Name());
                rpc_Despawn(0.0f);
            }
        } else {
            m_StuckDuration = 0.0f;
        }
    }

    // Taken from the real displacement, so collisions show in it. It must precede UpdateGrounded,
    // which reads the sign of its y.
    ActualVelocity = (Position() - m_LastPosition) / dt;
    ActualSpeed = Length(Vec3(ActualVelocity.x, 0.0f, ActualVelocity.z));
    ActualSpeedSmoothed = Lerp(ActualSpeedSmoothed, ActualSpeed, dt * 5.0f);
    UpdateGrounded(dt);
    if (m_CurrentBehavior) m_CurrentBehavior->OnUpdateMovement();

    // Animator parameters.
    if (Animator && Animator->IsInitialized()) {
        const float maxSpeed = GetMaxSpeed();
        float target = 0.0f;
        if (!MovementAllowed()) {
            target = 0.0f;
        } else if (animMovement) {
            // The clip sets its own pace under root motion, so the parameter aims at full instead
            // of feeding the clip's speed back into it.
            target = 1.0f;
        } else if (maxSpeed != 0.0f) {
            target = std::clamp(ActualSpeedSmoothed / maxSpeed, 0.0f, 1.0f);
        }
        if (m_AnimSyncSpeed != target) {
            m_AnimSyncSpeed = Lerp(m_AnimSyncSpeed, target, Acceleration * dt);
            // The blend only nears zero. Snapping lets the value equal a target of 0, after which
            // the test above stops the writes.
            if (m_AnimSyncSpeed < 0.001f) m_AnimSyncSpeed = 0.0f;
            Animator->SetFloat(AnimParams::Speed, m_AnimSyncSpeed);
        }
        const float facing = GetFacing();
        // One full turn per second reads as 1: a turn of 3.6 degrees in 0.02 seconds is 180
        // degrees per second and gives 0.5.
        const float turn = std::clamp((facing - m_LastFacing) / dt / 360.0f, -1.0f, 1.0f);
        m_LastFacing = facing;
        const float before = m_AnimSyncTurnSpeed;
        m_AnimSyncTurnSpeed = Lerp(m_AnimSyncTurnSpeed, turn, Acceleration * dt);
        if (m_AnimSyncTurnSpeed != before) {
            Animator->SetFloat(AnimParams::TurnSpeed, m_AnimSyncTurnSpeed);
            Animator->SetFloat(AnimParams::TurnSpeedMag, std::abs(m_AnimSyncTurnSpeed));
        }
        Animator->SetBool(AnimParams::OnGround, m_IsGrounded);
    }
    OnUpdateMovement(dt);
}

bool Boss::MovementAllowed() const {
    // A dead boss moves only by root motion, so that a clip can still carry the body.
    if (IsDead() && !UsingAnimMovement()) return false;
    if (RequiresPathForMovement() && !IsNavAgentPathing() && !IsSplineAgentPathing()) return false;
    return !m_CurrentBehavior || m_CurrentBehavior->AllowMovement();
}

bool Boss::RequiresPathForMovement() const {
    const BossState* state = StateMachine ? StateMachine->GetCurrentState() : nullptr;
    // The state's setting wins; the boss's own flag counts only when there is no state or the
    // state says Inherit.
    if (!state || state->MovementRequiresPath == EStateBoolean::Inherit) return MovementRequiresPath;
    return state->MovementRequiresPath == EStateBoolean::Yes;
}

bool Boss::UsingAnimMovement() const {
    if (!Animator || !StateMachine) return false;
    const BossState* state = StateMachine->GetCurrentState();
    // On the frame a state is entered, with TimeInState still at 0, the boss keeps moving by speed
    // rather than by the clip.
    return state && state->MovementType == EMotionType::Animation && state->TimeInState > 0.0f;
}

float Boss::GetMaxSpeed() const {
    // Root motion has no authored top speed, so the speed last taken from the clip serves as one.
    return UsingAnimMovement() ? DesiredSpeed : MovementSpeed;
}

void Boss::Impulse(float value) {
    // A new impulse replaces the one still running instead of adding to it, and it takes effect in
    // the next UpdateMovement.
    if (AllowImpulse()) m_Impulse = value;
}

void Boss::SetDesiredVelocity(Vec3 velocity, bool inheritExisting) {
    // The next UpdateMovement uses the y for gravity while the boss is airborne, then rebuilds the
    // vector unless a spline sets the position. Without inheritExisting the boss also starts again
    // from rest, with no impulse left.
    m_DesiredVelocity = velocity;
    if (inheritExisting) return;
    DesiredSpeed = 0.0f;
    ActualSpeedSmoothed = 0.0f;
    m_Impulse = 0.0f;
}

void Boss::SetMovementSpeed(float speed, float duration) {
    // Two running tweens would both write MovementSpeed, so the old one ends first. The new one
    // starts from the value reached so far, which avoids a jump.
    m_MovementSpeedTween.Cancel();
    m_MovementSpeedTween =
        Tweens::Value(&GetObject(), MovementSpeed, speed, duration, {this, &Boss::OnUpdateMovementSpeed});
}

void Boss::OnUpdateMovementSpeed(float value) {
    MovementSpeed = value;
}

void Boss::Move(Vec3 delta, bool /*updateGrounded*/) {
    if (NavAgentEnabled()) {
        // With the agent's updatePosition off, as EnableNavAgent leaves it, this only informs the
        // agent; the controller or the transform below still makes the step.
        m_NavAgent->Move(delta);
    } else if (UsingSplineAgent()) {
        m_SplinePathAgent->Step(DesiredSpeed);
        // An agent that sets both position and height has made the whole move in Step, and
        // applying the delta as well would move the boss twice. If it leaves either one out, the
        // delta still goes in below.
        if (m_SplinePathAgent->UpdatePosition && m_SplinePathAgent->UpdateHeight) return;
    }
    if (CharacterController && CharacterController->IsEnabled()) {
        CharacterController->Move(delta);
    } else {
        // Without an enabled controller the step is applied as it stands, with no collision
        // against the scene.
        GetObject().SetPosition(Position() + delta);
    }
}

float Boss::GetHeading() const {
    return EulerAngles(Rotation()).y;
}

float Boss::GetFacing() const {
    return Pivot ? EulerAngles(Pivot->Rotation()).y : GetHeading();
}

void Boss::SetHeading(Vec3 dir, bool immediate) {
    // Without immediate, this only stores a target, and UpdateMovement replaces it before turning
    // unless IgnoreHeadingUpdate is set.
    m_TargetHeading = GameUtils::GetHeading(dir);
    if (immediate) GetObject().SetRotation(WithYaw(Rotation(), m_TargetHeading));
}

void Boss::SetHeadingTowards(Vec3 target, bool immediate) {
    SetHeading(target - Position(), immediate);
}

void Boss::SetFacing(Vec3 dir, bool immediate) {
    // The offset goes in here, unsmoothed, because GetDesiredFacing returns this stored value as
    // it is for EFacingType::Current. The other facing types work out a new target and overwrite
    // it.
    m_TargetFacing = GameUtils::GetHeading(dir) + FacingOffset;
    if (immediate) Pivot->SetRotation(WithYaw(Pivot->Rotation(), m_TargetFacing));
}

void Boss::SetFacingTowardsTarget(Vec3 target, bool immediate) {
    SetFacing(target - Position(), immediate);
}

float Boss::GetDesiredHeading() const {
    // An unfinished spline outranks a nav path. With neither, the current heading is the answer,
    // so the boss stops turning.
    if (UsingSplineAgent() && !m_SplinePathAgent->IsComplete()) {
        return GameUtils::GetHeading(m_SplinePathAgent->GetSteeringTarget() - Position());
    }
    if (UsingNavAgentMovement() && m_NavAgent->HasPath()) {
        return GameUtils::GetHeading(m_NavAgent->SteeringTarget() - Position());
    }
    return GetHeading();
}

float Boss::GetDesiredFacing(EFacingType type) const {
    // Target without a current target falls through to the heading, so the boss looks where it
    // walks.
    if (type == EFacingType::Target && m_CurrentTarget) {
        return GameUtils::GetHeading(m_CurrentTarget->Position() - Position()) + m_SmoothFacingOffset;
    }
    if (type == EFacingType::Current) return m_TargetFacing;
    return GetHeading() + m_SmoothFacingOffset;
}

float Boss::GetRadius() const {
    if (UsingNavAgentMovement()) return m_NavAgent->radius;
    return CharacterController ? CharacterController->Radius() : 0.0f;
}

void Boss::SnapToGround() {
    Move(FindSnapToGroundPosition() - Position());
}

std::optional<Capsule> Boss::GetCharacterCapsule(float radiusScalar, float heightScalar) const {
    if (!CharacterController) return std::nullopt;
    const float radius = CharacterController->Radius() * radiusScalar;
    const Vec3 center = CharacterController->GetObject().TransformPoint(CharacterController->Center());
    // Taking off two radii leaves the straight part between the round ends: height 2 with radius
    // 0.5 gives 1. A smaller radiusScalar therefore thins the capsule without shortening it.
    return Capsule(center, CharacterController->Height() * heightScalar - 2.0f * radius, radius, kUp);
}

Vec3 Boss::FindSnapToGroundPosition() const {
    // Half the radius gives a footprint narrower than the body. Without a controller the bounds
    // shrink to the boss's position.
    const std::optional<Capsule> capsule = GetCharacterCapsule(0.5f, 1.0f);
    const Bounds bounds = capsule ? capsule->Bounds() : Bounds{Position(), kZero};
    return GameUtils::FindGroundedPosition(GetObject(), bounds, 0.025f);
}

void Boss::UpdateGrounded(float dt) {
    // A boss that has not moved keeps its last answer, AirTime included.
    if (Position() == m_LastPosition) return;
    // With no body to sweep, the boss counts as standing on level ground.
    if (!CharacterController || CharacterController->Radius() == 0.0f) {
        m_IsGrounded = true;
        m_GroundNormal = kUp;
        AirTime = 0.0f;
        return;
    }
    const bool wasGrounded = m_IsGrounded;
    AirTime = wasGrounded ? 0.0f : AirTime + dt;
    // A rising boss skips the sweep, which could still find the floor just below and cancel a jump
    // as it begins.
    if (ActualVelocity.y > 0.0f) {
        m_IsGrounded = false;
        return;
    }
    // The controller's word can only keep a boss grounded. One that was in the air has to pass the
    // sweep and the slope test to land.
    m_IsGrounded = wasGrounded && CharacterController->IsGrounded();
    if (m_IsGrounded) return;
    std::optional<std::vector<RaycastHit>> hits;
    if (CheckBelow(hits, static_cast<int>(GameUtils::GroundCheckLayerMask.bits), 0.1f, CharacterController->Radius(),
                   1.01f)) {
        m_IsGrounded = true;
        m_GroundNormal = kUp;
        // The flattest surface decides, so a steep wall at the boss's side does not hide the
        // floor: of 5 and 70 degrees, 5 is kept. The start value is larger than an angle between
        // two vectors can be, so the first hit that isn't skipped is taken.
        float flattest = 360.0f;
        for (const RaycastHit& hit : *hits) {
            const Object& hitObject = hit.collider->GetObject();
            if (hitObject.GetComponentInParent<Boss>()) continue;
            const Layer layer = hitObject.GetLayer();
            if (layer != Layer::Default && !GameUtils::CollisionLayerMask.Has(layer)) continue;
            const float angle = Angle(kUp, hit.normal);
            if (angle >= flattest) continue;
            flattest = angle;
            m_GroundNormal = hit.normal;
        }
        const bool walkable =
            Dot(kUp, m_GroundNormal) <= 0.0001f || Angle(kUp, m_GroundNormal) <= CharacterController->slopeLimit;
        m_IsGrounded = m_IsGrounded && walkable;
    }
    // Contact that the controller lost and the sweep found again in the same frame is no landing.
    // AirTime is already 0 when OnHitGround runs.
    if (!wasGrounded && m_IsGrounded) {
        AirTime = 0.0f;
        OnHitGround();
    }
}

bool Boss::CheckBelow(std::optional<std::vector<RaycastHit>>& hits, int layerMask, float offset, float radius,
                      float radiusScalar) {
    const float r = radius * radiusScalar;
    // Written as a negation so that NaN fails as well as zero and negative radii.
    if (!(r > 0.0f)) return false;
    const LayerMask layers(static_cast<uint32_t>(layerMask));
    // The sphere starts with its lowest point offset above the boss's position and sweeps until
    // its centre reaches that position. Radius 0.5 with scalar 1.01 and offset 0.1 gives r 0.505,
    // a start at 0.605 and a sweep of the same length.
    const Vec3 origin = Position() + kUp * (r + offset);
    std::vector<RaycastHit> found = Physics::SphereCastAll(Ray(origin, kDown), r, r + offset, layers);
    GameUtils::SortRaycastHitsByDistance(found);
    for (RaycastHit& hit : found) {
        if (!hit.collider) continue;
        if (hit.collider.As<MeshCollider>()) FixNormal(origin, hit, layers);
        // The boss's own colliders can lie in the sweep, and without this test it would stand on
        // itself.
        if (hit.collider->IsTrigger() || hit.collider->GetObject().IsWithin(GetObject())) continue;
        // Hits that the caller passes in are kept and added to, and the result then covers them
        // too.
        if (!hits) hits.emplace();
        hits->push_back(hit);
    }
    return hits && !hits->empty();
}

bool Boss::CheckGround(float extraTraceDistance) {
    const float radius = CharacterController ? CharacterController->Radius() : 0.0f;
    const std::optional<RaycastHit> hit = Physics::Raycast(Ray(Position() + m_GroundTraceOffset, kDown),
                                                           radius + extraTraceDistance, GameUtils::GroundLayerMask);
    // A miss stores an empty hit, so m_GroundHit does not keep a collider from an earlier trace.
    m_GroundHit = hit.value_or(RaycastHit{});
    return m_GroundHit.collider != nullptr;
}

// Navigation agent. No part of the game enables it, so bosses move by controller, root motion or spline.

void Boss::InitNavAgent() {
    m_NavAgent = GetComponent<NavAgent>();
    if (!m_NavAgent) return;
    if (CharacterController) m_NavAgent->radius = CharacterController->Radius();
    // The agent plans the route only; UpdateMovement and Move turn and place the boss.
    m_NavAgent->updatePosition = false;
    m_NavAgent->updateRotation = false;
    m_NavAgent->autoTraverseOffMeshLink = false;
    m_NavAgent->avoidancePriority =
        NavMovementPriority == EMovementPriority::StateDependent ? 50 : static_cast<int>(NavMovementPriority);
    EnableNavAgent(false);
}

void Boss::EnableNavAgent(bool enable) {
    if (!m_NavAgent) return;
    if (enable) {
        // Off and on again, so that the agent lets go of what it did before.
        m_NavAgent->SetEnabled(false);
        m_NavAgent->SetEnabled(true);
        m_NavAgent->updatePosition = false;
        m_NavAgent->updateRotation = false;
        m_NavAgent->autoBraking = true;
        m_NavAgent->stoppingDistance = NavPathStopDist;
        if (NavMovementPriority == EMovementPriority::StateDependent && StateMachine) {
            if (const BossState* state = StateMachine->GetCurrentState()) {
                m_NavAgent->avoidancePriority = static_cast<int>(state->MovementPriority);
            }
        }
        m_NavAgent->avoidance = AvoidanceQuality::High;
        // Clears the wait left from earlier use, so that it doesn't hold back the first
        // destination.
        m_NextPathRecalcTime = 0.0f;
        m_NavAgent->ResetPath();
        return;
    }
    if (!m_NavAgent->IsEnabled()) return;
    m_NavAgent->ResetPath();
    m_NavAgent->SetEnabled(false);
    m_NavAgent->avoidancePriority = 50;
}

bool Boss::NavAgentEnabled() const {
    return m_NavAgent && m_NavAgent->IsEnabled();
}

bool Boss::UsingNavAgentMovement() const {
    return NavAgentEnabled() && m_NavAgent->updatePosition;
}

bool Boss::IsNavAgentPathing() const {
    // This is not the opposite of IsNavPathingComplete: both are false when the agent is off, or
    // when an invalid path ends beyond the stopping distance.
    return NavAgentEnabled() && m_NavAgent->RemainingDistance() > m_NavAgent->stoppingDistance &&
           m_NavAgent->PathStatus() != NavPathStatus::Invalid;
}

bool Boss::IsNavPathingComplete() const {
    return NavAgentEnabled() && m_NavAgent->RemainingDistance() <= m_NavAgent->stoppingDistance;
}

Boss::ESetNavDestResult Boss::SetNavDestination(Vec3 pos, float stopdist, bool force) {
    // Error_TooSoon also stands for a dead boss or a disabled agent, not just for the wait between
    // calculations.
    if (IsDead() || !NavAgentEnabled()) return ESetNavDestResult::Error_TooSoon;
    if (!force && Time::Now() <= m_NextPathRecalcTime) return ESetNavDestResult::Error_TooSoon;
    m_NavAgent->autoRepath = true;
    // A negative stopdist asks for the default.
    m_NavAgent->stoppingDistance = stopdist >= 0.0f ? stopdist : NavPathStopDist;
    const bool accepted = m_NavAgent->SetDestination(pos);
    // The wait restarts even after a refusal, so a bad destination is not tried again each frame
    // unless forced.
    ResetNavPathRecalcTime();
    return accepted ? ESetNavDestResult::Successful : ESetNavDestResult::Error_PathInvalid;
}

void Boss::ResetNavPathRecalcTime() {
    // The random factor spreads out the recalculations of several bosses: a delay of 1 second
    // becomes 0.8 to 1.2.
    m_NextPathRecalcTime = Time::Now() + Random::Range(0.8f, 1.2f) * NavPathRecalcDelay;
}

bool Boss::FindRandomNavPath(float minRange, float maxRange, bool fromSpawn, Vec3 dir) {
    if (!NavAgentEnabled()) return false;
    const float heading = Random::Range(0.0f, 360.0f);
    // A zero dir asks for a random direction. Another dir is not normalized, so its length
    // multiplies the distance: length 2 with a distance of 5 goes 10.
    if (dir == kZero) dir = GameUtils::GetVelocityFromHeading(heading);
    const float distance = Random::Range(minRange, maxRange);
    const Vec3 destination = (fromSpawn ? m_HomePosition : Position()) + dir * distance;
    return SetNavDestination(destination) == ESetNavDestResult::Successful;
}

void Boss::CancelNavPath() {
    if (NavAgentEnabled()) m_NavAgent->ResetPath();
}

bool Boss::CheckForOffMeshLinks() {
    if (!NavAgentEnabled() || !m_NavAgent->IsOnOffMeshLink()) return false;
    // The distance stays at 0 until SetNavDestination or EnableNavAgent sets it again.
    m_NavAgent->stoppingDistance = 0.0f;
    m_CurrentOffMeshLink = m_NavAgent->CurrentOffMeshLink();
    return true;
}

float Boss::GetNavAgentSpeed() const {
    return m_NavAgent ? m_NavAgent->speed : 0.0f;
}

// Spline agent and paths.

void Boss::InitSplineAgent() {
    m_SplinePathAgent = GetComponent<SplinePathAgent>();
    if (!m_SplinePathAgent) return;
    m_SplinePathAgent->evt_OnNode.Subscribe(this, &Boss::OnSplineNodeReached);
    m_SplinePathAgent->evt_OnComplete.Subscribe(this, &Boss::OnSplinePathComplete);
    m_SplinePathAgent->evt_OnNearlyComplete.Subscribe(this, &Boss::OnSplinePathNearlyComplete);
}

bool Boss::SplineAgentEnabled() const {
    return m_SplinePathAgent && m_SplinePathAgent->IsEnabled();
}

bool Boss::UsingSplineAgent() const {
    // A finished path still counts here; IsSplineAgentPathing is the test that leaves it out.
    return SplineAgentEnabled() && m_SplinePathAgent->HasValidPath();
}

bool Boss::UsingSplineAgentMovement() const {
    return UsingSplineAgent() && m_SplinePathAgent->UpdatePosition;
}

bool Boss::IsSplineAgentPathing() const {
    return UsingSplineAgent() && !m_SplinePathAgent->IsComplete();
}

bool Boss::IsSplinePathingComplete() const {
    return UsingSplineAgent() && m_SplinePathAgent->IsComplete();
}

bool Boss::IsNearlyAtSplineEnd() const {
    return UsingSplineAgent() && m_SplinePathAgent->IsNearlyComplete();
}

Ref<SplinePath> Boss::GetSplinePath() const {
    return m_SplinePathAgent ? m_SplinePathAgent->Path : nullptr;
}

Vec3 Boss::GetSplinePathVelocity() const {
    return UsingSplineAgent() ? m_SplinePathAgent->Velocity : kZero;
}

float Boss::GetSplinePathSpeed() const {
    return UsingSplineAgent() ? m_SplinePathAgent->Speed : 0.0f;
}

void Boss::CancelSplinePath() {
    if (SplineAgentEnabled()) m_SplinePathAgent->Reset();
}

void Boss::rpc_SetSplinePath(Ref<SplinePath> path) {
    // A path travels as its index in EntityManager, with -1 for none, so clients must hold their
    // paths in the same order.
    const int index = path ? EntityManager<SplinePath>::GetIndexOf(path) : -1;
    if (path && index < 0) {
        // Kept pending, it would block every later branch decision and path join of this boss.
        Log::Error("[Character.rpc_SetSplinePath] Unable to find spline path in EntityManager; Aborting!");
        return;
    }
    // In a room the switch comes later, with net_SetSplinePath. Until then this mark keeps a
    // branch or the join at the path's end from asking for another one.
    m_NextSplinePath = path;
    if (netView && Network::InRoom()) {
        netView->Call(&Boss::net_SetSplinePath, To::AllViaServer, index);
    } else {
        SetSplinePath(path);
    }
}

void Boss::net_SetSplinePath(int pathID) {
    if (pathID == -1) {
        SetSplinePath(nullptr);
        return;
    }
    const Ref<SplinePath> path = EntityManager<SplinePath>::GetAt(pathID);
    if (!path) {
        Log::Warning("[Character] '{}' was sent spline path {}, which this client does not have.", Name(), pathID);
        // The change cannot happen here, so the mark must go, or it would block later ones.
        m_NextSplinePath = nullptr;
        return;
    }
    SetSplinePath(path);
}

void Boss::SetSplinePath(Ref<SplinePath> path) {
    // Cleared ahead of the early return, so that a switch that is refused or changes nothing also
    // stops being pending.
    m_NextSplinePath = nullptr;
    if (path == GetSplinePath() || !m_IsActive || !SplineAgentEnabled()) return;
    m_SplinePathAgent->SetPath(path);
    if (!GameUtils::IsNetAuthoritative()) return;
    // The candidates depend on the path, so they are renewed before a target is chosen from them.
    RefreshPotentialSplineTargets(0);
    ReevaluateTarget();
}

void Boss::OnSplineNodeReached(Ref<SplineNode> node, int nodeIdx, bool& handled) {
    handled = OnSplineNode(node, nodeIdx);
}

bool Boss::OnSplineNode(Ref<SplineNode> node, int nodeIdx) {
    // Other clients leave the node unhandled and learn the outcome from the calls sent below.
    if (!GameUtils::IsNetAuthoritative() || !node) return false;
    if (node.As<BossSplineNode>()) {
        if (netView && Network::InRoom()) {
            netView->Call(&Boss::ExecuteSplineNodeActions, To::All, node->ID());
        } else {
            ExecuteSplineNodeActions(node->ID());
        }
        return true;
    }
    if (const Ref<BossSplineBranchNode> branch = node.As<BossSplineBranchNode>()) {
        EvaluateSplineBranchNode(branch, nodeIdx);
        return true;
    }
    return false;
}

void Boss::EvaluateSplineBranchNode(Ref<BossSplineBranchNode> node, int nodeIdx) {
    if (m_NextSplinePath || !node || !node->m_SplinePathChild) return;
    const Ref<Component> self(this);
    // The boss's own pressure is lifted while both routes are measured, or it would count against
    // them. It has to be restored before the first return that follows.
    PressureManager::SuspendAggressor(self, true);
    int branchesAhead = 0;
    // Only nodes after this one count, since the branch being decided is measured separately.
    const int stay = GetLowestFuturePressure(GetSplinePath(), nodeIdx + 1, INT_MAX, branchesAhead);
    int ignored = 0;
    // INT_MAX marks a branch without a valid player spawn, and neither comparison below can then
    // choose it.
    const int take =
        node->HasValidPlayerSpawn() ? GetLowestFuturePressure(node->m_SplinePathChild, 0, INT_MAX, ignored) : INT_MAX;
    PressureManager::SuspendAggressor(self, false);
    const int limit = PressureManager::GetPressurePerTarget();
    // Lower pressure wins, and a tie below the limit is a coin toss. With a limit of 3, take 1
    // against stay 2 leaves the path, 2 against 2 may go either way, and 3 against 3 stays.
    if (take < stay || (take == stay && take < limit && Random::Range(0.0f, 1.0f) > 0.5f)) {
        rpc_SetSplinePath(node->m_SplinePathChild);
        OnSplineBranchTaken(node);
        return;
    }
    // A later branch is reason enough to stay on a crowded path. Pressure 4 against a limit of 3
    // with no branch ahead falls through to the despawn, as does INT_MAX when no target was found.
    if (stay <= limit || branchesAhead > 0) {
        RefreshPotentialSplineTargets(nodeIdx + 1);
        ReevaluateTarget();
        return;
    }
    Log::Info("[Character] Despawning character '{}' due to {}/{} pressure on path!", Name(), stay, limit);
    rpc_Despawn(0.0f);
}

// Follows the path and those it flows into, and returns the lowest pressure found, or maxPressure
// if nothing is lower. branchCount is added to, not reset, so the caller must start it at 0.
int Boss::GetLowestFuturePressure(Ref<SplinePath> path, int startNodeIdx, int maxPressure, int& branchCount) {
    // A network that flows back into a path already walked ends there.
    std::unordered_set<Ref<SplinePath>> walked;
    while (path && walked.insert(path).second) {
        const SplineNode::NodeList* nodes = nullptr;
        if (SplineNode::GetNodesForSpline(path, nodes) > 0 && nodes) {
            for (size_t i = std::max(startNodeIdx, 0); i < nodes->size(); ++i) {
                const Ref<BossSplineBranchNode> branch = (*nodes)[i].As<BossSplineBranchNode>();
                if (!branch) continue;
                ++branchCount;
                int pressure = 0;
                if (branch->GetLowestPressureSpawn(pressure)) maxPressure = std::min(maxPressure, pressure);
            }
        }
        // The start index has no say here: a spawn connected to the path counts wherever the boss
        // stands, provided its avatar is alive.
        for (const Ref<SpawnPoint>& spawn : EntityManager<SpawnPoint>::GetEntries()) {
            if (!spawn || !spawn->avatar || spawn->avatar->IsDead()) continue;
            if (std::ranges::find(spawn->connectedPaths, path) == spawn->connectedPaths.end()) continue;
            maxPressure = std::min(maxPressure, PressureManager::GetPressureOnTarget(Ref<Component>(spawn)));
        }
        const Ref<SplineJunctionLink> link = path->GetComponent<SplineJunctionLink>();
        path = link ? link->GetOwnerPath() : nullptr;
        // The start index belongs to the first path only; a path joined later is read from its
        // first node.
        startNodeIdx = 0;
    }
    return maxPressure;
}

void Boss::ExecuteSplineNodeActions(int nodeID) {
    if (const Ref<BossSplineNode> node = SplineNode::GetSplineNodeByID(nodeID).As<BossSplineNode>()) {
        node->ExecuteActions(*this);
    }
}

void Boss::OnSplinePathComplete() {
    if (m_CurrentBehavior) m_CurrentBehavior->OnSplinePathComplete();
}

void Boss::OnSplinePathNearlyComplete(float remainingDistance) {
    const Ref<SplinePath> path = GetSplinePath();
    // A switch already pending, such as a branch just taken, goes before the join.
    if (!m_NextSplinePath && path) {
        if (const Ref<SplineJunctionLink> link = path->GetComponent<SplineJunctionLink>()) {
            if (const Ref<SplinePath> next = link->GetOwnerPath()) rpc_SetSplinePath(next);
        }
    }
    // Outside a room the join has already been applied by now, so the behavior may find the next
    // path set, while the distance still belongs to the old one.
    if (m_CurrentBehavior) m_CurrentBehavior->OnSplinePathNearlyComplete(remainingDistance);
}

bool Boss::IsPathing() const {
    return IsNavAgentPathing() || IsSplineAgentPathing();
}

void Boss::CancelPath() {
    // Both agents are reset here, moving or not, whereas ClearPath acts only on a path still in
    // progress and leaves a finished spline set.
    CancelNavPath();
    CancelSplinePath();
}

void Boss::ClearPath() {
    if (IsSplineAgentPathing()) {
        m_SplinePathAgent->SetPath(nullptr);
    } else if (IsNavAgentPathing()) {
        m_NavAgent->ResetPath();
    }
}

}  // namespace qh
