/*
 * Enters seven app-level classes in the Types registry through one function, RegisterAppTypes, so
 * a new class of this kind needs adding to its lists.
 */
#include "game/app/camera_startup.h"
#include "game/app/game_instance.h"
#include "game/app/game_manager.h"
#include "game/app/level_settings_manager.h"
#include "game/app/localization.h"
#include "game/app/profile/player_unlocks.h"
#include "game/app/startup.h"
#include "game/registration.h"

namespace qh {

void RegisterAppTypes() {
    Types::Register<Startup, GameInstance, GameManager, CameraStartup>();
    Types::Register<LevelSettingsManager, Localization, PlayerUnlocks>();
}

}  // namespace qh
