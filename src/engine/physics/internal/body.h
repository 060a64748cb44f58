#pragma once

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <string>

#include "engine/physics/internal/shape.h"
#include "engine/physics/rigid_body.h"

namespace qh::physics {

/// A body of Bullet's that no push moves, for the far side of a contact or a joint.
class StandIn : public btRigidBody {
public:
    StandIn() : btRigidBody(0.0f, nullptr, nullptr) { setCollisionFlags(CF_KINEMATIC_OBJECT); }
};

/// A rigid body as the simulation holds it. Bullet's body lies at the centre of mass, along the object's axes.
class Body {
public:
    static Body& Of(RigidBody& owner) { return *owner.body; }

    /// Where set, each step's motion is also set by the plain sequence that it replaces, from the same start, the
    /// inertia kept is set beside Bullet's, and a shape's body that a sync takes as pulled is checked to be where it
    /// was seen: a check on real steps for the tests.
    struct Comparison {
        long steps = 0;
        long pulled = 0;  // bodies taken as pulled by a shape's follow
        int apart = 0;
        std::string first;
    };
    static inline Comparison* comparing = nullptr;

    explicit Body(RigidBody& owner);

    bool IsDynamic() const { return inWorld && !owner.IsKinematic(); }
    bool IsAwake() const { return IsDynamic() && !asleep; }
    Vec3 Center() const { return FromBullet(bullet.getCenterOfMassPosition()); }
    Vec3 Velocity() const { return FromBullet(bullet.getLinearVelocity()); }
    Vec3 Spin() const { return FromBullet(bullet.getAngularVelocity()); }
    /// The change of spin that this angular impulse gives.
    Vec3 SpinFrom(Vec3 impulse) const { return FromBullet(bullet.getInvInertiaTensorWorld() * ToBullet(impulse)); }
    /// On any of its solid shapes; the centre of mass if it has none.
    Vec3 ClosestPoint(Vec3 point) const;

    void SetVelocity(Vec3 velocity, Vec3 spin);
    void Stop();
    void Wake();
    void FallAsleep();
    /// Notes that a kinematic body was moved by so much for this step.
    void Carry(Vec3 displacement, int step);
    Vec3 CarriedVelocity(int step) const { return step == carriedStep ? carried / Time::kPhysicsStep : kZero; }

    /// Follows the object if the game has moved it.
    void Pull();
    /// Puts the object at this share of the way through the last step.
    void Show(float share);
    /// Notes where the object is, once all the bodies above it are shown too.
    void NoteShown();
    /// For the comparison: the body is where it was last seen, as if pulled.
    void CheckPulled() const;
    /// True if the shape no longer sits where the mass was worked out with it.
    bool HasShifted(const Shape& shape) const;
    void UpdateMass();

    void Accelerate();
    /// Moves the body by its velocity and spin for this share of a step.
    void Advance(float share);
    void Displace(Vec3 offset);

    RigidBody& owner;
    btRigidBody bullet;
    std::vector<Shape*> shapes;
    std::vector<const Body*> joined;  ///< During a step: those that a joint keeps it from hitting.
    Vec3 acceleration = kZero;
    Vec3 angularAcceleration = kZero;
    float restSecs = 0.0f;
    float motion = kInfinity;  ///< Joules for each kilogram after the last step.
    int depth = 0;             ///< In the scene tree.
    bool inWorld = false;
    bool asleep = false;
    bool massChanged = true;

private:
    struct Pose {
        Vec3 position = kZero;
        Quat rotation = kIdentity;
    };

    void PlaceBullet();
    /// Sets the velocities of the step, within their limits and along the free axes.
    void SetMotion(Vec3 velocity, Vec3 spin);
    void SetMotionOneByOne(Vec3 velocity, Vec3 spin);
    void CompareSetMotion(Vec3 velocity, Vec3 spin);
    void Differs(const char* what) const;
    void LimitMotion();
    void StopUnbounded();

    Pose pose;  ///< Of the object, like the two below.
    Pose previous;
    Pose shown;
    Vec3 localCenter = kZero;
    Vec3 localInertia;  ///< As Bullet gives it back, for each axis of the body, since the mass was last worked out.
    Vec3 carried = kZero;
    int carriedStep = -1;
};

}  // namespace qh::physics
