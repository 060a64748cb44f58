#include "game/registration.h"

namespace qh {

void RegisterPlatformTypes() {}

}  // namespace qh
