#pragma once

#include <span>

#include "engine/base/math/curve.h"
#include "engine/physics/physics.h"
#include "game/core/lists/fast_list.h"
#include "game/core/types/weapon_type.h"
#include "game/hands/grabbable.h"
#include "game/weapons/damage/impact_def.h"

namespace qh {

class Collider;
class Damageable;
struct Collision;

/// A blast that one client decides, in the thrower's name; the others only see it.
struct ThrownSplash {
    WeaponType weapon = WeaponType::Undefined;
    int attackerViewId = 0;  ///< 0 or an id that no avatar has: nobody is named
    int damage = 0;          ///< at the centre
    float radius = 0.0f;     ///< metres
    const Curve& falloff;    ///< the share of the damage, from the rim (0) to the centre (1)
    float force = 0.0f;
    LayerMask layers;
    Triggers triggers = Triggers::Hit;
    std::function<bool(const Damageable&)> spare;  ///< those that it passes over, if set
};

/// A sound that plays at an item and follows it, until it is stopped. A stale one is harmless.
struct AttachedSound {
    /// False when nothing started.
    bool Play(SoundRef sound, Object& at, float volume = 1.0f);
    bool IsPlaying() const;
    /// Lets it go where it is, and ends it.
    void Stop(bool fade);

    int emitter = -1;
};

/// An item that is thrown rather than fired. It gives the spin that the hand gave it, keeps its colliders off for two
/// physics steps after it leaves the hand, and can fly itself to a target on an arc, as bots lob them.
class Throwable : public Grabbable {
public:
    static void Describe(Type<Throwable>& type);

    /// Leaves `attachPoint` and flies to `targetPos`, `firingAngle` degrees above the line to it (strictly between 0
    /// and 90), falling at `gravity` m/s² (above 0). With `enablePhysicsAfterThrow` it falls freely when it arrives.
    virtual void Launch(Ref<AttachPoint> attachPoint, float firingAngle, float gravity, Vec3 targetPos,
                        bool enablePhysicsAfterThrow);

    float GetThrowMultiplier() const override { return inheritVelocity; }
    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;

    /// Whether a release is still keeping the colliders off.
    bool IsReleasing() const { return releasing; }
    Vec3 TrackedAngularVelocity() const { return angularVelocity; }
    std::span<const Vec3> QueuedVelocities() const { return velocityQueue.Items(); }

    float inheritVelocity = 1.0f;  ///< times the hand's throw; 0 also stops sampling
    float inheritAngularVelocity = 1.0f;
    float velocityInterpolationSpeed = 25.0f;  ///< a second; 0 or less takes each sample as it is
    int maxQueuedFrames = 6;
    bool reenableCollidersAfterThrow = true;

protected:
    void OnCreate() override;
    void OnEnable() override;
    /// Back to rest, as a pooled or respawned item must start.
    virtual void ResetThrowable();
    /// Tracks the hand's motion while held.
    void OnPhysicsStep() override;
    void OnPlayerLeftRoom(NetPlayer& leaver) override;
    /// This client has taken over an item that its thrower left behind in the room, released: from here on it moves
    /// by itself. An item that waits to explode times its own end.
    virtual void OnThrowerLeft();

    /// Kinematic when off.
    void EnablePhysics(bool enable);
    void EnableColliders(bool enable);

    // What the thrown items do alike.

    /// A first-person hand takes the view over before it attaches, unless this client has it already.
    void TakeOverOnFirstPersonGrab(Ref<AttachPoint> attachPoint) const;
    /// After a release: another client's copy follows the owner's stream, which then carries only the pose.
    void SettleAfterRelease(bool keepPhysics = false);
    /// True when a contact was hard and late enough to be heard.
    bool PlayBounceSound(const Collision& collision, SoundRef sound, float minCollisionVelocity, float& lastBounceSound,
                         bool asItem = false);
    /// One of `choices`, at the hit facing away from `hitNormal`, or at the item's own pose.
    void StartImpactFX(std::span<const ImpactDef> choices, Vec3 hitPoint, Vec3 hitNormal, bool atOwnPose = false) const;
    /// Damages each Damageable in reach once, measured from its collider's object to this item.
    void ApplySplash(const ThrownSplash& splash) const;
    /// On every client: the effect here, the owner's splash, and then the item goes everywhere.
    void ExplodeHere(std::span<const ImpactDef> impactFX, const ThrownSplash& splash);
    /// Gone everywhere: the owner destroys it for all, others switch their copy off, and one without a view is pooled.
    void RemoveAfterUse();

    Vec3 angularVelocity = kZero;  ///< radians a second
    Vec3 lastPosition = kZero;
    Quat lastRotation = kIdentity;
    std::vector<Ref<Collider>> colliders;
    FastList<Vec3> velocityQueue;

private:
    void QueueVelocity(Vec3 velocity);
    Vec3 Interpolate(Vec3 v, Vec3 target) const;
    Routine Throw();
    Routine ThrowToTarget(float firingAngle, float gravity, Vec3 targetPos, bool enablePhysicsAfterThrow);
    Routine AwaitLeaversItem();

    bool releasing = false;
    bool followsOwnersStream = false;  ///< a released copy that the owner's stream moves
};

}  // namespace qh
