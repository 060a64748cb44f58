#include "game/ai/director/monster_soul.h"
#include "game/ai/director/monster_soul_lock.h"
#include "game/ai/monsters/monster_soul_sink.h"
#include "game/registration.h"

namespace qh {

void RegisterDirectorTypes() {
    Types::Register<MonsterSoul, MonsterSoulSink, MonsterSoulLock>();
}

}  // namespace qh
