#pragma once

#include <array>

#include "engine/physics/collider.h"
#include "engine/physics/internal/convert.h"
#include "engine/physics/internal/volume.h"

struct btDbvtNode;

namespace qh::physics {

class Body;
struct Pair;

/// Shapes are kept apart by what they can meet, so that a search skips most of them.
enum class Group {
    Fixed,    ///< solid, without a body, and never moved
    Moved,    ///< solid, and moved by the game
    Dynamic,  ///< solid, and moved by the simulation
    Trigger,
};

/// The columns of glm's matrix of a turn, each with a fourth lane of 0. Where the processor has SSE2 they are made four
/// floats at a time, in glm's order of operations, so that they come out the same to the bit.
using TurnAxes = std::array<Vec4, 3>;
TurnAxes AxesOf(Quat rotation);

/// The scale along the object's own axes, as `Object::WorldScale` gives it, from the axes of its world rotation.
Vec3 ScaleAlong(const Object& object, const TurnAxes& axes);

/// The world bounds of a form whose own bounds' corners are rounded off by `roundness`, turned by those axes and then
/// moved. Where the processor has SSE2 the sums are made four floats at a time, in glm's order of operations, so that
/// the bounds come out the same to the bit as through glm's matrix of the turn.
Bounds TurnedBounds(Vec3 position, const TurnAxes& axes, const Bounds& local, float roundness);
Bounds TurnedBounds(Vec3 position, Quat rotation, const Bounds& local, float roundness);
/// The same, through glm's matrix of the turn.
Bounds TurnedBoundsOneAtATime(Vec3 position, Quat rotation, const Bounds& local, float roundness);

/// A collider as the simulation last saw it.
class Shape {
public:
    static Shape& Of(Collider& collider) { return *collider.shape; }

    explicit Shape(Collider& collider) : collider(collider) {}

    /// Takes the object's pose, and makes the volume again if the form or the scale has changed; true if it did.
    bool Refresh();
    /// False if the object is still below the same objects as at the last call.
    bool WasReparented();
    void Ignore(Collider& other, bool ignore);
    bool Ignores(const Shape& other) const { return std::ranges::find(ignored, &other.collider) != ignored.end(); }

    bool IsInWorld() const { return inWorld; }
    /// Its body detects no collisions.
    bool IsHidden() const;
    bool MeetsOthers() const { return !IsHidden() && collider.MeetsOthers(); }
    bool IsSolid() const { return !collider.IsTrigger() && MeetsOthers(); }
    Group CurrentGroup() const;

    Vec3 ToLocal(Vec3 point) const { return Inverse(rotation) * (point - position); }
    Vec3 ToWorld(Vec3 point) const { return position + rotation * point; }
    btTransform Pose() const { return ToBullet(position, rotation); }
    Bounds WorldBounds() const;
    std::optional<ProbeHit> Cast(const Probe& probe) const;

    Collider& collider;
    std::unique_ptr<Volume> volume;  ///< Null while the collider has no size.
    Vec3 position = kZero;           ///< Of the collider's centre.
    Quat rotation = kIdentity;
    TurnAxes axes = AxesOf(kIdentity);  ///< Of the rotation, kept for its bounds.

    Body* body = nullptr;
    Vec3 positionInBody = kZero;  ///< As the body's mass was last worked out, like the rotation.
    Quat rotationInBody = kIdentity;

    btDbvtNode* leaf = nullptr;
    Bounds placed;               ///< The world bounds, as the index last placed it: where the shape is for the step.
    Group group = Group::Fixed;  ///< Which tree holds the leaf.
    /// Its pairs, in the order in which they were made, linked through the pairs themselves: a ground that meets every
    /// body in a busy room then asks for no memory when one more comes near.
    Pair* firstPair = nullptr;
    Pair* lastPair = nullptr;
    uint64_t pairedInSeek = 0;  ///< The last seek of a shape that it was already paired with.
    bool inWorld = false;
    bool formChanged = true;
    bool hasMoved = false;  ///< Ever, since it entered the world.
    bool seeksPairs = false;
    bool mayHaveDistantPairs = false;  ///< Its box has changed, or a pair of it stopped touching, since the last look.

private:
    Vec3 scale = kOne;
    uint64_t lineage = 0;
    std::vector<Ref<Collider>> ignored;
    bool reportedEmpty = false;
};

}  // namespace qh::physics
