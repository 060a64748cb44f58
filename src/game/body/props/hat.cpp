#include "game/body/props/hat.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"

namespace qh {

void Hat::Describe(Type<Hat>& type) {
    QH_FIELDS(type.Base<Prop>(), drag, wind, tossDelay, inheritVelocity, tossVelocity);
    QH_METHODS(type, OnJointBreak);
}

void Hat::OnCreate() {
    r = GetComponent<RigidBody>();
    parent = GetObject().Parent();
    defaultLocalPosition = GetObject().LocalPosition();
    defaultLocalRotation = GetObject().LocalRotation();
    colliders = GetComponentsInChildren<Collider>(Inactive::Include);
    SetLayer(ignoreRaycastLayer);
}

void Hat::OnStart() {
    if (parent) lastParentPos = parent->Position();
    if (colliders.empty()) {
        colliders = GetComponentsInChildren<Collider>(Inactive::Include);
        SetLayer(ignoreRaycastLayer);
    }
    initiated = true;
}

void Hat::SetLayer(Layer layer) {
    GetObject().SetLayer(layer);
    for (const Ref<Collider>& collider : colliders) {
        if (collider) collider->GetObject().SetLayer(layer);
    }
}

void Hat::OnPhysicsStep() {
    const float secs = Time::Delta();
    if (r->IsKinematic()) {
        TrackParent(secs);
        return;
    }
    // The air holds a hat up and turns it only in flight. Once it lies on something it is left to come to rest, and so
    // is a body that it lies on, which would otherwise be kept awake with it.
    if (touches > 0) return;
    const Vec3 up = GetObject().Up();
    const Vec3 velocity = r->Velocity();
    const float along = Dot(velocity, up);
    if (along < 0.0f) r->AddForce(-drag * along * up, ForceMode::VelocityChange);
    r->AddTorque(Lerp(up, kUp, 0.65f) * secs * wind);
}

void Hat::TrackParent(float secs) {
    if (!parent) return;
    const Vec3 at = parent->Position();
    if (secs > 0.0f) parentVel = (at - lastParentPos) / secs;
    lastParentPos = at;
}

void Hat::OnKill() {
    if (!GetObject().IsActive()) return;
    StopRoutines();
    StartRoutine(Toss());
}

Routine Hat::Toss() {
    co_await Seconds(tossDelay);
    SetLayer(Layer::Default);
    r->SetKinematic(false);
    GetObject().SetParent(nullptr);
    // Half way upright: a hat knocked off tumbles, but mostly crown up.
    const Quat upright = FromToRotation(GetObject().Up(), kUp);
    GetObject().SetRotation(Normalized(Slerp(kIdentity, upright, 0.5f) * GetObject().Rotation()));
    r->SetVelocity(parentVel * inheritVelocity);
    r->AddForce(tossVelocity, ForceMode::VelocityChange);
}

void Hat::OnReset() {
    if (!GetObject().IsActive() || !initiated) return;
    SetLayer(ignoreRaycastLayer);
    StopRoutines();
    r->SetKinematic(true);
    GetObject().SetParent(parent, Keep::LocalPose);
    GetObject().SetLocalPose(defaultLocalPosition, defaultLocalRotation);
    // The head may have jumped to the spawn point: its velocity starts again from here.
    if (parent) lastParentPos = parent->Position();
    parentVel = kZero;
    if (const Ref<Joint> joint = GetComponent<Joint>()) DestroyImmediate(Ref<Component>(joint));
}

void Hat::OnJointBreak() {
    GetObject().SetParent(nullptr);
}

}  // namespace qh
