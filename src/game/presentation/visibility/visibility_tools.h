#pragma once

#include "engine/render/components/camera.h"

namespace qh {

namespace VisibilityTools {

/// In the world.
inline Frustum GetFrustum(const Camera& aCam) {
    return aCam.ViewFrustum();
}

}  // namespace VisibilityTools

/// For developers: measures the angle from its facing to a target, and lays a fan of test points round that.
class VisTester : public Component {
public:
    static void Describe(Type<VisTester>& type);

    /// The point of the fan that `rotation` picks, for someone who looks along `vec`.
    Vec3 RotateAroundTarget(Quat rotation, Vec3 vec) const;

    Ref<Object> targetObject;
    int numPoints = 5;
    float radius = 5.0f;        ///< metres, along each of the two level axes
    float angleOffset = 10.0f;  ///< degrees between points
    float startingAngle = 0.0f;

    /// The last frame's results.
    std::vector<Vec3> points;
    float dot = 0.0f;
    float angle = 0.0f;  ///< degrees, positive for a target on the right

private:
    void OnFrame() override;
};

}  // namespace qh
