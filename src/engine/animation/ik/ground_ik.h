#pragma once

#include "engine/animation/ik/full_body_ik.h"

namespace qh {

/// Sets the feet of a full body on steps and slopes, with one ray each.
class GroundIK : public Component {
public:
    static void Describe(Type<GroundIK>& type);

    Ref<FullBodyIK> ik;  ///< Set before the start; otherwise the one on this object.
    LayerMask layers = Layer::Ground;
    float maxStep = 0.5f;    ///< Metres above or below the model's origin in which ground is looked for.
    float footSpeed = 2.5f;  ///< Metres a second at which a foot follows a change of ground.

private:
    void OnStart() override;
    void PlaceFeet();
    void PlaceFoot(FullBodyIK::Leg& leg, HumanoidBone foot, float& lift) const;

    float leftLift = 0.0f;
    float rightLift = 0.0f;
};

}  // namespace qh
