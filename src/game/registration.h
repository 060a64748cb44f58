/*
 * Declares the functions that register the game's types, split by area, so that a caller needs
 * this one header and not the headers of the types themselves.
 */
#pragma once

namespace qh {

// One for each folder, in its register.cpp.
void RegisterCoreTypes();
void RegisterAppTypes();
void RegisterNetTypes();
void RegisterPlatformTypes();
void RegisterPresentationTypes();
void RegisterFlowTypes();
void RegisterHandsTypes();
void RegisterWeaponsTypes();
void RegisterBodyTypes();
void RegisterAvatarTypes();
void RegisterMotionTypes();
void RegisterMatchTypes();
void RegisterBotsTypes();
void RegisterMonstersTypes();
void RegisterPathsTypes();
void RegisterDirectorTypes();
void RegisterSkeletonsTypes();
void RegisterNpcsTypes();
void RegisterBossesTypes();
void RegisterUITypes();

}  // namespace qh
