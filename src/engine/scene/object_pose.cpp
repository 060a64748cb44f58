#include "engine/scene/component.h"
#include "engine/scene/move_watch.h"

namespace qh {
namespace {

Vec3 Unscaled(Vec3 vector, Vec3 scale) {
    for (int axis = 0; axis < 3; ++axis) vector[axis] = scale[axis] != 0.0f ? vector[axis] / scale[axis] : 0.0f;
    return vector;
}

// One sum finds any NaN or infinity among the terms.
bool IsFinitePose(Vec3 position, Quat rotation) {
    return std::isfinite(position.x + position.y + position.z + rotation.x + rotation.y + rotation.z + rotation.w);
}

// Equal as floats compare, part for part, in one test of all seven rather than a branch for each.
bool SamePose(Vec3 position, Quat rotation, Vec3 heldPosition, Quat heldRotation) {
    return (position.x == heldPosition.x) & (position.y == heldPosition.y) & (position.z == heldPosition.z) &
           (rotation.x == heldRotation.x) & (rotation.y == heldRotation.y) & (rotation.z == heldRotation.z) &
           (rotation.w == heldRotation.w);
}

}  // namespace

void Object::SetLocalPose(Vec3 position, Quat rotation) {
    // The pose held is finite and its rotation within the drift allowed below, so one equal to it passes both tests
    // unchanged: half of all poses set are the same again, a bone that its animation holds still.
    if (SamePose(position, rotation, localPosition, localRotation)) return;
    if (!IsFinitePose(position, rotation)) [[unlikely]] {
        Log::Error("[Object] Refused a pose that is not finite for \"{}\".", Path());
        return;
    }
    // Products of rotations drift from unit length, and would then scale what they turn.
    const float drift = glm::dot(rotation, rotation) - 1.0f;
    if (std::abs(drift) > 1e-5f) {
        rotation = glm::normalize(rotation);
        if (SamePose(position, rotation, localPosition, localRotation)) return;
    }
    localPosition = position;
    localRotation = rotation;
    basisStale = true;
    MarkMoved();
}

void Object::SetLocalScale(Vec3 scale) {
    if (!std::isfinite(scale.x + scale.y + scale.z)) [[unlikely]] {
        Log::Error("[Object] Refused a scale that is not finite for \"{}\".", Path());
        return;
    }
    localScale = scale;
    basisStale = true;
    MarkMoved();
}

Vec3 Object::WorldScale() const {
    if (!parent) return localScale;
    const Mat4& matrix = WorldMatrix();
    const glm::mat3 axes = glm::mat3_cast(worldRotation);
    const auto along = [&](int axis) { return glm::dot(axes[axis], Vec3(matrix[axis])); };
    return {along(0), along(1), along(2)};
}

void Object::SetPosition(Vec3 position) {
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

void Object::SetRotation(Quat rotation) {
    SetLocalRotation(parent ? glm::conjugate(parent->Rotation()) * rotation : rotation);
}

void Object::SetPose(Vec3 position, Quat rotation) {
    if (!parent) return SetLocalPose(position, rotation);
    SetLocalPose(parent->InverseTransformPoint(position), glm::conjugate(parent->Rotation()) * rotation);
}

void Object::LookAt(Vec3 point, Vec3 up) {
    if (!Approximately(point, Position())) SetRotation(LookRotation(point - Position(), up));
}

void Object::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    const Quat turn = AngleAxis(degrees, axis);
    SetPose(point + turn * (Position() - point), turn * Rotation());
}

Vec3 Object::InverseTransformPoint(Vec3 world) const {
    return InverseTransformVector(world - Position());
}

Vec3 Object::InverseTransformVector(Vec3 world) const {
    const glm::mat3 basis(WorldMatrix());
    if (std::abs(glm::determinant(basis)) > 1e-20f) return glm::inverse(basis) * world;
    return Unscaled(InverseTransformDirection(world), WorldScale());
}

// A stale child has its subtree marked already; most are, as a figure's bones are set from the hips outwards. The
// walk goes depth first, parents first, the order in which the watchers' queues are filled, and keeps the objects yet
// to be marked on a stack of its own rather than calling itself for each: a mark is a few stores, and the call cost
// as much again. A stack that would overflow marks that object's children by calling itself, in the same order.
void Object::MarkMoved() {
    if (known == kKnowsNothing) return;
    constexpr size_t kPending = 32;
    Object* pending[kPending];
    size_t count = 0;
    Object* object = this;
    for (;;) {
        object->known = kKnowsNothing;
        if (!object->watchers.empty()) object->NotifyWatchers();
        const List& below = object->children;
        if (below.size() <= kPending - count) {
            for (size_t i = below.size(); i-- > 0;) {
                Object* child = below[i];
                pending[count] = child;
                count += child->known != kKnowsNothing;
            }
        } else {
            for (Object* child : below) child->MarkMoved();
        }
        if (count == 0) return;
        object = pending[--count];
    }
}

void Object::NotifyWatchers() {
    for (Watcher& watcher : watchers) {
        if (!std::exchange(watcher.queued, true)) watcher.watch->moved.push_back(watcher.component);
    }
}

// Every world matrix is affine, its last row (0, 0, 0, 1), so the product with the parent's takes only the sums that
// the full product makes, in its order, without the terms known to be zero. The parent's comes first, so that nothing
// of this object's is held across its refresh. Nearly half of the refreshes follow a move of a parent alone, so the
// local axes are kept from one to the next. A part already known since the last move is as it would come out again.
void Object::RefreshWorldPose() const {
    const Mat4* above = parent ? &parent->WorldMatrix() : nullptr;
    if (basisStale) {
        const glm::mat3 axes = glm::mat3_cast(localRotation);
        localBasis = glm::mat3(axes[0] * localScale.x, axes[1] * localScale.y, axes[2] * localScale.z);
        basisStale = false;
    }
    const Vec3 x = localBasis[0];
    const Vec3 y = localBasis[1];
    const Vec3 z = localBasis[2];
    if (!above) {
        worldMatrix = Mat4(Vec4(x, 0.0f), Vec4(y, 0.0f), Vec4(z, 0.0f), Vec4(localPosition, 1.0f));
        worldRotation = localRotation;
    } else {
        const Mat4& a = *above;
        const auto turn = [&](Vec3 v) { return a[0] * v.x + a[1] * v.y + a[2] * v.z; };
        worldMatrix[0] = turn(x);
        worldMatrix[1] = turn(y);
        worldMatrix[2] = turn(z);
        for (int column = 0; column < 3; ++column) worldMatrix[column].w = 0.0f;
        if (!(known & kKnowsPosition)) {
            worldMatrix[3] = turn(localPosition) + a[3];
            worldMatrix[3].w = 1.0f;
        }
        if (!(known & kKnowsRotation)) worldRotation = parent->worldRotation * localRotation;
    }
    known = kKnowsAll;
}

// The position takes the parent's whole matrix but none of this object's axes.
void Object::RefreshPosition() const {
    if (!parent) {
        worldMatrix[3] = Vec4(localPosition, 1.0f);
    } else {
        const Mat4& a = parent->WorldMatrix();
        worldMatrix[3] = a[0] * localPosition.x + a[1] * localPosition.y + a[2] * localPosition.z + a[3];
        worldMatrix[3].w = 1.0f;
    }
    known |= kKnowsPosition;
}

// The rotation takes the parent's rotation alone.
void Object::RefreshRotation() const {
    if (!parent) {
        worldRotation = localRotation;
    } else {
        if (!(parent->known & kKnowsRotation)) parent->RefreshRotation();
        worldRotation = parent->worldRotation * localRotation;
    }
    known |= kKnowsRotation;
}

}  // namespace qh
