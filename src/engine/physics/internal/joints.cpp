/*
 * Carries the joints through one physics step. `Begin` finds each link's bodies, wakes them on a
 * change and notes which are joined; `SpreadWaking` passes waking across links; `MakeConstraints`
 * builds what the solver needs from the frames and freedoms found before. After solving, `End`
 * reads the loads, notes broken joints and evens out the rest times, and `DestroyBroken` calls the
 * game. The order matters, since each stage reads what earlier ones left in the links.
 */
#include "engine/physics/internal/joints.h"

#include <cstring>

namespace qh::physics {
namespace {

constexpr float kProjectionDistance = 0.1f;  // metres

bool IsAwake(const Body* body) {
    return body && body->IsAwake();
}

// False for null and for a body that is not dynamic, so waking never spreads to those.
bool IsAsleep(const Body* body) {
    return body && body->IsDynamic() && body->asleep;
}

void Wake(Body* body) {
    if (body) body->Wake();
}

bool IsSame(const JointFrame& a, const JointFrame& b) {
    return a.anchor == b.anchor && a.rotation == b.rotation;
}

// Unlike `==`, this finds a NaN the same as itself. Zeros of unlike sign count as different, which
// costs no more than working the freedom out again.
bool IsSameBits(const JointFreedom& a, const JointFreedom& b) {
    static_assert(sizeof(JointFreedom) == 21 * sizeof(float), "a freedom's fields leave no padding between them");
    return std::memcmp(&a, &b, sizeof(JointFreedom)) == 0;
}

// An axis of zero falls back to `kRight`, and a secondary axis along the first to any
// perpendicular. Otherwise only the part of the secondary axis across the first counts: (0, 0, 2)
// and (0, 1, 1) give x = (0, 0, 1), y = (0, 1, 0) and z = (-1, 0, 0).
Quat AxesOf(Vec3 axis, Vec3 secondaryAxis) {
    const Vec3 x = Normalized(axis) == kZero ? kRight : Normalized(axis);
    const Vec3 across = Normalized(ProjectOnPlane(secondaryAxis, x));
    const Vec3 y = across == kZero ? Perpendicular(x) : across;
    return glm::quat_cast(glm::mat3(x, y, Cross(x, y)));
}

}  // namespace

void Joints::Remove(Joint& joint) {
    std::erase_if(links, [&](const Link& link) { return link.joint == &joint; });
    // What the joint held up may now fall, which a sleeping body would not do.
    for (const Ref<RigidBody> body : {joint.GetComponent<RigidBody>(), joint.connectedBody}) {
        if (body) body->WakeUp();
    }
}

void Joints::Begin() {
    for (Link& link : links) {
        Resolve(link);
        if (!link.own || !link.base || link.joint->enableCollision) continue;
        link.own->joined.push_back(link.base);
        link.base->joined.push_back(link.own);
    }
}

void Joints::Resolve(Link& link) {
    const Joint& joint = *link.joint;
    const Ref<RigidBody> connected = joint.connectedBody;
    if (!link.ownBody) link.ownBody = joint.GetComponent<RigidBody>();
    // `own` is cleared first, so that each early return below leaves the link holding nothing.
    // `held` keeps whether it held something in the step before.
    const bool held = std::exchange(link.own, nullptr) != nullptr;
    if (!link.ownBody) return;

    Body& own = Body::Of(*link.ownBody);
    link.base = connected ? &Body::Of(*connected) : nullptr;
    // Without the world to hold it, a joint needs another body that is in the world. When that is
    // lost, the own body is woken once: in the next step `held` is false.
    if (!joint.heldByWorld && !(link.base && link.base->inWorld && link.base != &own))
        return held ? own.Wake() : void();
    const bool ownDynamic = own.IsDynamic();
    const bool baseDynamic = link.base && link.base->IsDynamic();
    if (!ownDynamic && !baseDynamic) return;
    link.own = &own;

    if (joint.axis != link.axis || joint.secondaryAxis != link.secondaryAxis) {
        link.axis = joint.axis;
        link.secondaryAxis = joint.secondaryAxis;
        link.axes = AxesOf(joint.axis, joint.secondaryAxis);
        // The target rotation is kept in the joint's axes, so new axes make the stored freedom
        // stale even if the joint gives the same one.
        link.given.reset();
    }
    // Nearly every step the joint gives what it gave before, which makes what the link holds again to the bit.
    const JointFreedom given = joint.Freedom();
    const bool asGiven = link.given && IsSameBits(given, *link.given);
    JointFreedom freedom = given;
    // The same turn as seen from the joint's axes: if their x axis is the body's y, 30 degrees
    // about y becomes 30 degrees about x.
    if (!asGiven) freedom.targetRotation = Inverse(link.axes) * freedom.targetRotation * link.axes;
    const bool freed = asGiven ? link.unlikeItself : freedom != link.freedom;

    // Between two sleeping bodies neither side can be dragged, and the frames are read only once one of them wakes.
    // They are worked out as the two fall asleep, and again in the step in which either wakes.
    const bool resting = held && !freed && ownDynamic && baseDynamic && own.asleep && link.base->asleep;
    link.framed = !(resting && link.resting);
    link.resting = resting;
    if (!link.framed) return;

    // Kept to tell whether a body that is not dynamic was moved. Frames left from before the joint
    // held anything do no harm, since `held` is then false and the bodies are woken anyway.
    const JointFrame ownFrame = link.ownFrame;
    const JointFrame baseFrame = link.baseFrame;
    Frame(link);
    const bool ownDragged = !ownDynamic && !IsSame(link.ownFrame, ownFrame);
    const bool baseDragged = !baseDynamic && !IsSame(link.baseFrame, baseFrame);
    if (!held || ownDragged || baseDragged || freed) {
        own.Wake();
        Wake(link.base);
    }
    if (asGiven) return;
    link.freedom = freedom;
    link.given = given;
    link.unlikeItself = freedom != freedom;
}

void Joints::Frame(Link& link) {
    const Joint& joint = *link.joint;
    const Quat axes = link.axes;
    link.ownFrame = {joint.GetObject().TransformPoint(joint.anchor), joint.Rotation() * axes};
    // The base's frame is first found in the connected body's space, or in the world if there is
    // none. With an anchor of (0, 1, 0) and a rest matrix that shifts by (2, 0, 0) it is (2, 1,
    // 0), and an unturned, unscaled connected body at (5, 0, 0) takes it to (7, 1, 0).
    link.baseFrame = {joint.connectedAnchor.value_or(MultiplyPoint(joint.restMatrix, joint.anchor)),
                      joint.restRotation * axes};
    if (const Ref<RigidBody> connected = joint.connectedBody)
        link.baseFrame = {connected->GetObject().TransformPoint(link.baseFrame.anchor),
                          connected->Rotation() * link.baseFrame.rotation};
}

// One pass may not reach the end of a chain: with the link B-C before A-B and only A awake, this
// call wakes B and the next one C.
bool Joints::SpreadWaking() {
    bool woke = false;
    for (const Link& link : links) {
        if (!link.own || !((IsAwake(link.own) && IsAsleep(link.base)) || (IsAsleep(link.own) && IsAwake(link.base))))
            continue;
        link.own->Wake();
        link.base->Wake();
        woke = true;
    }
    return woke;
}

void Joints::Add(Joint& joint) {
    links.push_back({&joint});
    // Room for each joint's constraint comes with the joint, not with the step in which most are awake at once.
    constraints.reserve(links.size());
    pointers.reserve(links.size());
}

std::span<btTypedConstraint*> Joints::MakeConstraints() {
    constraints.clear();
    pointers.clear();
    // A body that is null or not awake is replaced by one with a mass of zero, which the solver
    // cannot move.
    const auto sideOf = [&](Body* body) -> btRigidBody& { return IsAwake(body) ? body->bullet : immovable; };
    for (Link& link : links) {
        link.constraint = nullptr;
        if (!link.own || !(IsAwake(link.own) || IsAwake(link.base))) continue;
        if (!link.framed) Frame(link);
        // `constraints` must not reallocate here, since links and `pointers` hold addresses into
        // it. `Add` reserved a place for each link, and a link makes at most one constraint.
        JointConstraint& constraint = constraints.emplace_back(sideOf(link.own), link.ownFrame, sideOf(link.base),
                                                               link.baseFrame, link.freedom, Time::kPhysicsStep);
        // Measuring the load costs the solver a sum for each of the joint's rows, and only a joint that can break
        // needs it.
        if (IsFinite(link.joint->breakForce) || IsFinite(link.joint->breakTorque)) constraint.MeasureLoad();
        link.constraint = &constraint;
        pointers.push_back(&constraint);
    }
    return pointers;
}

void Joints::End() {
    for (const Link& link : links) {
        if (!link.own) continue;
        link.own->joined.clear();
        if (link.base) link.base->joined.clear();
        if (!link.constraint) continue;

        const Joint& joint = *link.joint;
        // If just one of the limits is finite, the other comparison is against infinity and never
        // holds.
        if (link.constraint->MeasuresLoad() &&
            (link.constraint->Force() > joint.breakForce || link.constraint->Torque() > joint.breakTorque))
            broken.push_back(link.joint);
        if (joint.projection) Project(link);
        if (IsAwake(link.own) && IsAwake(link.base)) {
            // With 0.4 and 0.1 seconds of rest both go on from 0.1, so neither falls asleep ahead
            // of the other.
            link.own->restSecs = link.base->restSecs = std::min(link.own->restSecs, link.base->restSecs);
        }
    }
}

// Moves only the own body, and only by what exceeds the allowed distance: a gap of 0.25 moves it
// by 0.15, one of 0.05 not at all. Taking the maximum relies on `Locked` being the lowest of the
// motions.
void Joints::Project(const Link& link) {
    const JointFreedom& freedom = link.freedom;
    const bool isLocked = std::max({freedom.xMotion, freedom.yMotion, freedom.zMotion}) == JointMotion::Locked;
    const Vec3 gap = link.baseFrame.anchor - link.ownFrame.anchor;
    if (isLocked && link.own->IsAwake()) link.own->Displace(gap - ClampMagnitude(gap, kProjectionDistance));
}

void Joints::DestroyBroken() {
    for (const Ref<Joint>& joint : broken) {
        // The message goes out while the joint still exists. The check is needed because an
        // earlier joint's handler may have destroyed this one.
        if (joint) joint->GetObject().SendMessage("OnJointBreak");
        DestroyImmediate(Ref<Component>(joint));
    }
    broken.clear();
}

}  // namespace qh::physics
