#include "game/motion/flex.h"
#include "game/motion/multiflex_scheduler.h"
#include "game/registration.h"

namespace qh {

void RegisterMotionTypes() {
    Types::Register<Flex, MultiflexScheduler>();
}

}  // namespace qh
