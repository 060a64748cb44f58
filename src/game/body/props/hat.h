#pragma once

#include <algorithm>

#include "game/body/prop.h"

namespace qh {

class Collider;
class RigidBody;

/// A hat on a head bone. It flies off when its wearer dies, falls with a little drag and wind until it lands, and is
/// put back on at respawn.
class Hat : public Prop {
public:
    static constexpr Layer ignoreRaycastLayer = Layer::IgnoreRaycast;

    static void Describe(Type<Hat>& type);

    /// The wearer died: after `tossDelay` the hat leaves the head.
    void OnKill() override;
    void OnHit() override {}
    /// The wearer respawned: the hat is worn again.
    void OnReset() override;
    /// Puts the hat and every collider under it on the layer.
    void SetLayer(Layer layer);

    float drag = 0.5f;  ///< share of the velocity against the hat's up axis taken away each physics step
    float wind = 10.0f;
    float tossDelay = 0.15f;       ///< seconds
    float inheritVelocity = 0.5f;  ///< share of the head's velocity that the hat leaves with
    Vec3 tossVelocity = kUp;       ///< metres a second, added at the toss

    std::vector<Ref<Collider>> colliders;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision&) override { ++touches; }
    void OnCollisionExit(const Collision&) override { touches = std::max(touches - 1, 0); }
    /// Called by a joint on the hat that breaks.
    void OnJointBreak();

    Routine Toss();
    void TrackParent(float secs);

    Ref<Object> parent;
    Vec3 defaultLocalPosition = kZero;
    Quat defaultLocalRotation = kIdentity;
    Vec3 lastParentPos = kZero;
    Vec3 parentVel = kZero;
    Ref<RigidBody> r;
    int touches = 0;  ///< What the hat lies on or against.
    bool initiated = false;
};

}  // namespace qh
