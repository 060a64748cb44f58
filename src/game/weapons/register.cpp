#include "game/registration.h"

namespace qh {

void RegisterWeaponsTypes() {}

}  // namespace qh
