/*
 * Hands this folder's component types, the bone chain scheduler and the wing among them, to the
 * engine's type registry in one call.
 */
#include "game/motion/bobbing_object.h"
#include "game/motion/dynamic_cloth.h"
#include "game/motion/flex.h"
#include "game/motion/multiflex.h"
#include "game/motion/multiflex_scheduler.h"
#include "game/motion/wing.h"
#include "game/registration.h"

namespace qh {

void RegisterMotionTypes() {
    Types::Register<Flex, Multiflex, MultiflexScheduler, DynamicCloth, BobbingObject, Wing>();
}

}  // namespace qh
