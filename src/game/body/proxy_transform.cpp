/*
 * Turns received world poses into targets local to the parent and eases an object toward them;
 * with a null object each call does nothing.
 */
#include "game/body/proxy_transform.h"

#include "engine/scene/time.h"

namespace qh {

ProxyTransform::ProxyTransform(Ref<Object> t) : t(t) {
    if (!t) return;
    interpToPos = t->LocalPosition();
    interpToRot = t->LocalRotation();
}

void ProxyTransform::ReadStream(Vec3 position, Quat rotation, bool interpolate) {
    if (!t) return;
    const Ref<Object> parent = t->Parent();
    interpToPos = parent ? parent->InverseTransformPoint(position) : position;
    interpToRot = parent ? glm::conjugate(parent->Rotation()) * rotation : rotation;
    if (!interpolate) t->SetLocalPose(interpToPos, interpToRot);
}

void ProxyTransform::Interpolate() {
    if (!t) return;
    // A 0.01 s frame covers 0.3 of the gap; the clamp keeps frames over 1/30 s from overshooting.
    const float step = Clamp01(30.0f * Time::Delta());
    t->SetLocalPose(Lerp(t->LocalPosition(), interpToPos, step), Lerp(t->LocalRotation(), interpToRot, step));
}

}  // namespace qh
