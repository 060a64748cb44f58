/*
 * Simulates chains of bones with a position-based solve on a worker thread and hands the result
 * back as bone rotations. OnEnable lays all chains end to end in flat arrays, one slot a bone,
 * lends those arrays to the job as spans, and measures rest lengths, axes and constraint
 * distances. A step then runs Read, Schedule, Complete and Write in that order: Read fills the
 * inputs, the job solves them, and Write poses the bones and keeps positions and velocities for
 * the next step. The arrays have no lock, so nothing else may touch those the job uses between
 * Schedule and Complete.
 */
#include "game/motion/multiflex.h"

#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/motion/multiflex_scheduler.h"

namespace qh {

void Multiflex::Chain::Describe(Type<Chain>& type) {
    QH_FIELDS(type, name, transforms);
}

// Two bones are the minimum because the solver works on segments, each from a bone to the next
// one. The error text is set only when the result is false.
bool Multiflex::Chain::IsValid(std::string& error) const {
    if (transforms.size() < 2) {
        error = transforms.empty() ? "Flex chain bones array is null."
                                   : "Flex chains need at least 2 Transforms. You you only have 1 bone, add another "
                                     "manually.";
        return false;
    }
    for (const Ref<Object>& t : transforms) {
        if (!t) {
            error = "One of the Transforms in a Flex chain is missing.";
            return false;
        }
    }
    return true;
}

void Multiflex::Constraint::Describe(Type<Constraint>& type) {
    QH_FIELDS(type, enabled, bone1, bone2);
}

bool Multiflex::Constraint::IsValid(std::string& error) const {
    if (!bone1 || !bone2) {
        error = "One of the Flex constraint bones is null.";
        return false;
    }
    if (bone1 == bone2) {
        error = "Flex constraint bone1 = bone2.";
        return false;
    }
    return true;
}

// Counts in the same order in which Allocate fills the slots, so the two must change together.
// With chains of 3 and 4 bones, the second bone of the second chain gives 3 + 1 = 4. A bone listed
// twice gives its first slot.
int Multiflex::Constraint::GetBoneIndex(Ref<Object> t, const std::vector<Chain>& chains) {
    int slot = 0;
    for (const Chain& chain : chains) {
        for (const Ref<Object>& transform : chain.transforms) {
            if (transform == t) return slot;
            ++slot;
        }
    }
    return -1;
}

void Multiflex::FlexColliderSphere::Describe(Type<FlexColliderSphere>& type) {
    QH_FIELDS(type, enabled, transform, center, radius);
}

// The transform must be set, which Read checks before it calls this. The offset turns with the
// transform but is not scaled by it.
Vec3 Multiflex::FlexColliderSphere::worldCenter() const {
    return center == kZero ? transform->Position() : transform->Position() + transform->Rotation() * center;
}

void Multiflex::FlexColliderCapsule::Describe(Type<FlexColliderCapsule>& type) {
    QH_FIELDS(type, enabled, transform, center, radius, height, axis);
}

Vec3 Multiflex::FlexColliderCapsule::worldCenter() const {
    return center == kZero ? transform->Position() : transform->Position() + transform->Rotation() * center;
}

void Multiflex::Describe(Type<Multiflex>& type) {
    QH_FIELDS(type, visualize, fixTransforms, useRotationLimits, gravity, gravitySpace, inheritVelocity,
              followAnimationSpeed, damper, chains, constraints, sphereColliders, capsuleColliders);
}

bool Multiflex::IsValid(std::string& /*error*/) const {
    return true;
}

// A chain too short or with a missing bone would leave slots without a transform, so the component stays inert.
void Multiflex::OnEnable() {
    scheduler = MultiflexScheduler::Find();
    if (!scheduler) {
        Log::Error("No MultiflexScheduler found in the scene, can not initiate Multiflex. ({})", GetObject().Path());
        return;
    }
    for (const Chain& chain : chains) {
        if (std::string error; !chain.IsValid(error)) {
            Log::Error("[Multiflex] {} ({})", error, GetObject().Path());
            return;
        }
    }
    // Reached only when each chain has passed its check, so a failed enable leaves nothing
    // registered or allocated.
    scheduler->Add(*this);
    Allocate();
    Initiate();
    // Set last, because the Read inside Initiate uses the flag to tell the first read from later
    // ones.
    initiated = true;
}

void Multiflex::OnDisable() {
    if (!initiated) return;
    // The job reads and writes the arrays that Release empties, so it has to end first.
    jobHandle.Complete();
    scheduled = false;
    Release();
    if (scheduler) scheduler->Remove(*this);
    initiated = false;
}

void Multiflex::Allocate() {
    slots.clear();
    for (const Chain& chain : chains) slots.insert(slots.end(), chain.transforms.begin(), chain.transforms.end());
    const size_t n = slots.size();
    // Array sizes are fixed here. Read indexes the arrays by the current list sizes, so the lists
    // must keep their length while the component is enabled.
    const size_t c = constraints.size();
    const size_t s = sphereColliders.size();
    const size_t k = capsuleColliders.size();
    _gravity.assign(1, kZero);
    _floatParams.assign(4, 0.0f);
    startIndices.assign(chains.size(), 0);
    chainLengths.assign(chains.size(), 0);
    for (auto* v : {&readPositions, &solverPositions, &animationDeltas, &velocitiesIn, &velocitiesOut,
                    &lastSolverPositions, &axes, &defaultLocalPositions})
        v->assign(n, kZero);
    readRotations.assign(n, Vec4(0.0f));
    solverRotations.assign(n, Vec4(0.0f));
    lengths.assign(n, 0.0f);
    defaultLocalRotations.assign(n, kIdentity);
    constraintArray.assign(c, Vec4(0.0f));
    sphereColliderEnabledArray.assign(s, 0);
    sphereColliderPositionArray.assign(s, kZero);
    sphereColliderRadiusArray.assign(s, 0.0f);
    capsuleColliderEnabledArray.assign(k, 0);
    capsuleColliderPositionArray.assign(k, kZero);
    capsuleColliderRadiusArray.assign(k, 0.0f);
    capsuleColliderHeightArray.assign(k, 0.0f);
    capsuleColliderAxisArray.assign(k, kZero);
    // The arrays start at zero, so what was uploaded before is gone: upload every size again at the next read.
    for (FlexColliderSphere& sphere : sphereColliders) sphere.lastRadius = -1.0f;
    for (FlexColliderCapsule& capsule : capsuleColliders) capsule.lastRadius = capsule.lastHeight = -1.0f;

    // The spans point into the vectors' storage, so they are taken after all the sizing above.
    // Later code may overwrite the contents but must not change a size.
    job.Gravity = _gravity;
    job.FloatParams = _floatParams;
    job.StartIndices = startIndices;
    job.ChainLengths = chainLengths;
    job.Axes = axes;
    job.Lengths = lengths;
    job.ReadPositions = readPositions;
    job.ReadRotations = readRotations;
    job.LastSolverPositions = lastSolverPositions;
    job.VelocitiesIn = velocitiesIn;
    job.VelocitiesOut = velocitiesOut;
    job.SolverPositions = solverPositions;
    job.SolverRotations = solverRotations;
    job.AnimationDeltas = animationDeltas;
    job.ConstraintArray = constraintArray;
    job.SphereColliderEnabledArray = sphereColliderEnabledArray;
    job.SphereColliderPositionArray = sphereColliderPositionArray;
    job.SphereColliderRadiusArray = sphereColliderRadiusArray;
    job.CapsuleColliderEnabledArray = capsuleColliderEnabledArray;
    job.CapsuleColliderPositionArray = capsuleColliderPositionArray;
    job.CapsuleColliderRadiusArray = capsuleColliderRadiusArray;
    job.CapsuleColliderHeightArray = capsuleColliderHeightArray;
    job.CapsuleColliderAxisArray = capsuleColliderAxisArray;
}

void Multiflex::Release() {
    // The job lets go of its spans before the vectors behind them are emptied.
    job = FlexJob();
    for (auto* v : {&_gravity, &readPositions, &solverPositions, &animationDeltas, &velocitiesIn, &velocitiesOut,
                    &lastSolverPositions, &axes, &defaultLocalPositions, &sphereColliderPositionArray,
                    &capsuleColliderPositionArray, &capsuleColliderAxisArray})
        *v = {};
    _floatParams = {};
    startIndices = {};
    chainLengths = {};
    readRotations = {};
    solverRotations = {};
    lengths = {};
    defaultLocalRotations = {};
    constraintArray = {};
    sphereColliderEnabledArray = {};
    sphereColliderRadiusArray = {};
    capsuleColliderEnabledArray = {};
    capsuleColliderRadiusArray = {};
    capsuleColliderHeightArray = {};
    slots = {};
}

Ref<Object> Multiflex::SlotTransform(int slot) const {
    return slot >= 0 && slot < std::ssize(slots) ? slots[slot] : nullptr;
}

void Multiflex::Initiate() {
    // Comes first because the lengths, axes and rest distances below are measured on the positions
    // it reads.
    Read();
    int start = 0;
    for (size_t k = 0; k < chains.size(); ++k) {
        // Chains of 3 and 4 bones get starts 0 and 3, with lengths 3 and 4.
        startIndices[k] = start;
        chainLengths[k] = int(chains[k].transforms.size());
        start += chainLengths[k];
    }
    for (size_t k = 0; k < chains.size(); ++k) InitiateChain(startIndices[k], chainLengths[k]);
    // The first step takes its velocity from the difference to these positions; left at zero, they
    // would give a huge jump from the world origin.
    lastSolverPositions = readPositions;
    for (size_t i = 0; i < constraints.size(); ++i) {
        Constraint& constraint = constraints[i];
        const int a = Constraint::GetBoneIndex(constraint.bone1, chains);
        const int b = Constraint::GetBoneIndex(constraint.bone2, chains);
        // A bone outside the chains has no slot: the constraint stays off, and the job never looks it up.
        const bool usable = a >= 0 && b >= 0;
        if (!usable) Log::Warning("[Multiflex] a constraint names a bone in no chain ({})", GetObject().Path());
        const float rest = usable ? Distance(readPositions[a], readPositions[b]) : 0.0f;
        // An enabled constraint between slots 1 and 4 that lie 0.2 apart becomes (1, 1, 4, 0.2). A
        // missing bone is kept as -1, which Read later uses to refuse to switch the constraint on.
        constraintArray[i] = {constraint.enabled && usable ? 1.0f : 0.0f, float(a), float(b), rest};
        constraint.lastEnabled = constraint.enabled;
    }
    StoreLocalState();
}

// Stores each segment's length and its direction in the local frame of its upper bone, so that
// rotating the axis by any later bone rotation gives the segment's direction in the world. A bone
// turned 90 degrees about z whose child lies along world +x gets the axis (0, -1, 0). The last
// bone has no child and keeps zeros.
void Multiflex::InitiateChain(int startIndex, int length) {
    for (int s = startIndex; s < startIndex + length - 1; ++s) {
        const Vec3 d = readPositions[s + 1] - readPositions[s];
        lengths[s] = Length(d);
        axes[s] = Inverse(FlexJob::Q(readRotations[s])) * Normalized(d);
    }
}

void Multiflex::StoreLocalState() {
    for (size_t s = 0; s < slots.size(); ++s) {
        defaultLocalPositions[s] = slots[s]->LocalPosition();
        defaultLocalRotations[s] = slots[s]->LocalRotation();
    }
}

void Multiflex::Read() {
    // With a gravitySpace, gravity is given in that object's frame and turns with it; without one
    // it is a world vector.
    _gravity[0] = gravitySpace ? gravitySpace->Rotation() * gravity : gravity;
    _floatParams[0] = Time::Delta();
    _floatParams[1] = inheritVelocity;
    _floatParams[2] = followAnimationSpeed;
    _floatParams[3] = damper;
    for (size_t s = 0; s < slots.size(); ++s) {
        const Vec3 position = slots[s]->Position();
        // Must run before the next line overwrites the previous position. A bone animated from x =
        // 1.0 to 1.2 gives 0.2. The first read has no earlier position, so the delta stays zero.
        if (initiated && inheritVelocity > 0.0f) animationDeltas[s] = position - readPositions[s];
        readPositions[s] = position;
        readRotations[s] = FlexJob::QToFloat4(slots[s]->Rotation());
    }
    // Only the first read seeds the solver from the pose. Afterwards solverPositions carries the
    // simulated state from step to step.
    if (!initiated) solverPositions = readPositions;
    for (size_t i = 0; i < constraints.size(); ++i) {
        Constraint& constraint = constraints[i];
        // Only a change of the enabled flag is passed on. The slots and the rest length stay as
        // Initiate measured them.
        if (constraint.enabled == constraint.lastEnabled) continue;
        const bool usable = constraintArray[i].y >= 0.0f && constraintArray[i].z >= 0.0f;
        constraintArray[i].x = constraint.enabled && usable ? 1.0f : 0.0f;
        constraint.lastEnabled = constraint.enabled;
    }
    for (size_t i = 0; i < sphereColliders.size(); ++i) {
        FlexColliderSphere& sphere = sphereColliders[i];
        const bool on = sphere.enabled && sphere.transform;
        sphereColliderEnabledArray[i] = on ? 1 : 0;
        // The size of a collider that is off is not uploaded and its last value is not updated, so
        // a change made meanwhile is picked up once it is on again.
        if (!on) continue;
        sphereColliderPositionArray[i] = sphere.worldCenter();
        if (sphere.radius != sphere.lastRadius) sphereColliderRadiusArray[i] = sphere.lastRadius = sphere.radius;
    }
    for (size_t i = 0; i < capsuleColliders.size(); ++i) {
        FlexColliderCapsule& capsule = capsuleColliders[i];
        const bool on = capsule.enabled && capsule.transform;
        capsuleColliderEnabledArray[i] = on ? 1 : 0;
        if (!on) continue;
        capsuleColliderPositionArray[i] = capsule.worldCenter();
        if (capsule.radius != capsule.lastRadius) capsuleColliderRadiusArray[i] = capsule.lastRadius = capsule.radius;
        if (capsule.height != capsule.lastHeight) capsuleColliderHeightArray[i] = capsule.lastHeight = capsule.height;
        capsuleColliderAxisArray[i] = capsule.worldAxis();
    }
}

void Multiflex::Schedule() {
    if (!initiated) return;
    // The worker gets a pointer to the member job, so this component must stay alive and in place
    // until Complete returns.
    jobHandle = Jobs::Schedule([work = &job] { work->Execute(); });
    scheduled = true;
}

void Multiflex::Complete() {
    jobHandle.Complete();
}

// Call after Complete, since it copies arrays that the job writes. It clears the flag, so one
// result is written only once.
void Multiflex::Write() {
    if (!initiated || !scheduled) return;
    // Slots run from root to tip, so a parent is turned before its child gets its own rotation;
    // the other way round, the parent would drag the finished child along. Positions are not
    // written, as they follow from the hierarchy.
    for (size_t s = 0; s < slots.size(); ++s) slots[s]->SetRotation(FlexJob::Q(solverRotations[s]));
    lastSolverPositions = solverPositions;
    velocitiesIn = velocitiesOut;
    scheduled = false;
}

// Puts back the local pose stored at Initiate. With late scheduling, this keeps bones that nothing
// else poses from feeding their last solved rotation into the next Read.
void Multiflex::FixTransforms() {
    if (!initiated || !fixTransforms) return;
    for (size_t s = 0; s < slots.size(); ++s)
        slots[s]->SetLocalPose(defaultLocalPositions[s], defaultLocalRotations[s]);
}

// Replaces the constraints with links between neighbouring chains at equal depth, leaving out the
// roots and anything deeper than the shortest chain. Chains of 4, 3 and 5 bones give depths 1 and
// 2 with two links each, so four constraints. The last chain is not linked to the first.
void Multiflex::ConstrainAll() {
    constraints.clear();
    if (chains.empty()) return;
    size_t n = SIZE_MAX;
    for (const Chain& chain : chains) n = std::min(n, chain.transforms.size());
    for (size_t i = 1; i < n; ++i) {
        for (size_t j = chains.size() - 1; j >= 1; --j) {
            constraints.push_back({.bone1 = chains[j].transforms[i], .bone2 = chains[j - 1].transforms[i]});
        }
    }
}

void FlexJob::Execute() {
    // Rotations start afresh from the animated pose in each step; only positions and velocities
    // carry over.
    for (size_t s = 0; s < SolverRotations.size(); ++s) SolverRotations[s] = ReadRotations[s];
    // Chains are solved in order, so a constraint sees this step's result for an earlier chain but
    // last step's positions for a later one.
    for (size_t k = 0; k < StartIndices.size(); ++k) SolveChain(StartIndices[k], ChainLengths[k]);
}

void FlexJob::SolveChain(int start, int length) {
    const float dt = FloatParams[0];
    const float iv = FloatParams[1];
    const float fs = FloatParams[2];
    const float dmp = FloatParams[3];
    const Vec3 g = Gravity[0];
    const int end = start + length;
    std::span<Vec3> p = SolverPositions;

    // The root is pinned to the animation; the loops below move only the bones after it.
    p[start] = ReadPositions[start];
    for (int s = start + 1; s < end; ++s) {
        // Scaled in place, because the velocity at the end has to subtract the same amount that is
        // added here.
        AnimationDeltas[s] *= iv;
        if (iv > 0.0f) p[s] += AnimationDeltas[s];
        // The pull has a fixed speed whatever the distance: at dt 0.02 and speed 1 the bone moves
        // 0.02 towards its animated position.
        if (fs > 0.0f) p[s] += Normalized(ReadPositions[s] - p[s]) * dt * fs;
        p[s] += g * dt;
        p[s] += VelocitiesIn[s] * dt;
    }

    // Works from root to tip: bone c is final when its child n is placed, and n is final at the
    // end of the pass.
    for (int c = start; c < end - 1; ++c) {
        const int n = c + 1;
        for (const Vec4& constraint : ConstraintArray) {
            if (constraint.x != 1.0f) continue;
            const int a = int(constraint.y);
            const int b = int(constraint.z);
            if (a != n && b != n) continue;
            const int o = b == n ? a : b;
            // Only n moves here; the other end is corrected in its own pass, unless it is a root.
            // Coinciding points give no direction, so they are skipped.
            if (const Vec3 d = p[n] - p[o]; d != kZero) p[n] = p[o] + Normalized(d) * constraint.w;
        }

        Vec3 d = p[n] - p[c];
        // With the child exactly on its parent, the bone's current direction stands in for the
        // missing one.
        if (d == kZero) d = Q(SolverRotations[c]) * Axes[c] * Lengths[c];
        p[n] = p[c] + Normalized(d) * Lengths[c];

        for (size_t i = 0; i < SphereColliderEnabledArray.size(); ++i) {
            if (SphereColliderEnabledArray[i] != 1) continue;
            const Vec3 centre = SphereColliderPositionArray[i];
            const float radius = SphereColliderRadiusArray[i];
            const Vec3 e = p[n] - centre;
            const float l = Length(e);
            // A point inside is pushed straight out to the surface: at distance 0.04 with radius
            // 0.1 it ends at 0.1. The test for zero avoids a division when the point sits on the
            // centre.
            if (l > 0.0f && l < radius) p[n] = centre + e / l * radius;
        }
        for (size_t i = 0; i < CapsuleColliderEnabledArray.size(); ++i) {
            if (CapsuleColliderEnabledArray[i] != 1 || CapsuleColliderAxisArray[i] == kZero) continue;
            const Vec3 a = Normalized(CapsuleColliderAxisArray[i]);
            Vec3 centre = CapsuleColliderPositionArray[i];
            const float t = Dot(p[n] - centre, a);
            if (t > 0.0f) centre += a * std::min(t, CapsuleColliderHeightArray[i] * 0.5f);
            const float radius = CapsuleColliderRadiusArray[i];
            const Vec3 e = p[n] - centre;
            const float l = Length(e);
            if (l > 0.0f && l < radius) p[n] = centre + e / l * radius;
        }

        const Vec3 along = Q(SolverRotations[c]) * Axes[c];
        Vec3 to = p[n] - p[c];
        if (to == kZero) to = along;
        const Quat q = FromToRotation(along, to);
        // The turn is applied to bone c and to all bones below it, as a hierarchy would do, so the
        // next pass starts from rotations that already include it.
        for (int k = c; k < end; ++k) SolverRotations[k] = QToFloat4(q * Q(SolverRotations[k]));
        // Constraints and colliders may have changed the distance, so the child is put back at its
        // exact length along the turned bone. Length therefore wins over a collider's push.
        p[n] = p[c] + Q(SolverRotations[c]) * Axes[c] * Lengths[c];
    }

    for (int s = start; s < end; ++s) {
        // Inherited animation movement is taken out, so it does not build up as the bone's own
        // speed. A zero dt gives zero velocity instead of a division by zero.
        const Vec3 v = dt > 0.0f ? (p[s] - LastSolverPositions[s] - AnimationDeltas[s]) / dt : kZero;
        // At dt 0.02 and damper 5, a tenth of the velocity is lost and 0.9 of it goes into the
        // next step.
        VelocitiesOut[s] = v - v * dt * dmp;
    }
}

}  // namespace qh
