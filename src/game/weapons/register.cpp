#include "game/registration.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

void RegisterWeaponsTypes() {
    Types::Register<Damageable>();
}

}  // namespace qh
