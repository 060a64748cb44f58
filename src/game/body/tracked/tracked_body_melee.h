#pragma once

#include "game/body/tracked/tracked_body_fps.h"

namespace qh {

class Rigidbone;
class RigidBody;
class Camera;

/// Adds the local player's physical presence: a capsule that stands for the body to the world's hits, and on request
/// two physical hand bones that follow the tracked hands through springs and knock skeletons about.
class TrackedBodyMelee : public TrackedBodyFPS {
public:
    static constexpr Layer firstPersonColliderLayer = Layer::AvatarClip;

    static void Describe(Type<TrackedBodyMelee>& type);

    void SetModelVisibility(bool to) override;
    /// Asked for before the camera is known, the bones are built at spawn.
    void SetMeleeEnabled(bool to);
    /// One physical bone that follows the anchor: a sphere when `radius` is at least `height`, else a capsule.
    Ref<Rigidbone> AddRigidbone(Object& anchor, Object& parent, Vec3 center, float radius, float height);

    Ref<Object> firstPersonHitCollider;
    Ref<Camera> cam;
    Ref<Object> centerEyeAnchor;
    Ref<Object> leftHandAnchor;
    Ref<Object> rightHandAnchor;
    Ref<Object> rigidbones;
    Ref<RigidBody> centerEyeR;
    bool setMeleeFlag = false;

protected:
    void OnSpawnFlag() override;

private:
    void OnPhysicsStep() override;
};

}  // namespace qh
