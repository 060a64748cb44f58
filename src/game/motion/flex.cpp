/*
 * Simulates chains of bones as point masses that hang from an animated figure, then turns the
 * bones to match. Binding checks the chains and constraints and records lengths, axes and rest
 * poses; stepping before a successful bind does nothing. Each frame the rest pose is put back, the
 * animation plays, and the step reads the animated positions, caches colliders in world space,
 * solves the chains in order from root to tip and writes local rotations. Velocity is derived from
 * the distance a point moved, so corrections feed into the next step. A chain set that stays still
 * long enough replays its last pose until an input changes.
 */
#include "game/motion/flex.h"

#include <algorithm>
#include <utility>

#include "engine/animation/ik/rotation_limit.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/object_log.h"
#include "game/body/tracked/tracked_body.h"
#include "game/motion/multiflex_scheduler.h"

namespace qh {

// The bones are left out because InitiateChain builds them again from the transforms.
void Flex::Chain::Describe(Type<Chain>& type) {
    QH_FIELDS(type, name, transforms);
}

// Length and indices are left out: InitiateConstraint measures and looks them up at each binding.
void Flex::Constraint::Describe(Type<Constraint>& type) {
    QH_FIELDS(type, enabled, bone1, bone2);
}

void Flex::FlexLimit::Range::Describe(Type<Range>& type) {
    QH_FIELDS(type, enabled, min, max);
}

// The spring values, rotations and origin point are derived by PreSolveLimit, so only the settings
// are listed.
void Flex::FlexLimit::Describe(Type<FlexLimit>& type) {
    QH_FIELDS(type, enabled, origin, space, X, Y, Z, softLimit);
}

void Flex::FlexCollider::Describe(Type<FlexCollider>& type) {
    QH_FIELDS(type, enabled);
}

void Flex::FlexColliderSphere::Describe(Type<FlexColliderSphere>& type) {
    QH_FIELDS(type.Base<FlexCollider>(), transform, center, radius);
}

void Flex::FlexColliderCone::Describe(Type<FlexColliderCone>& type) {
    QH_FIELDS(type.Base<FlexCollider>(), tip, base1, base2, baseRadius, ellipcicity);
}

void Flex::FlexColliderPlane::Describe(Type<FlexColliderPlane>& type) {
    QH_FIELDS(type.Base<FlexCollider>(), useRotation, transform, heightOffset, friction);
}

void Flex::FlexColliderCapsule::Describe(Type<FlexColliderCapsule>& type) {
    QH_FIELDS(type.Base<FlexCollider>(), transform, center, radius, height, axis);
}

void Flex::Describe(Type<Flex>& type) {
    QH_FIELDS(type, visualize, fixTransforms, useRotationLimits, gravity, gravitySpace, inheritVelocity,
              followAnimationSpeed, damper, chains, constraints, planeColliders, sphereColliders, capsuleColliders,
              coneColliders, limit);
}

// The offset is turned by the object's rotation but not scaled by it, so `center` is in metres.
Vec3 Flex::FlexColliderSphere::worldCenter() const {
    return center == kZero ? transform->Position() : transform->Position() + transform->Rotation() * center;
}

// Squares the radius again only when it has changed since the last call. Both cached values start
// at 0, which agree with each other, so a fresh collider needs no special case.
float Flex::FlexColliderSphere::radiusSqr() {
    if (radius != lastRadius) {
        _radiusSqr = radius * radius;
        lastRadius = radius;
    }
    return _radiusSqr;
}

// Must run before the solve, which reads only these cached values. A disabled collider returns
// early and keeps its old ones.
void Flex::FlexColliderSphere::OnPreSolve(const Flex& flex) {
    if (!enabled) return;
    // The component's own object is written into the field for good. IsValid demands a transform,
    // so without this a collider left unset would be skipped by the solve.
    if (!transform) transform = &flex.GetObject();
    _worldCenter = worldCenter();
    radiusSqr();
}

Vec3 Flex::FlexColliderSphere::SolvePoint(Vec3 point) const {
    const Vec3 d = point - _worldCenter;
    const float s = Dot(d, d);
    if (s <= 0.0f || s > _radiusSqr) return point;
    return _worldCenter + d / std::sqrt(s) * radius;
}

Vec3 Flex::FlexColliderCapsule::worldCenter() const {
    return center == kZero ? transform->Position() : transform->Position() + transform->Rotation() * center;
}

float Flex::FlexColliderCapsule::radiusSqr() {
    if (radius != lastRadius) {
        _radiusSqr = radius * radius;
        lastRadius = radius;
    }
    return _radiusSqr;
}

// Caches the unit axis and the reach along it. The axis is normalized first, so its length as set
// has no effect on the capsule's size.
void Flex::FlexColliderCapsule::OnPreSolve(const Flex& flex) {
    if (!enabled) return;
    if (!transform) transform = &flex.GetObject();
    _worldCenter = worldCenter();
    _worldAxis = transform->Rotation() * Normalized(axis);
    _halfHeight = height * 0.5f;
    radiusSqr();
}

Vec3 Flex::FlexColliderCapsule::SolvePoint(Vec3 point) const {
    Vec3 c = _worldCenter;
    const float t = Dot(point - c, _worldAxis);
    // The nearest point on the core segment, which starts at the centre and ends half the height
    // along the axis. With a height of 0.5, a point 0.4 along is measured from 0.25; one behind
    // the centre has a negative t and is measured from the centre itself.
    if (t > 0.0f) c += _worldAxis * std::min(t, _halfHeight);
    const Vec3 d = point - c;
    const float s = Dot(d, d);
    if (s <= 0.0f || s > _radiusSqr) return point;
    return c + d / std::sqrt(s) * radius;
}

Vec3 Flex::FlexColliderCone::GetBase() const {
    return base2 ? (base1->Position() + base2->Position()) * 0.5f : base1->Position();
}

// With two base objects the radius spans half the gap between them plus `baseRadius`: 0.2 apart
// with 0.05 gives 0.15.
float Flex::FlexColliderCone::GetBaseRadius() const {
    return base2 ? Distance(base1->Position(), base2->Position()) * 0.5f + baseRadius : baseRadius;
}

// Here `_up` runs from the base to the tip, so the projection on it is simply the distance between
// them.
void Flex::FlexColliderCone::OnPreSolve(const Flex& /*flex*/) {
    if (!enabled || !IsValid()) return;
    _b = GetBase();
    _up = Normalized(tip->Position() - _b);
    _coneHeight = Length(_up * Dot(tip->Position() - _b, _up));
}

Vec3 Flex::FlexColliderCone::SolvePoint(Vec3 point) const {
    // A cone whose tip meets its base has no height, and the division by it below would fail.
    if (_coneHeight <= 0.0f) return point;
    const float t = Dot(point - _b, _up);
    if (t >= _coneHeight) return point;
    // Points below the base clamp to 0 and are measured from the base centre, so the cone's
    // underside acts as a rounded cap. Points level with the tip or beyond have already returned.
    const float f = Clamp01(t / _coneHeight);
    const Vec3 c = Lerp(_b, tip->Position(), f);
    // The radius shrinks evenly towards the tip: for a base radius of 0.2, a point halfway up is
    // kept 0.1 from the axis.
    float r = Lerp(GetBaseRadius(), 0.0f, f);
    if (r <= 0.0f) return point;
    if (base2) {
        // The line between the base objects is the major axis, and the cone's own axis is the
        // normal of the ellipse. The radius therefore depends on which side of the cone the point
        // lies.
        r = GetRadiusOnEllipse(c, base1->Position() - base2->Position(), r, point, _up, ellipcicity);
        if (r <= 0.0f) return point;
    }
    const Vec3 d = point - c;
    const float s = Dot(d, d);
    if (s > r * r || s <= 0.0f) return point;
    return c + d / std::sqrt(s) * r;
}

// Caches both forms of the plane, tilted and level, and SolvePoint picks one by `useRotation`.
void Flex::FlexColliderPlane::OnPreSolve(const Flex& flex) {
    if (!enabled) return;
    if (!transform) transform = &flex.GetObject();
    _up = transform->Up();
    _origin = transform->Position() + _up * heightOffset;
    _groundY = transform->Position().y + heightOffset;
}

// Lifts bone i out of the plane, then carries the correction up to its parent and grandparent. It
// takes the whole list rather than one point because it changes those neighbours too.
void Flex::FlexColliderPlane::SolvePoint(std::vector<Bone>& bones, int i) const {
    Bone& b = bones[i];
    Vec3 direction = kUp;
    float depth = 0.0f;
    if (useRotation) {
        // Depth is positive below the plane, since it is measured against the normal.
        depth = Dot(b.solverPosition - _origin, -_up);
        if (depth < 0.0f) return;
        direction = _up;
    } else {
        if (b.solverPosition.y >= _groundY) return;
        depth = _groundY - b.solverPosition.y;
    }
    b.solverPosition += direction * depth;
    // Left for the next step: SolveChain blends the bone towards this contact point by the
    // friction, then clears it.
    b.friction = friction;
    b.frictionPosition = b.solverPosition;
    if (i < 1) return;
    Bone& a = bones[i - 1];
    // Draws the parent along the line to the lifted bone until they are one bone length apart
    // again.
    a.solverPosition = b.solverPosition + Normalized(a.solverPosition - b.solverPosition) * a.length;
    if (i < 2) return;
    Bone& g = bones[i - 2];
    Object& bone = *g.transform;
    // The parent has moved, so the grandparent is turned by the smallest rotation that points its
    // axis at it. This writes a world rotation through the scene, which is why SolveChain forgets
    // its own record of the last turned bone afterwards.
    bone.SetRotation(FromToRotation(bone.Rotation() * g.axis, a.solverPosition - g.solverPosition) * bone.Rotation());
}

// Finds where a bone of length r from `start` meets the height. With the surface 0.3 above `start`
// and r 0.5, the point lies 0.4 away horizontally, as 0.25 - 0.09 is 0.16. Needs `end` within r of
// `start`, which keeps that difference from going negative. A surface out of reach gives the point
// straight above.
Vec3 Flex::FlexColliderPlane::RotateToSurface(Vec3 start, Vec3 end, float surfaceHeight, float r) {
    if (end.y > surfaceHeight) return end;
    if (surfaceHeight >= start.y + r) return start + Vec3(0.0f, r, 0.0f);
    Vec3 across = Normalized(Vec3(end.x - start.x, 0.0f, end.z - start.z));
    // An `end` directly above or below gives no horizontal direction, so a fixed one is taken.
    if (across == kZero) across = kForward;
    const float rise = surfaceHeight - start.y;
    return Vec3(start.x, surfaceHeight, start.z) + across * std::sqrt(r * r - rise * rise);
}

// Polar form of an ellipse about its centre, with theta measured from the major axis. With a at
// 0.2 and e at 0.5, theta 0 gives 0.2 and a right angle gives 0.1. A zero divisor falls back to a.
float Flex::GetRadiusOnEllipseAtAngle(float theta, float a, float e) {
    const float b = (1.0f - e) * a;
    const float sine = std::sin(theta);
    const float cosine = std::cos(theta);
    const float w = std::sqrt(a * a * sine * sine + b * b * cosine * cosine);
    return w > 0.0f ? a * b / w : a;
}

float Flex::GetRadiusOnEllipse(Vec3 centre, Vec3 majorAxis, float radius, Vec3 target, Vec3 normal, float ellipcicity) {
    if (ellipcicity <= 0.0f) return radius;
    // Brings the target into a frame whose z runs along the major axis, so that atan2(x, z) is the
    // angle from that axis.
    const Vec3 local = Inverse(LookRotation(majorAxis, normal)) * (target - centre);
    return GetRadiusOnEllipseAtAngle(std::atan2(local.x, local.z), radius, ellipcicity);
}

// Joins the scheduler only after a successful binding. From then on OnFrame and OnLateFrame leave
// the work to it.
bool Flex::Initiate(std::string& message) {
    if (!Bind(message)) return false;
    scheduler = MultiflexScheduler::Find();
    if (scheduler) scheduler->Add(*this);
    return true;
}

// A failure clears `initiated`, which turns Step, FixTransforms and ResetFlex into no-ops. The
// scheduler keeps its entry either way.
bool Flex::Rebind(std::string& message) {
    initiated = Bind(message);
    return initiated;
}

void Flex::Rest::Clear() {
    resting = false;
    stillFor = 0.0f;
    roots.clear();
    colliders.clear();
    found.clear();
    left.clear();
    gravity = kZero;
}

// Chains come first, because constraints are looked up in them and AssignConstraints then walks
// the bones. It stops at the first failure, leaving the rest unbound.
bool Flex::Bind(std::string& message) {
    rest.Clear();
    for (Chain& chain : chains) {
        if (!InitiateChain(chain, message)) return false;
    }
    for (Constraint& constraint : constraints) {
        if (!InitiateConstraint(constraint, message)) return false;
    }
    AssignConstraints();
    // Room for what a step reads, so that a chain coming to rest or waking asks for no memory.
    ReadInputs(stepRoots, stepColliders);
    ReadLocalPoses(stepPoses);
    // Step swaps its own lists with these, so both sides need the room.
    rest.roots.reserve(stepRoots.size());
    rest.colliders.reserve(stepColliders.size());
    rest.found.reserve(stepPoses.size());
    rest.left.reserve(stepPoses.size());
    return true;
}

bool Flex::InitiateChain(Chain& chain, std::string& message) {
    if (chain.transforms.empty()) {
        message = "Flex chain bones array is null.";
        return false;
    }
    if (chain.transforms.size() < 2) {
        message = "Flex chains need at least 2 Transforms. You you only have 1 bone, add another manually.";
        return false;
    }
    if (std::ranges::any_of(chain.transforms, [](const Ref<Object>& t) { return !t; })) {
        message = "One of the Transforms in a Flex chain is missing.";
        return false;
    }
    chain.bones.resize(chain.transforms.size());
    for (size_t i = 0; i < chain.bones.size(); ++i) chain.bones[i].transform = chain.transforms[i];
    for (size_t i = 0; i < chain.bones.size(); ++i) {
        // The last bone gets no child, which leaves it with no length or axis.
        chain.bones[i].Initiate(i + 1 < chain.bones.size() ? chain.transforms[i + 1] : nullptr);
    }
    return true;
}

void Flex::Bone::Initiate(Ref<Object> child) {
    childTransform = child;
    rotationLimit = transform->GetComponent<RotationLimit>();
    // The limit no longer acts by itself; RotateParent asks it directly, at the moment each bone
    // is turned.
    if (rotationLimit) rotationLimit->SetEnabled(false);
    constraintIndices.clear();
    // The local pose at this moment becomes the rest pose that later frames return to, so bind
    // while the model stands in the pose it should hang from.
    defaultLocalPosition = transform->LocalPosition();
    defaultLocalRotation = transform->LocalRotation();
    Reset();
}

// Takes lengths and axes from the present world pose and drops all motion. Read and solver
// positions start equal, so the first step sees no jump.
void Flex::Bone::Reset() {
    solverPosition = readPosition = lastSolverPosition = frictionPosition = transform->Position();
    animationDelta = velocity = kZero;
    solved = false;
    friction = 0.0f;
    if (childTransform) {
        length = Distance(transform->Position(), childTransform->Position());
        // Kept in the bone's own space, so that any later world rotation times this axis gives the
        // direction to the child.
        axis = Inverse(transform->Rotation()) * Normalized(childTransform->Position() - transform->Position());
    } else {
        length = 0.0f;
        axis = kZero;
    }
}

void Flex::Bone::RestoreDefaultPose() const {
    transform->SetLocalPose(defaultLocalPosition, defaultLocalRotation);
}

bool Flex::InitiateConstraint(Constraint& constraint, std::string& message) {
    if (!constraint.bone1 || !constraint.bone2) {
        message = "One of the Flex constraint bones is null.";
        return false;
    }
    if (constraint.bone1 == constraint.bone2) {
        message = "Flex constraint bone1 = bone2.";
        return false;
    }
    // The distance held from now on is the one between the bones at binding.
    constraint.length = Distance(constraint.bone1->Position(), constraint.bone2->Position());
    GetIndices(constraint.bone1, constraint.chainIndex1, constraint.boneIndex1);
    GetIndices(constraint.bone2, constraint.chainIndex2, constraint.boneIndex2);
    if (constraint.chainIndex1 < 0 || constraint.boneIndex1 < 0 || constraint.chainIndex2 < 0 ||
        constraint.boneIndex2 < 0) {
        message = "bone1 or bone 2 of a Flex constraint is not included in any of the chains.";
        return false;
    }
    return true;
}

// Gives the first chain that holds the object, so one shared by two chains resolves to the
// earlier. Both indices stay -1 when none does.
void Flex::GetIndices(Ref<Object> t, int& chainIndex, int& boneIndex) const {
    chainIndex = boneIndex = -1;
    for (int c = 0; c < std::ssize(chains); ++c) {
        const auto found = std::ranges::find(chains[c].transforms, t);
        if (found == chains[c].transforms.end()) continue;
        chainIndex = c;
        boneIndex = static_cast<int>(found - chains[c].transforms.begin());
        return;
    }
}

// Each constraint acts on the later of its two bones in the order of solving, and never on a root, which is pinned.
void Flex::AssignConstraints() {
    // A dry run in the order of solving, with `solved` as the mark. For a constraint between bone
    // 2 of chains 0 and 1, the other end is unmarked when chain 0 is walked and marked when chain
    // 1 is, so it goes to chain 1's bone.
    for (Chain& chain : chains) {
        for (size_t i = 1; i < chain.bones.size(); ++i) {
            Bone& bone = chain.bones[i];
            bone.constraintIndices.clear();
            for (int c = 0; c < std::ssize(constraints); ++c) {
                if (CanSolve(constraints[c], bone)) bone.constraintIndices.push_back(c);
            }
            bone.solved = true;
        }
    }
    for (Chain& chain : chains) {
        for (Bone& bone : chain.bones) bone.solved = false;
    }
}

bool Flex::CanSolve(const Constraint& constraint, const Bone& bone) const {
    if (bone.transform == constraint.bone1) return chains[constraint.chainIndex2].bones[constraint.boneIndex2].solved;
    if (bone.transform == constraint.bone2) return chains[constraint.chainIndex1].bones[constraint.boneIndex1].solved;
    return false;
}

// Gives the other end's solver position. AssignConstraints gave the constraint to the later bone,
// so that end has already been solved in this step.
Vec3 Flex::GetConstraintPosition(const Constraint& constraint, const Bone& bone) const {
    if (bone.transform == constraint.bone1)
        return chains[constraint.chainIndex2].bones[constraint.boneIndex2].solverPosition;
    if (bone.transform == constraint.bone2)
        return chains[constraint.chainIndex1].bones[constraint.boneIndex1].solverPosition;
    Log::Error("Constraint error, bone is not bone1 or bone2.");
    return kZero;
}

void Flex::ResetFlex() {
    if (!initiated) return;
    rest.Clear();
    for (Chain& chain : chains) {
        // The whole chain is restored before any bone is reset, because Reset measures the
        // distance to the child, which must be back in place too.
        for (const Bone& bone : chain.bones) bone.RestoreDefaultPose();
        for (Bone& bone : chain.bones) bone.Reset();
    }
}

// Restores the transforms only. Solver positions and velocities carry on, so the motion continues
// while the next step reads the animated pose instead of its own last result.
void Flex::FixTransforms() {
    if (!initiated || !fixTransforms) return;
    for (const Chain& chain : chains) {
        for (const Bone& bone : chain.bones) bone.RestoreDefaultPose();
    }
}

void Flex::Step() {
    if (!initiated) return;
    if (rest.resting && HoldRest()) return;
    // Pre-solves run before the inputs are read, as ReadInputs records what they cache.
    for (FlexColliderPlane& plane : planeColliders) plane.OnPreSolve(*this);
    for (FlexColliderSphere& sphere : sphereColliders) sphere.OnPreSolve(*this);
    for (FlexColliderCapsule& capsule : capsuleColliders) capsule.OnPreSolve(*this);
    for (FlexColliderCone& cone : coneColliders) cone.OnPreSolve(*this);
    PreSolveLimit();
    bool still = true;
    // Positions are read for all chains before any is solved, since solving turns the very
    // transforms read here.
    for (Chain& chain : chains) {
        for (Bone& bone : chain.bones) {
            const Vec3 position = bone.transform->Position();
            bone.animationDelta = position - bone.readPosition;
            bone.readPosition = position;
            if (bone.animationDelta != kZero) still = false;
        }
    }
    // A chain whose bones stand where they stood may be coming to rest, if nothing else that it hangs from or touches
    // moved either; only then are the inputs read in full.
    still = still && CanRest();
    if (still) {
        ReadInputs(stepRoots, stepColliders);
        // Compared with the previous step's inputs, so the first still step after a movement finds
        // an empty list, fails here and only records. Counting can begin with the second.
        still = stepRoots == rest.roots && stepColliders == rest.colliders;
        std::swap(stepRoots, rest.roots);
        std::swap(stepColliders, rest.colliders);
        // Taken before the solve: HoldRest later compares the incoming pose with this one, not
        // with the solved result.
        ReadLocalPoses(rest.found);
    } else {
        rest.roots.clear();
    }
    const float dt = Time::Delta();
    for (Chain& chain : chains) SolveChain(chain, dt);
    for (Chain& chain : chains) {
        for (Bone& bone : chain.bones) bone.solved = false;
    }
    NoteRest(dt, still);
}

// A chain that keeps its solved pose from frame to frame reads its own motion back at each step, so only one put back
// in its rest pose before each can tell that what it hangs from is still.
bool Flex::CanRest() const {
    // Without the rest pose put back, a resting chain's own held pose would come in as input.
    if (!fixTransforms) return false;
    // ReadInputs records nothing about the limit, so a chain could not be woken by its movement.
    if (limit.enabled && (limit.X.enabled || limit.Y.enabled || limit.Z.enabled)) return false;
    // A cone reads where its ends are while it solves.
    return std::ranges::none_of(coneColliders, [](const FlexColliderCone& cone) { return cone.enabled; });
}

// Flattens what the solve depends on into two lists that can be compared whole. A new setting or
// collider value that affects the solve must be added here, or changing it will not wake a resting
// chain.
void Flex::ReadInputs(std::vector<Mat4>& roots, std::vector<Vec3>& colliders) const {
    roots.clear();
    for (const Chain& chain : chains) roots.push_back(chain.bones[0].transform->WorldMatrix());
    colliders.clear();
    // The turned vector is stored, so rotating `gravitySpace` wakes the chain as well.
    colliders.push_back(GetGravityVector());
    colliders.emplace_back(inheritVelocity, followAnimationSpeed, damper);
    colliders.emplace_back(float(useRotationLimits), float(constraints.size()), 0.0f);
    for (const Constraint& constraint : constraints) colliders.emplace_back(float(constraint.enabled), 0.0f, 0.0f);
    const auto flags = [](const FlexCollider& collider, bool valid) {
        // Enabled and valid are recorded separately from the cached values, which do not change
        // when a collider is merely switched off.
        return Vec3(float(collider.enabled), float(valid), 0.0f);
    };
    for (const FlexColliderPlane& plane : planeColliders) {
        colliders.push_back(flags(plane, plane.IsValid()));
        colliders.push_back(plane._origin);
        colliders.push_back(plane._up);
        colliders.emplace_back(plane._groundY, plane.friction, float(plane.useRotation));
    }
    for (const FlexColliderSphere& sphere : sphereColliders) {
        colliders.push_back(flags(sphere, sphere.IsValid()));
        colliders.push_back(sphere._worldCenter);
        colliders.emplace_back(sphere.radius, sphere._radiusSqr, 0.0f);
    }
    for (const FlexColliderCapsule& capsule : capsuleColliders) {
        colliders.push_back(flags(capsule, capsule.IsValid()));
        colliders.push_back(capsule._worldCenter);
        colliders.push_back(capsule._worldAxis);
        colliders.emplace_back(capsule.radius, capsule._radiusSqr, capsule._halfHeight);
    }
}

// Goes chain by chain and bone by bone; HoldRest writes poses back by counting in the same order.
void Flex::ReadLocalPoses(std::vector<std::pair<Vec3, Quat>>& into) const {
    into.clear();
    for (const Chain& chain : chains) {
        for (const Bone& bone : chain.bones)
            into.emplace_back(bone.transform->LocalPosition(), bone.transform->LocalRotation());
    }
}

// Compares with the inputs recorded when rest began, not with the last frame's, so slow drift adds
// up and wakes the chain. Poses are checked first, which spares the pre-solves when the animation
// has moved a bone.
bool Flex::HoldRest() {
    ReadLocalPoses(stepPoses);
    bool same = stepPoses == rest.found && CanRest();
    if (same) {
        for (FlexColliderPlane& plane : planeColliders) plane.OnPreSolve(*this);
        for (FlexColliderSphere& sphere : sphereColliders) sphere.OnPreSolve(*this);
        for (FlexColliderCapsule& capsule : capsuleColliders) capsule.OnPreSolve(*this);
        ReadInputs(stepRoots, stepColliders);
        same = stepRoots == rest.roots && stepColliders == rest.colliders;
    }
    if (!same) {
        rest.resting = false;
        rest.stillFor = 0.0f;
        // An empty list makes the next comparison fail, so the still time is earned afresh.
        rest.roots.clear();
        return false;
    }
    size_t next = 0;
    for (const Chain& chain : chains) {
        for (const Bone& bone : chain.bones) {
            // FixTransforms has put the bones back in their rest pose this frame, so the settled
            // pose must be written again.
            const auto& [position, rotation] = rest.left[next++];
            bone.transform->SetLocalPose(position, rotation);
        }
    }
    return true;
}

// One bone above the rest speed in any chain keeps them all awake and sets the time back to 0. At
// 60 steps a second, 0.4 seconds takes about 24 still steps in a row.
void Flex::NoteRest(float dt, bool still) {
    for (const Chain& chain : chains) {
        // Squares are compared to avoid a square root for each bone.
        for (const Bone& bone : chain.bones) still = still && SqrLength(bone.velocity) < Square(kRestSpeed);
    }
    rest.stillFor = still ? rest.stillFor + dt : 0.0f;
    if (rest.stillFor < kSecondsToRest) return;
    // At rest the chain keeps no speed, so that a wake starts it from where it hung.
    rest.resting = true;
    ReadLocalPoses(rest.left);
    for (Chain& chain : chains) {
        for (Bone& bone : chain.bones) {
            bone.velocity = kZero;
            bone.lastSolverPosition = bone.solverPosition;
        }
    }
}

// Each turn of a bone leaves the bones below it stale, and nothing reads the chain's world poses again before the next
// frame's put it back in its rest pose; so the chain is not refreshed after each turn, and the rotation that a refresh
// would give the bone just turned is made here, as the refresh makes it, for the next bone's turn.
void Flex::SolveChain(Chain& chain, float dt) {
    std::vector<Bone>& bones = chain.bones;
    // Gravity times dt is added straight to the position: the default of 1 downwards lowers a
    // point 0.02 m at a dt of 0.02. The velocity derived below includes that drop and carries it
    // into the next step.
    const Vec3 fall = GetGravityVector() * dt;
    bones[0].solverPosition = bones[0].transform->Position();
    bones[0].solved = true;

    for (size_t i = 1; i < bones.size(); ++i) {
        Bone& bone = bones[i];
        // Scaled in place because the velocity below subtracts this same share, so inherited
        // movement does not build up as speed.
        bone.animationDelta *= inheritVelocity;
        bone.solverPosition += bone.animationDelta;
        bone.solverPosition += fall;
        // A step of fixed size towards the animated position, whatever the distance: 0.02 m at a
        // speed of 1 and a dt of 0.02.
        bone.solverPosition += Normalized(bone.readPosition - bone.solverPosition) * dt * followAnimationSpeed;
        bone.solverPosition += bone.velocity * dt;
        if (bone.friction > 0.0f) {
            // Friction 1 returns the bone wholly to its contact point, and 0.25 a quarter of the
            // way. It lasts one step unless the plane is touched again.
            bone.solverPosition = Lerp(bone.solverPosition, bone.frictionPosition, bone.friction);
            bone.friction = 0.0f;
        }
    }

    // The limit covers every chain, so with several chains each bone is limited once for each.
    ApplyLimit();

    Turned turned;
    // Runs from root to tip, so each parent is final before its child is measured from it.
    // Constraints act first, then the length, then the colliders.
    for (size_t i = 1; i < bones.size(); ++i) {
        Bone& bone = bones[i];
        Bone& parent = bones[i - 1];
        for (const int index : bone.constraintIndices) {
            const Constraint& constraint = constraints[index];
            if (!constraint.enabled) continue;
            const Vec3 other = GetConstraintPosition(constraint, bone);
            const Vec3 d = bone.solverPosition - other;
            // Moves only this bone, along the line between the two, to the recorded distance.
            // Coinciding points give no direction and are left.
            if (d != kZero) bone.solverPosition = other + Normalized(d) * constraint.length;
        }

        Vec3 d = bone.solverPosition - parent.solverPosition;
        // A bone lying on its parent gives no direction either, so the one the parent already
        // points in is used. `turned` supplies its rotation, as the scene's may be stale.
        if (d == kZero) d = turned.RotationOf(*parent.transform) * parent.axis * parent.length;
        bone.solverPosition = parent.solverPosition + Normalized(d) * parent.length;

        // Each kind by its own class, which is final, so that its test is called directly.
        for (const FlexColliderPlane& plane : planeColliders) {
            if (!plane.enabled || !plane.IsValid()) continue;
            plane.SolvePoint(bones, static_cast<int>(i));
            // It may turn the bone above the parent, which the scene then refreshes.
            turned = {};
        }
        // Each collider takes the point that the one before it left, so the later kinds have the
        // last word where they overlap.
        for (const FlexColliderSphere& sphere : sphereColliders) {
            if (sphere.enabled && sphere.IsValid()) bone.solverPosition = sphere.SolvePoint(bone.solverPosition);
        }
        for (const FlexColliderCapsule& capsule : capsuleColliders) {
            if (capsule.enabled && capsule.IsValid()) bone.solverPosition = capsule.SolvePoint(bone.solverPosition);
        }
        for (const FlexColliderCone& cone : coneColliders) {
            if (cone.enabled && cone.IsValid()) bone.solverPosition = cone.SolvePoint(bone.solverPosition);
        }

        turned = RotateParent(parent, bone, turned);
        // Placed again from the rotation actually made. This restores the length after the
        // colliders and takes in whatever a rotation limit held back.
        bone.solverPosition = parent.solverPosition + turned.rotation * parent.axis * parent.length;
        bone.solved = true;
    }

    for (size_t i = 0; i < bones.size(); ++i) {
        Bone& bone = bones[i];
        // With a dt of 0 the old velocity is kept, which avoids dividing by zero in a paused
        // frame.
        if (dt > 0.0f) bone.velocity = (bone.solverPosition - bone.lastSolverPosition - bone.animationDelta) / dt;
        // Takes off a share of the speed: a damper of 5 and a dt of 0.02 remove a tenth.
        bone.velocity -= bone.velocity * dt * damper;
        bone.lastSolverPosition = bone.solverPosition;
    }
}

// The scene's refresh makes an object's world rotation as its parent's times its local one.
Quat Flex::Turned::RotationOf(const Object& object) const {
    // An empty record, or an object that is not a direct child of the turned bone, falls back to
    // the scene's own rotation.
    if (!bone || object.Parent().Get() != bone) return object.Rotation();
    return rotation * object.LocalRotation();
}

// Sets the rotation as `Object::SetRotation` does, with the parent's world rotation known.
Flex::Turned Flex::RotateParent(Bone& parent, const Bone& bone, const Turned& turned) const {
    Object& transform = *parent.transform;
    const Object* above = transform.Parent().Get();
    // No parent counts as no rotation. A parent that was just turned uses the recorded rotation,
    // and any other one the scene's.
    const Quat aboveRotation = !above ? kIdentity : above == turned.bone ? turned.rotation : above->Rotation();
    const Quat rotation = turned.RotationOf(transform);
    const Vec3 pointing = rotation * parent.axis;
    Vec3 d = bone.solverPosition - parent.solverPosition;
    if (d == kZero) d = pointing;
    // The smallest world turn from where the bone points to where its child now is, so no twist is
    // added about the bone.
    const Quat wanted = FromToRotation(pointing, d) * rotation;
    if (useRotationLimits && parent.rotationLimit) {
        // The limit works on local rotations, so the wanted one is brought into the parent's space
        // first.
        transform.SetLocalRotation(parent.rotationLimit->Limit(above ? Inverse(aboveRotation) * wanted : wanted));
    } else {
        transform.SetLocalRotation(above ? glm::conjugate(aboveRotation) * wanted : wanted);
    }
    // Built from the local rotation as stored, so that a limited turn is passed on as it was made.
    return {&transform, above ? aboveRotation * transform.LocalRotation() : transform.LocalRotation()};
}

void Flex::PreSolveLimit() {
    if (!limit.enabled || !(limit.X.enabled || limit.Y.enabled || limit.Z.enabled)) return;
    const Object& space = limit.space ? *limit.space : GetObject();
    limit._toWorldSpace = space.Rotation();
    limit._toLimitSpace = Inverse(limit._toWorldSpace);
    limit._originPoint = (limit.origin ? *limit.origin : GetObject()).Position();
    // The spring values depend on `softLimit` alone and are worked out only when it changes.
    if (limit.softLimit == limit.lastSoftLimit) return;
    if (limit.softLimit > 0.0f) {
        // For a soft limit s these come to 0.25 / s, 2s and s. The default 0.25 gives 1, 0.5 and
        // 0.25: the squeeze ends 0.5 past the bound, with the point held 0.25 beyond it.
        limit.softLimitSpring = 0.25f / limit.softLimit;
        limit.halfSpring = 0.5f / limit.softLimitSpring;
        limit.sqrSpring = 0.25f / limit.softLimitSpring;
    } else {
        limit.softLimitSpring = limit.halfSpring = limit.sqrSpring = 0.0f;
    }
    limit.lastSoftLimit = limit.softLimit;
}

// Roots are skipped, as they stay with the animation. Each axis is limited by itself in the
// limit's space, and the point is then taken back to world space.
void Flex::ApplyLimit() {
    if (!limit.enabled || !(limit.X.enabled || limit.Y.enabled || limit.Z.enabled)) return;
    for (Chain& chain : chains) {
        for (size_t i = 1; i < chain.bones.size(); ++i) {
            Vec3& position = chain.bones[i].solverPosition;
            Vec3 local = limit._toLimitSpace * (position - limit._originPoint);
            local.x = limit.X.Limit(local.x, limit.softLimitSpring, limit.halfSpring, limit.sqrSpring);
            local.y = limit.Y.Limit(local.y, limit.softLimitSpring, limit.halfSpring, limit.sqrSpring);
            local.z = limit.Z.Limit(local.z, limit.softLimitSpring, limit.halfSpring, limit.sqrSpring);
            position = limit._originPoint + limit._toWorldSpace * local;
        }
    }
}

float Flex::FlexLimit::Range::Limit(float x, float spring, float half, float sqr) const {
    if (!enabled) return x;
    // Without a soft margin the bound is hard, and `min` must not exceed `max`.
    if (spring <= 0.0f) return std::clamp(x, min, max);
    if (x > min && x < max) return x;
    if (x >= max) {
        const float d = x - max;
        // With `max` 1 and the default spring values, 1.2 becomes 1.2 - 0.04 = 1.16, and anything
        // from 1.5 on becomes 1.25. Both branches give 1.25 at 1.5, so there is no jump where they
        // meet.
        return d >= half ? max + sqr : x - d * d * spring;
    }
    const float d = min - x;
    return d >= half ? min - sqr : x + d * d * spring;
}

Vec3 Flex::GetGravityVector() const {
    return gravitySpace ? gravitySpace->Rotation() * gravity : gravity;
}

// Replaces all constraints with ties between neighbouring chains at equal depth, down to the
// shortest chain and without the roots. Three chains of four bones give 3 * 2 = 6. It counts bound
// bones, so the chains must be bound before, and again afterwards to give the new constraints
// lengths and indices.
void Flex::ConstrainAll() {
    constraints.clear();
    if (chains.empty()) return;
    size_t n = chains[0].bones.size();
    for (const Chain& chain : chains) n = std::min(n, chain.bones.size());
    for (size_t i = 1; i < n; ++i) {
        // Stopping at 1 keeps the unsigned index from wrapping below 0, and makes a single chain
        // yield no ties.
        for (size_t j = chains.size() - 1; j >= 1; --j) {
            constraints.push_back({.bone1 = chains[j].transforms[i], .bone2 = chains[j - 1].transforms[i]});
        }
    }
}

// Points the references at objects of the same name under this object's root. Only the named
// transforms change; the bones follow at the next binding.
void Flex::FixTransformReferences() {
    std::vector<Ref<Object>> transforms{&GetObject().Root()};
    // The list grows while it is walked, hence the index. Objects come level by level, so of
    // several with one name the nearest to the root is found first.
    for (size_t i = 0; i < transforms.size(); ++i) {
        for (Object& child : transforms[i]->Children()) transforms.push_back(&child);
    }
    const auto fix = [&](Ref<Object>& t) { t = FindDeepChild(transforms, t); };
    fix(gravitySpace);
    for (Chain& chain : chains) {
        for (Ref<Object>& t : chain.transforms) fix(t);
    }
    for (Constraint& constraint : constraints) {
        fix(constraint.bone1);
        fix(constraint.bone2);
    }
    for (FlexColliderPlane& plane : planeColliders) fix(plane.transform);
    for (FlexColliderSphere& sphere : sphereColliders) fix(sphere.transform);
    for (FlexColliderCapsule& capsule : capsuleColliders) fix(capsule.transform);
    for (FlexColliderCone& cone : coneColliders) {
        fix(cone.tip);
        fix(cone.base1);
        fix(cone.base2);
    }
    fix(limit.origin);
    fix(limit.space);
}

// An unset reference stays unset without an error, which suits optional ones such as a cone's
// second base.
Ref<Object> Flex::FindDeepChild(const std::vector<Ref<Object>>& transforms, Ref<Object> t) {
    if (!t) return nullptr;
    for (const Ref<Object>& candidate : transforms) {
        if (candidate->Name() == t->Name()) return candidate;
    }
    // An object with a tracked body stands for the figure itself, so it maps to the root even when
    // the names differ.
    if (t->GetComponent<TrackedBody>() && !transforms.empty()) return transforms.front();
    Log::Error("No child by the name of {} found in the {} hierarchy!", t->Name(),
               transforms.empty() ? std::string() : transforms.front()->Name());
    return nullptr;
}

void Flex::OnCreate() {
    std::string message;
    initiated = Initiate(message);
    if (!initiated) Log::Error(GetObject(), "[Flex] {}", message);
}

// Drops old motion, so that whatever moved while the component was off is not read as a sudden
// jump. The call does nothing until initiation has succeeded.
void Flex::OnEnable() {
    ResetFlex();
}

// A chain that the scheduler drives is stepped by it alone, even after something has switched it on again.
void Flex::OnFrame() {
    if (!scheduler) FixTransforms();
}

void Flex::OnLateFrame() {
    if (!scheduler) Step();
}

void Flex::OnDestroy() {
    if (scheduler) scheduler->Remove(*this);
}

}  // namespace qh
