#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Trails another object lazily, as a panel trails the player's head. Its rates are per frame.
class SyncTo : public Component {
public:
    static void Describe(Type<SyncTo>& type);

    Ref<Object> syncToTransform;
    bool syncPosition = true;
    Vec3 positionOffset;  ///< metres; turns with the target's heading, but not with its pitch
    bool syncRotation = false;

private:
    void OnStart() override;
    void OnLateFrame() override;

    void FollowHeading(const Object& target);
    void FollowPosition(const Object& target);

    float angle = 0.0f;  ///< the heading of the offset
};

}  // namespace qh
