/*
 * Makes the avatar components known to the type registry and ties the "performance" recipe to the
 * function that expands it.
 */
#include "engine/scene/loading/text_asset.h"
#include "game/avatar/auto_player.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/avatar_player_events.h"
#include "game/avatar/avatar_spectator.h"
#include "game/avatar/recording/avatar_animations.h"
#include "game/avatar/recording/controller_playback.h"
#include "game/avatar/recording/performance_recipe.h"
#include "game/avatar/recording/ui_recorder_info.h"
#include "game/avatar/spectator_camera_manager.h"
#include "game/avatar/triggers/avatar_trigger.h"
#include "game/avatar/triggers/avatar_trigger_group.h"
#include "game/avatar/triggers/avatar_volumes.h"
#include "game/registration.h"

namespace qh {

void RegisterAvatarTypes() {
    Types::Register<AvatarBase, AvatarPlayer, AvatarSpectator, AvatarPlayerEvents, MenuCharacterEvents>();
    Types::Register<AutoPlayer, SpectatorCameraManager>();
    Types::Register<AvatarRecorder, AvatarAnimations, UIRecorderInfo, ControllerPlayback>();
    Types::Register<AvatarTrigger, AvatarTriggerGroup, AvatarKillTrigger, AvatarShaderTrigger, AnimationTrigger>();
    // The name has to match the "recipe" value in content, as in {"recipe": "performance"}.
    // MakePerformance then supplies the JSON text of the recording, in the format that
    // AvatarRecording::Parse reads.
    TextAsset::AddMaker("performance", &MakePerformance);
}

}  // namespace qh
