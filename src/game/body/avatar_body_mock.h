#pragma once

#include "engine/animation/humanoid.h"
#include "engine/scene/component.h"

namespace qh {

class AvatarBody;
class AvatarPlayer;
class FullBodyIK;
class SpawnPoint;

/// A developer's harness: drives one body without networking, and tries out death, respawn and hits from the keys.
/// K kills it from the front, L from behind, R respawns it and H hits `hitBone`.
class AvatarBodyMock : public Component {
public:
    static void Describe(Type<AvatarBodyMock>& type);

    Ref<SpawnPoint> spawnPoint;
    Ref<AvatarBody> avatarBody;
    Ref<Object> centerEyeAnchor;  ///< drives the head proxy
    Ref<Object> rightHandAnchor;  ///< drives the right hand proxy
    Ref<AvatarPlayer> gunFigher;
    Ref<FullBodyIK> ik;
    bool setup = false;
    HumanoidBone hitBone = HumanoidBone::Head;

private:
    void OnCreate() override;
    void OnFrame() override;

    Routine SetUp();
    void HandleKeys();
};

}  // namespace qh
