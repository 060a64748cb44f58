#include "game/registration.h"

namespace qh {

void RegisterHandsTypes() {}

}  // namespace qh
