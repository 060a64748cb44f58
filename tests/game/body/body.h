#pragma once

#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "game/body/avatar_body.h"
#include "support/stage.h"

namespace qh {

/// The humanoid body of the game's content, with no avatar over it: to itself it is a remote player's.
inline AvatarBody& AddBody(Stage& stage, Vec3 position = kZero, float yaw = 0.0f) {
    return stage.Add<AvatarBody>(fmt::format(R"({{"template": "Humanoid/Body", "position": [{}, {}, {}],
        "rotation": [0, {}, 0]}})",
                                             position.x, position.y, position.z, yaw));
}

inline Object& BoneOf(const TrackedBody& body, HumanoidBone bone) {
    return *body.GetAvatarTransform(bone);
}

}  // namespace qh
