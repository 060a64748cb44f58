/*
 * Streams a local pose and eases the object towards it on clients that do not control the view.
 */
#include "engine/net/net_pose.h"

namespace qh {

void StreamedPose::Sync(NetStream& stream, const Object& object) {
    Vec3 position = object.LocalPosition();
    Quat rotation = object.LocalRotation();
    stream.Sync(position, rotation);
    // A pose that is not finite leaves the last target in place.
    if (!IsFinite(position) || !IsFinite(rotation)) return;
    desiredPos = position;
    desiredRot = Normalized(rotation);
    // Writing clears this, so a client that loses control waits for a new pose instead of
    // following an old one.
    receivedData = !stream.IsWriting();
}

void StreamedPose::Follow(Object& object, float rate) const {
    if (!receivedData) return;
    // At rate 30 and 60 frames a second, t is 0.5: half the remaining way each frame.
    const float t = Time::Delta() * rate;
    object.SetLocalPose(Lerp(object.LocalPosition(), desiredPos, t), Lerp(object.LocalRotation(), desiredRot, t));
}

void NetPose::Describe(Type<NetPose>& type) {
    QH_FIELDS(type, dampening);
}

void NetPose::OnLateFrame() {
    if (view && !view->IsMine()) pose.Follow(GetObject(), dampening);
}

}  // namespace qh
