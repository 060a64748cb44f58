/*
 * Registers the NPC and lip-sync component types with the type registry.
 */
#include "game/ai/npcs/lip_sync.h"
#include "game/ai/npcs/undertaker.h"
#include "game/registration.h"

namespace qh {

void RegisterNpcsTypes() {
    Types::Register<NPC, Undertaker, LipSync, LipSyncMorphTarget>();
}

}  // namespace qh
