/*
 * Gives the local player physical shapes in first person: a capsule that follows the eye while the
 * player lives and, on request, a sphere for each hand joined to its anchor. OnSpawnFlag finds the
 * camera and the anchors under the rig and builds the capsule. The hand shapes are built by the
 * first SetMeleeEnabled(true) that finds a camera, and after that only switched on and off; an
 * earlier request waits in setMeleeFlag until the spawn carries it out.
 */
#include "game/body/tracked/tracked_body_melee.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/camera.h"
#include "game/body/first_person/rigidbone.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {
namespace {

constexpr float kHandBoneRadius = 0.15f;  ///< metres

RigidBody& KinematicBodyOn(Object& object) {
    // A body that is already there is returned with its own settings, kinematic or not.
    if (const Ref<RigidBody> found = object.GetComponent<RigidBody>()) return *found;
    return object.AddComponent<RigidBody>([](RigidBody& body) {
        body.SetKinematic(true);
        body.useGravity = false;
    });
}

}  // namespace

void TrackedBodyMelee::Describe(Type<TrackedBodyMelee>& type) {
    type.Base<TrackedBodyFPS>();
}

void TrackedBodyMelee::OnSpawnFlag() {
    TrackedBodyFPS::OnSpawnFlag();
    if (!IsLocal() || !cameraRig) return;
    cam = cameraRig->GetComponentInChildren<Camera>(Inactive::Include);
    if (!cam) return;
    centerEyeAnchor = &cam->GetObject();
    // The hand anchors are looked up from the camera's parent. Either may be missing, and
    // SetMeleeEnabled then skips that hand.
    if (const Ref<Object> hands = centerEyeAnchor->Parent()) {
        leftHandAnchor = hands->Find("LeftHandAnchor");
        rightHandAnchor = hands->Find("RightHandAnchor");
    }

    Object& collider = Object::Create("First Person Hit Collider", &GetObject());
    collider.SetLocalPose(kZero, kIdentity);
    collider.SetLayer(firstPersonColliderLayer);
    collider.AddComponent<CapsuleCollider>([](CapsuleCollider& capsule) {
        // The origin is at the eye, so a height of 2 about -0.8 reaches from 0.2 above the eye to
        // 1.8 below it.
        capsule.SetCenter(Vec3(0.0f, -0.8f, 0.0f));
        capsule.SetHeight(2.0f);
        capsule.SetRadius(0.35f);
        capsule.SetDirection(CapsuleCollider::Axis::Y);
    });
    centerEyeR = &KinematicBodyOn(collider);
    firstPersonHitCollider = &collider;

    if (setMeleeFlag) SetMeleeEnabled(true);
}

void TrackedBodyMelee::OnPhysicsStep() {
    if (!firstPersonHitCollider || !centerEyeAnchor) return;
    if (firstPersonHitCollider->IsActiveSelf() != isAlive) firstPersonHitCollider->SetActive(isAlive);
    // Only the position is passed on, so the tilt of the head does not tip the capsule.
    if (isAlive) centerEyeR->MovePosition(centerEyeAnchor->Position());
}

void TrackedBodyMelee::SetModelVisibility(bool to) {
    TrackedBodyFPS::SetModelVisibility(to);
    if (firstPersonHitCollider) firstPersonHitCollider->SetActive(to && isAlive);
}

void TrackedBodyMelee::SetMeleeEnabled(bool to) {
    if (!to) {
        // Also drops a request that is still waiting for the camera.
        setMeleeFlag = false;
        if (rigidbones) rigidbones->SetActive(false);
        return;
    }
    if (!cam) {
        setMeleeFlag = true;
        return;
    }
    if (rigidbones) {
        rigidbones->SetActive(true);
        return;
    }
    Object& parent = Object::Create("Rigidbones", &GetObject());
    parent.SetPose(Position(), Rotation());
    rigidbones = &parent;
    for (const Ref<Object>& anchor : {leftHandAnchor, rightHandAnchor}) {
        if (anchor) AddRigidbone(*anchor, parent, kZero, kHandBoneRadius, 0.0f);
    }
}

Ref<Rigidbone> TrackedBodyMelee::AddRigidbone(Object& anchor, Object& parent, Vec3 center, float radius, float height) {
    Object& bone = Object::Create("Rigidbone " + anchor.Name(), &parent);
    // Placed on the anchor before the joint is added, so the two bodies are linked while they
    // coincide.
    bone.SetPose(anchor.Position(), anchor.Rotation());
    bone.SetLayer(firstPersonColliderLayer);
    RigidBody& anchorBody = KinematicBodyOn(anchor);

    // Unlike a body newly added to the anchor, this one is not made kinematic, so the joint can
    // pull it along and collisions can act on it.
    bone.AddComponent<RigidBody>([](RigidBody& body) { body.interpolate = true; });
    bone.AddComponent<SixAxisJoint>([&](SixAxisJoint& joint) { joint.SetConnectedBody(&anchorBody); });
    Rigidbone& rigidbone = bone.AddComponent<Rigidbone>([&](Rigidbone& added) { added.target = &anchor; });
    // A height no greater than the radius asks for a sphere. The hands pass 0 against 0.15, so
    // both become spheres.
    if (radius >= height) {
        bone.AddComponent<SphereCollider>([&](SphereCollider& sphere) {
            sphere.SetCenter(center);
            sphere.SetRadius(radius);
        });
    } else {
        bone.AddComponent<CapsuleCollider>([&](CapsuleCollider& capsule) {
            capsule.SetCenter(center);
            capsule.SetHeight(height);
            capsule.SetRadius(radius);
        });
    }
    return &rigidbone;
}

}  // namespace qh
