#include "game/body/avatar_body_mock.h"

#include "engine/animation/ik/full_body_ik.h"
#include "engine/base/unbuilt.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/match/spawn_point.h"

namespace qh {

void AvatarBodyMock::Describe(Type<AvatarBodyMock>& type) {
    type.Field("spawnPoint", &AvatarBodyMock::spawnPoint)
        .Field("avatarBody", &AvatarBodyMock::avatarBody)
        .Field("centerEyeAnchor", &AvatarBodyMock::centerEyeAnchor)
        .Field("rightHandAnchor", &AvatarBodyMock::rightHandAnchor)
        .Field("hitBone", &AvatarBodyMock::hitBone);
}

void AvatarBodyMock::OnCreate() {
    Unbuilt();
}

void AvatarBodyMock::OnFrame() {
    Unbuilt();
}

Routine AvatarBodyMock::SetUp() {
    Unbuilt();
    co_return;
}

void AvatarBodyMock::HandleKeys() {
    Unbuilt();
}

}  // namespace qh
