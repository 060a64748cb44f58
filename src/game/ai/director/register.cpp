/*
 * Hands the soul, pressure and horde spawn types to the type registry in two batches, the pressure
 * base class listed ahead of its two subclasses.
 */
#include "game/ai/director/horde_spawn_point.h"
#include "game/ai/director/monster_soul.h"
#include "game/ai/director/monster_soul_lock.h"
#include "game/ai/director/pressure_manager.h"
#include "game/ai/monsters/monster_soul_sink.h"
#include "game/registration.h"

namespace qh {

void RegisterDirectorTypes() {
    Types::Register<MonsterSoul, MonsterSoulSink, MonsterSoulLock>();
    Types::Register<PressureBaseBehavior, PressureTarget, PressureProvider, HordeSpawnPoint>();
}

}  // namespace qh
