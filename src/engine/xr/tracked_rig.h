#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Poses the anchors below its child "TrackingSpace" at the start of every frame: "CenterEyeAnchor",
/// "LeftEyeAnchor", "RightEyeAnchor", "LeftHandAnchor" and "RightHandAnchor", which it creates where they are
/// missing, and "CenterEyeAnchor_UI" if there is one.
class TrackedRig : public Component {
public:
    static void Describe(Type<TrackedRig>& type);

    /// The one that was enabled last, of those that still are.
    static Ref<TrackedRig> Current();
    /// Poses every enabled rig.
    static void UpdateAll();

    Ref<Object> trackingSpace;
    Ref<Object> centerEyeAnchor;
    Ref<Object> leftEyeAnchor;
    Ref<Object> rightEyeAnchor;
    Ref<Object> leftHandAnchor;
    Ref<Object> rightHandAnchor;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdateAnchors();

    Ref<Object> uiEyeAnchor;
};

}  // namespace qh
