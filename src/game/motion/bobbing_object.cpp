#include "game/motion/bobbing_object.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/time.h"

namespace qh {

void BobbingObject::Describe(Type<BobbingObject>& type) {
    QH_FIELDS(type, speed, magnitude, autoAddRigidbody);
}

// A collider that moves without a kinematic body of its own would be a static one teleported each frame.
void BobbingObject::OnEnable() {
    thisTransform = GetObject();
    startingLocalPosition = GetObject().LocalPosition();
    if (!autoAddRigidbody || GetComponent<RigidBody>() || !GetComponentInChildren<Collider>(Inactive::Include)) return;
    GetObject().AddComponent<RigidBody>([](RigidBody& body) {
        body.useGravity = false;
        body.SetMass(1.0f);
        body.drag = 0.0f;
        body.angularDrag = 0.0f;
        body.SetKinematic(true);
    });
}

void BobbingObject::OnFrame() {
    if (!thisTransform) return;
    pos.y = std::sin(speed * Time::Now()) * magnitude;
    thisTransform->SetLocalPosition(startingLocalPosition + pos);
}

}  // namespace qh
