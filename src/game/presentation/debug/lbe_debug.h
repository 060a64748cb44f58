#pragma once

#include "engine/scene/component.h"

namespace qh {

class TextMesh;

/// A status board for a venue: the build, the switches of the game manager, the spawning state and where the local
/// avatar stands. Each line says "N/A" for what is missing.
class LBE_Debug : public Component {
public:
    static void Describe(Type<LBE_Debug>& type);

    Ref<TextMesh> BuildVersionText;
    Ref<TextMesh> AppVersionText;
    Ref<TextMesh> ColocationText;
    Ref<TextMesh> LocomotionText;
    Ref<TextMesh> CurrentRespawnModeText;
    Ref<TextMesh> CurrentSpawnGroupText;
    Ref<TextMesh> AvatarPositionText;
    Ref<TextMesh> AvatarRotationText;
    Ref<TextMesh> SpawnPointNameText;
    Ref<TextMesh> SpawnPointAvatarNameText;

private:
    void OnStart() override;
    void OnFrame() override;
};

}  // namespace qh
