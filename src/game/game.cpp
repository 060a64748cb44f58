/*
 * Sets up the game in one pass: the layer matrix first, then the registration function of one part
 * of the game after another. The functions return nothing that is looked at, so the sequence runs
 * straight through.
 */
#include "game/game.h"
#include "game/core/layer_matrix.h"
#include "game/registration.h"

namespace qh {

void InstallGame() {
    SetLayerMatrix();
    RegisterCoreTypes();
    RegisterAppTypes();
    RegisterNetTypes();
    RegisterPlatformTypes();
    RegisterPresentationTypes();
    RegisterFlowTypes();
    RegisterHandsTypes();
    RegisterWeaponsTypes();
    RegisterBodyTypes();
    RegisterAvatarTypes();
    RegisterMotionTypes();
    RegisterMatchTypes();
    RegisterBotsTypes();
    RegisterMonstersTypes();
    RegisterPathsTypes();
    RegisterDirectorTypes();
    RegisterSkeletonsTypes();
    RegisterNpcsTypes();
    RegisterBossesTypes();
    RegisterUITypes();
}

}  // namespace qh
