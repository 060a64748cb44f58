#include "game/platform/platform.h"
#include "game/registration.h"

namespace qh {

void RegisterPlatformTypes() {
    Types::Register<Platform>();
}

}  // namespace qh
