#pragma once

#include "engine/scene/component.h"

namespace qh {

class RigidBody;

/// Makes a simulated body behave like a flat wing: motion against its axis is braked, and a torque turns it.
class Wing : public Component {
public:
    static void Describe(Type<Wing>& type);

    Vec3 axis = kUp;     ///< in the object's space
    float drag = 0.5f;   ///< share of the velocity against the axis taken off each physics step
    float wind = 10.0f;  ///< strength of the turning torque
    Ref<RigidBody> r;

private:
    void OnCreate() override;
    void OnPhysicsStep() override;
};

}  // namespace qh
