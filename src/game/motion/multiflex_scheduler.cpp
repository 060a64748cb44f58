#include "game/motion/multiflex_scheduler.h"

#include "engine/base/unbuilt.h"
#include "game/motion/flex.h"

namespace qh {

void MultiflexScheduler::Describe(Type<MultiflexScheduler>& type) {
    type.Field("mode", &MultiflexScheduler::mode);
}

void MultiflexScheduler::Add(Flex& /*flex*/) {
    Unbuilt();
}

void MultiflexScheduler::Remove(Flex& /*flex*/) {
    Unbuilt();
}

void MultiflexScheduler::OnFrame() {
    Unbuilt();
}

void MultiflexScheduler::OnLateFrame() {
    Unbuilt();
}

}  // namespace qh
