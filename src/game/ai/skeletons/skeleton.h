#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace qh {

class Animator;
class Muscle;
class RagdollBehaviour;
class RagdollController;
class RigidBody;
class SixAxisJoint;

/// A sandbox skeleton: an animated walker whose ragdoll follows its pose. It walks at the player's head and fights
/// when close, hobbles on one leg, crawls on none, and falls apart when its spine or head goes.
class Skeleton : public Component {
public:
    static void Describe(Type<Skeleton>& type);

    /// Lets it fall, and after `delay` seconds breaks it up.
    void Kill(float delay = 3.0f);
    bool IsMoving() const { return isMoving; }
    int LegsLeft() const { return int(!leftLegRemoved) + int(!rightLegRemoved); }

    // The fighting animations' events, which do nothing.
    void AttackHandLeft() {}
    void AttackHandRight() {}
    void AttackHands() {}

    Ref<Animator> animator;
    Ref<RagdollController> ragdollController;
    Ref<RagdollBehaviour> ragdollBehaviour;
    float moveSpeed = 3.0f;  ///< metres a second
    float oneLegSpeedMlp = 0.75f;
    std::vector<Ref<SixAxisJoint>> leftLeg;
    std::vector<Ref<SixAxisJoint>> rightLeg;
    Ref<Object> target;  ///< the main camera at start

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnMuscleRemoved(Muscle& muscle);
    Routine KillAfter(float delay);

    bool leftLegRemoved = false;
    bool rightLegRemoved = false;
    float angle = 0.0f;  ///< degrees
    float angleV = 0.0f;
    Ref<RigidBody> r;
    float a = 0.0f;  ///< walking, 0 to 1
    float aV = 0.0f;
    float aR = 0.01f;  ///< how readily it turns
    float arV = 0.0f;
    bool isMoving = false;
    bool counted = false;
};

}  // namespace qh
