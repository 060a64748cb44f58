#pragma once

#include "engine/physics/collider.h"
#include "game/weapons/throwables/throwable.h"

namespace qh {

class SixAxisJoint;

/// A thrown item that stays a body while held: a pull and a joint draw it to the hand, so it scrapes along walls and
/// knocks things over. The mesh follows the hand exactly until something pushes the body away from it.
class Collidable : public Throwable {
public:
    static void Describe(Type<Collidable>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    /// Lets go of the hand that held it, so that nothing pulls it back while it flies.
    void Launch(Ref<AttachPoint> attachPoint, float firingAngle, float gravity, Vec3 targetPos,
                bool enablePhysicsAfterThrow) override;

    float ContactWeight() const { return w; }
    float MappingWeight() const { return mappingWeight; }
    /// 0 after a contact, until the pull is whole again.
    float MappingWeightTarget() const { return mappingWeightTarget; }

    Ref<Object> meshRoot;          ///< carries the mesh and the posed hand
    float regainWSpeedMlp = 1.0f;  ///< how fast the pull recovers from a contact
    float dragMlp = 0.0f;
    float springMlp = 1.0f;
    float damper = 0.0f;
    float collisionDamperMlp = 1.0f;
    float resistanceMlp = 1.0f;  ///< how much a contact's impulse weakens the pull
    float impulseMlp = 1.0f;
    float velocitySpringWeight = 0.0f;
    float velocitySpringMlp = 0.2f;
    float velocitySpringMin = 0.1f;
    float velocitySpringMax = 2.0f;
    bool mapping = true;
    Vec3 leftHandPositionOffset = kZero;  ///< in the handle's space
    Vec3 rightHandPositionOffset = kZero;
    float maxPositionOffset = 0.07f;  ///< metres that the pull corrects in one step

protected:
    void OnCreate() override;
    void OnLateFrame() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision& collision) override { ProcessCollision(collision); }
    void OnCollisionStay(const Collision& collision) override { ProcessCollision(collision); }

    void ProcessCollision(const Collision& collision);

private:
    Vec3 TargetPosition() const;
    Quat TargetRotation() const;
    void ConnectJoint();
    void ReleaseHold();
    void SetMaterial(const PhysicsMaterial& material);

    float weight = 0.0f;  ///< 1 while held
    Ref<Object> target;   ///< the attach point that holds it
    float mappingWeight = 1.0f;
    float mappingWeightTarget = 1.0f;
    float w = 1.0f;  ///< 1 when undisturbed; contacts with bodies lower it
    Ref<SixAxisJoint> joint;
    PhysicsMaterial normalMaterial;
    PhysicsMaterial lowFrictionMaterial;
    Vec3 relativePosition = kZero;  ///< in the target's space
    Quat relativeRotation = kIdentity;
    bool startGrab = false;
    bool grabFixed = false;
    Vec3 grabPos = kZero;
    Quat grabRot = kIdentity;
    bool meshZeroed = false;
};

}  // namespace qh
