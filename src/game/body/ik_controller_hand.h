#pragma once

#include "engine/base/callback.h"
#include "engine/scene/object.h"
#include "game/body/ik_lock_mode.h"
#include "game/core/types/game_types.h"

namespace qh {

class FullBodyIK;
struct Arm;

/// Turns one hand proxy into its arm's target every frame: offsets, the body's height correction, a tracking weight
/// that fades a lost hand back to its animated pose, a forced pose, and timed locks onto other transforms.
struct IKControllerHand {
    static void Describe(Type<IKControllerHand>& type);

    /// Binds the arm of `solver` on side `arm`, and starts fully tracked.
    void Initiate(Ref<FullBodyIK> solver, HandID arm, Ref<Object> targetAnchor, Ref<Object> hand);
    /// Places the arm's target. The body calls it once a frame, after the head target.
    void Update();

    /// Locks until unlocked. A null `t` unlocks.
    void Lock(Ref<Object> t, IKLockMode mode);
    /// A duration of 0 holds until unlocked.
    void Lock(Ref<Object> t, float duration, IKLockMode mode);
    /// The lock fades out over the next frames.
    void Unlock();
    /// Frees the hand at once.
    void ResetLocks();

    bool isLocked() const { return anchor != nullptr; }
    /// The arm of the bound solver; null before Initiate or once the solver has gone.
    Arm* GetArm() const;

    float weight = 1.0f;          ///< written by the body every frame
    bool isTracked = false;       ///< written by the avatar
    Vec3 positionOffset = kZero;  ///< metres, in the proxy's (or the anchor's) frame
    Vec3 rotationOffset = kZero;  ///< Euler degrees; its inverse also orients the hand bone's anchor child
    Vec3 forcePosition = kZero;
    Quat forceRotation = kIdentity;
    float forceWeight = 0.0f;
    Vec3 trackingOffset = kZero;  ///< world metres added to the proxy, by the body's head height clamp
    float trackingWeight = 0.0f;
    float trackingWeightV = 0.0f;

    /// Called when a lock has faded out.
    using LockDelegate = Callback<>;
    LockDelegate OnUnlocked;

    Ref<Object> anchor;  ///< the hand is locked while this is set
    float anchorWeight = 0.0f;
    float lastAnchorWeight = 0.0f;
    Ref<Object> lastAnchor;
    Vec3 anchorPos = kZero;
    Quat anchorRot = kIdentity;
    Vec3 anchorPosFrom = kZero;
    Quat anchorRotFrom = kIdentity;
    float anchorSwitchWeight = 1.0f;
    Vec3 anchorRelativePosition = kZero;
    Quat anchorRelativeRotation = kIdentity;

    Ref<FullBodyIK> solver;
    HandID arm = HandID::Undefined;
    Ref<Object> targetAnchor;  ///< the hand proxy
    Ref<Object> hand;          ///< the hand bone

    float releaseAnchorTime = kInfinity;  ///< game seconds
    IKLockMode lockMode = IKLockMode::Normal;
    float anchorSpeed = 5.0f;  ///< of the lock blends, a second

private:
    /// The rotation of `rotationOffset`, worked out again only when that changes.
    Quat OffsetRotation();

    bool offsetKnown = false;
    Vec3 offsetAngles = kZero;
    Quat offsetRotation = kIdentity;
};

}  // namespace qh
