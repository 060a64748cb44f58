#include "game/motion/multiflex_scheduler.h"

#include "engine/base/unbuilt.h"
#include "game/motion/flex.h"

namespace qh {

void MultiflexScheduler::Describe(Type<MultiflexScheduler>& type) {
    type.Field("mode", &MultiflexScheduler::mode);
}

void MultiflexScheduler::Add(Flex& flex) {
    flexList.push_back(&flex);
    flex.SetEnabled(false);
}

void MultiflexScheduler::Remove(Flex& flex) {
    std::erase(flexList, Ref<Flex>(&flex));
}

void MultiflexScheduler::OnFrame() {
    // Job-based chains are scheduled here in the delayed mode, and put back in their rest pose.
    if (mode == Mode::Delayed) Unbuilt();
    for (int i = 0; i < std::ssize(flexList); ++i) {
        if (const Ref<Flex> flex = flexList[i]; flex && flex->GetObject().IsActive()) flex->FixTransforms();
    }
}

void MultiflexScheduler::OnLateFrame() {
    const float start = Time::Real();
    for (int i = 0; i < std::ssize(flexList); ++i) {
        if (const Ref<Flex> flex = flexList[i]; flex && flex->GetObject().IsActive()) flex->Step();
    }
    msecFlex = (Time::Real() - start) * 1000.0f;
}

}  // namespace qh
