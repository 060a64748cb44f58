#pragma once

#include "engine/net/net_view.h"

namespace qh {

/// An object's local pose as its view's owner last streamed it.
class StreamedPose {
public:
    void Sync(NetStream& stream, const Object& object);
    /// Moves the object `rate` times the frame time of the way there, once a pose has come.
    void Follow(Object& object, float rate) const;

private:
    Vec3 desiredPos = kZero;
    Quat desiredRot = kIdentity;
    bool receivedData = false;
};

/// Beside a view that synchronises, shows the other clients how its owner moves the object.
class NetPose : public Component, public NetObservable {
public:
    static void Describe(Type<NetPose>& type);

    float dampening = 30.0f;  ///< a second

private:
    void OnCreate() override { view = GetComponent<NetView>(); }
    void OnLateFrame() override;
    void OnStream(NetStream& stream) override { pose.Sync(stream, GetObject()); }

    Ref<NetView> view;
    StreamedPose pose;
};

}  // namespace qh
