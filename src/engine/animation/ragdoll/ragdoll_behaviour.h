#pragma once

#include "engine/animation/ragdoll/ragdoll_controller.h"

namespace qh {

enum class RagdollState { Pinned = 0, Unpinned = 1, GettingUp = 2 };

/// Lets the ragdoll on its object lose its balance when it is knocked far from its pose, lie still, and get up.
class RagdollBehaviour : public Component {
public:
    static void Describe(Type<RagdollBehaviour>& type);

    RagdollState State() const { return state; }
    /// Falls now. While this component is disabled, it stays down.
    void Unpin();
    /// Pinned bodies slide, so that feet do not catch on the floor; unpinned ones grip it.
    void SetColliders(bool unpinned);

    float knockOutDistance = 0.5f;  ///< Metres that a loosened muscle may stray.
    float getUpDelay = 2.0f;        ///< Seconds that it lies at least.
    float maxGetUpSpeed = 0.5f;     ///< Metres a second that the hips may still be moving at.
    float getUpSecs = 1.2f;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

    void Enter(RagdollState next);
    bool IsKnockedOut() const;
    void GetUp();

    Ref<RagdollController> controller;
    RagdollState state = RagdollState::Pinned;
    float stateSecs = 0.0f;
};

}  // namespace qh
