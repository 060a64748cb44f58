#include "game/registration.h"

namespace qh {

void RegisterNetTypes() {}

}  // namespace qh
