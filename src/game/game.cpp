#include "game/game.h"

#include "game/registration.h"

namespace qh {

void InstallGame() {
    RegisterCoreTypes();
    RegisterAppTypes();
    RegisterNetTypes();
    RegisterPlatformTypes();
    RegisterPresentationTypes();
    RegisterFlowTypes();
    RegisterHandsTypes();
    RegisterWeaponsTypes();
}

}  // namespace qh
