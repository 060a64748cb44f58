#include "game/match/event_launcher.h"
#include "game/match/event_trigger.h"
#include "game/match/item_spawner_manager.h"
#include "game/match/spawn_manager.h"
#include "game/match/undertaker_rooms.h"
#include "game/registration.h"

namespace qh {

void RegisterMatchTypes() {
    Types::Register<SpawnPoint, SpawnManager, ItemSpawner, ItemSpawnPoint, RespawnAnchor, ItemSpawnerManager,
                    EventLauncher, EventTrigger, EventNotifier, UndertakerRooms>();
}

}  // namespace qh
