#pragma once

#include <limits>
#include <optional>

#include "engine/physics/internal/body.h"
#include "engine/physics/internal/joint_constraint.h"
#include "engine/physics/joint.h"

namespace qh::physics {

/// The joints that are switched on, in the order of a step's calls.
class Joints {
public:
    void Add(Joint& joint);
    void Remove(Joint& joint);

    /// Finds each joint's bodies, and wakes them if the joint or what holds it has changed.
    void Begin();
    /// Wakes what is joined to an awake body. True if there was any.
    bool SpreadWaking();
    std::span<btTypedConstraint*> MakeConstraints();
    /// After solving: notes what broke, and lets joined bodies fall asleep together.
    void End();
    /// Once the step is over, since it calls the game.
    void DestroyBroken();

private:
    struct Link {
        Joint* joint;
        Ref<RigidBody> ownBody;
        Body* own = nullptr;  ///< Null while the joint holds nothing.
        Body* base = nullptr;
        JointFrame ownFrame;
        JointFrame baseFrame;
        JointFreedom freedom;  ///< As the joint gives it, with the drive's target turned into the joint's axes.
        /// What `freedom` was made from, bit for bit, with the axes as they are; unset while the axes have changed
        /// since.
        std::optional<JointFreedom> given;
        bool unlikeItself = false;  ///< `freedom` holds a NaN, and so compares unequal to everything.
        /// The joint's axes as a rotation, worked out again only when the joint's axes change.
        Vec3 axis{std::numeric_limits<float>::quiet_NaN()};  ///< Unlike any axis at first.
        Vec3 secondaryAxis = kZero;
        Quat axes = kIdentity;
        const JointConstraint* constraint = nullptr;
        bool resting = false;  ///< Both bodies asleep and the joint unchanged since the step before.
        bool framed = false;   ///< The frames are those of this step.
    };

    static void Resolve(Link& link);
    /// Works out where each body holds the joint.
    static void Frame(Link& link);
    static void Project(const Link& link);

    std::vector<Link> links;
    std::vector<JointConstraint> constraints;
    std::vector<btTypedConstraint*> pointers;
    std::vector<Ref<Joint>> broken;
    btRigidBody immovable{0.0f, nullptr, nullptr};
};

}  // namespace qh::physics
