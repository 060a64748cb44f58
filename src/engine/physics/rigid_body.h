#pragma once

#include <memory>

#include "engine/scene/component.h"

namespace qh {

namespace physics {
class Body;
}

/// What a push means: newtons or m/s² during the next step, or newton seconds or m/s at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Moves its object, with the colliders on and below it, by the laws of motion. Writing the object's pose moves it too.
class RigidBody : public Component {
public:
    static void Describe(Type<RigidBody>& type);

    RigidBody();
    ~RigidBody() override;

    /// Kilograms.
    float Mass() const { return mass; }
    void SetMass(float value);
    /// A kinematic body moves only as its object is moved, and ignores pushes and velocities.
    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool value);

    /// Of the centre of mass. Deactivating a body or making it kinematic stops it.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 value);
    /// Radians a second about the world's axes.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 value);
    /// In the world.
    Vec3 CenterOfMass() const;

    /// Moves the object at once. A kinematic body also shoves what it meets in the next step, at that speed.
    void MovePosition(Vec3 position);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    /// Pushes the nearest point of the body away from `origin`, fading to nothing at `radius`; 0 never fades.
    void AddExplosionForce(float force, Vec3 origin, float radius, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    float drag = 0.0f;  ///< The share of its velocity that it loses in a second.
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7.0f;  ///< Radians a second.
    float sleepThreshold = 0.005f;    ///< Joules of motion for each kilogram, below which it may fall asleep.
    bool useGravity = true;
    bool detectCollisions = true;  ///< Off hides its colliders from contacts, triggers and queries.
    bool interpolate = false;      ///< Shows it between its last two steps, so that it moves evenly at any frame rate.
    bool continuous = false;       ///< Keeps it from passing through thin things at speed.
    std::array<bool, 3> freezePosition{};  ///< Along the world's axes.
    std::array<bool, 3> freezeRotation{};  ///< About the world's axes.

private:
    friend class physics::Body;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Whether the body takes this push or velocity. If so, it is awake and up to date afterwards.
    bool Accepts(Vec3 push);
    void Push(Vec3 velocityChange, Vec3 spinChange, ForceMode mode);

    float mass = 1.0f;
    bool isKinematic = false;
    std::unique_ptr<physics::Body> body;
};

}  // namespace qh
