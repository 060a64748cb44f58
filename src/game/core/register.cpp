#include "game/registration.h"

namespace qh {

void RegisterCoreTypes() {}

}  // namespace qh
