/*
 * Fills a board of text lines with the state of the running game. The two version lines are
 * written once at the start; the others are rebuilt every frame from the game manager, the game
 * mode and the local avatar. No value is kept between frames, so a manager, avatar or spawn point
 * that appears or goes away shows on the next frame.
 */
#include "game/presentation/debug/lbe_debug.h"

#include "engine/base/enum.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/game_versions.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {
namespace {

constexpr std::string_view kMissing = "N/A";

// A text that is not set is skipped, so a board may carry just some of the lines.
void Write(const Ref<TextMesh>& text, std::string_view label, std::string_view value) {
    if (text) text->SetText(fmt::format("{}{}", label, value));
}

std::string_view OnOff(bool on) {
    return on ? "On" : "Off";
}

}  // namespace

void LBE_Debug::Describe(Type<LBE_Debug>& type) {
    QH_FIELDS(type, BuildVersionText, AppVersionText, ColocationText, LocomotionText, CurrentRespawnModeText,
              CurrentSpawnGroupText, AvatarPositionText, AvatarRotationText, SpawnPointNameText,
              SpawnPointAvatarNameText);
}

void LBE_Debug::OnStart() {
    Write(BuildVersionText, "", GameVersions::GetVersionInfo());
    Write(AppVersionText, "", GameVersions::GetVersion());
}

void LBE_Debug::OnFrame() {
    const Ref<GameManager> manager = GameManager::Instance();
    Write(ColocationText, "Colocation: ", manager ? OnOff(manager->EnableColocation) : kMissing);
    Write(LocomotionText, "Locomotion: ", manager ? OnOff(manager->EnableLocomotion) : kMissing);
    Write(CurrentRespawnModeText, "Respawn Mode: ", EnumName(GameMode::CurrentRespawnMode()));
    Write(CurrentSpawnGroupText, "Spawn Group: ", EnumName(GameMode::CurrentSpawnGroup()));

    // Each lookup needs the one before: without a local avatar there is no spawn point, and
    // without a point no avatar on it. The lines below then fall back to N/A instead of reading
    // through null.
    const Ref<AvatarPlayer> avatar = AvatarPlayer::GetLocalAvatar();
    const Ref<SpawnPoint> point = avatar ? avatar->GetSpawnPoint() : nullptr;
    const Ref<AvatarBase> standing = point ? point->avatar : nullptr;
    Write(AvatarPositionText,
          "Avatar Position: ", avatar ? fmt::format("{}", avatar->GetObject().Position()) : std::string(kMissing));
    Write(AvatarRotationText,
          "Avatar Rotation: ", avatar ? fmt::format("{}", avatar->GetObject().Rotation()) : std::string(kMissing));
    Write(SpawnPointNameText, "Spawn Point Name: ", point ? point->GetObject().Name() : std::string(kMissing));
    Write(SpawnPointAvatarNameText, "Spawn Point Avatar: ", standing ? standing->PlayerName() : std::string(kMissing));
}

}  // namespace qh
