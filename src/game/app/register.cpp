#include "game/app/level_settings_manager.h"
#include "game/app/localization.h"
#include "game/app/profile/player_unlocks.h"
#include "game/registration.h"

namespace qh {

void RegisterAppTypes() {
    Types::Register<LevelSettingsManager, Localization, PlayerUnlocks>();
}

}  // namespace qh
