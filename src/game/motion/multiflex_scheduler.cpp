/*
 * Drives the registered chain components through their steps each frame and measures what they
 * cost. In Delayed mode the jobs start in OnFrame and are collected in OnLateFrame; in LateFrame
 * mode both happen in OnLateFrame. Flex objects are stepped one by one after that, without a job.
 */
#include "game/motion/multiflex_scheduler.h"

#include "engine/base/system/stopwatch.h"
#include "engine/base/text/format.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/time.h"
#include "game/motion/flex.h"
#include "game/motion/multiflex.h"

namespace qh {

void MultiflexScheduler::Describe(Type<MultiflexScheduler>& type) {
    QH_FIELDS(type, mode, m, f);
}

Ref<MultiflexScheduler> MultiflexScheduler::Find() {
    // Null entries go first, since the loop dereferences each entry without a test.
    std::erase(schedulers, nullptr);
    for (const Ref<MultiflexScheduler>& scheduler : schedulers) {
        if (scheduler->GetObject().IsActive()) return scheduler;
    }
    return nullptr;
}

void MultiflexScheduler::OnCreate() {
    schedulers.push_back(this);
}

void MultiflexScheduler::Add(Multiflex& multiflex) {
    list.push_back(&multiflex);
}

void MultiflexScheduler::Remove(Multiflex& multiflex) {
    std::erase(list, Ref<Multiflex>(&multiflex));
}

void MultiflexScheduler::Add(Flex& flex) {
    flexList.push_back(&flex);
    // OnFrame and OnLateFrame drive it from here on. Remove does not enable it again.
    flex.SetEnabled(false);
}

void MultiflexScheduler::Remove(Flex& flex) {
    std::erase(flexList, Ref<Flex>(&flex));
}

void MultiflexScheduler::Schedule() {
    // The size is checked anew on each turn, so the loop has no iterator that a change to the list
    // could invalidate.
    for (int i = 0; i < std::ssize(list); ++i) {
        if (list[i]) list[i]->Read();
    }
    for (int i = 0; i < std::ssize(list); ++i) {
        if (list[i]) list[i]->Schedule();
    }
}

void MultiflexScheduler::OnStart() {
    StartRoutine(ShowTimings());
}

void MultiflexScheduler::OnFrame() {
    // Must come before FixTransforms, or the jobs would read the restored pose instead of the
    // current one.
    if (mode == Mode::Delayed) Schedule();
    for (int i = 0; i < std::ssize(list); ++i) {
        if (list[i]) list[i]->FixTransforms();
    }
    for (int i = 0; i < std::ssize(flexList); ++i) {
        if (const Ref<Flex> flex = flexList[i]; flex && flex->GetObject().IsActive()) flex->FixTransforms();
    }
}

void MultiflexScheduler::OnLateFrame() {
    const Stopwatch multiflexTime;
    if (mode == Mode::LateFrame) Schedule();
    // Jobs are waited for before the first Write, which copies the arrays they fill.
    for (int i = 0; i < std::ssize(list); ++i) {
        if (list[i]) list[i]->Complete();
    }
    for (int i = 0; i < std::ssize(list); ++i) {
        if (list[i] && list[i]->HasResult()) list[i]->Write();
    }
    // In LateFrame mode this covers reading, solving and writing; in Delayed mode only the
    // remaining wait and the writing.
    msecMultiflex = float(multiflexTime.ElapsedSeconds() * 1000.0);
    const Stopwatch flexTime;
    for (int i = 0; i < std::ssize(flexList); ++i) {
        if (const Ref<Flex> flex = flexList[i]; flex && flex->GetObject().IsActive()) flex->Step();
    }
    msecFlex = float(flexTime.ElapsedSeconds() * 1000.0);
}

// The chains may outlive their scheduler; a job still running reads their arrays, so it ends here first.
void MultiflexScheduler::OnDestroy() {
    std::erase(schedulers, Ref<MultiflexScheduler>(this));
    for (int i = 0; i < std::ssize(list); ++i) {
        if (list[i]) list[i]->Complete();
    }
}

Routine MultiflexScheduler::ShowTimings() {
    for (;;) {
        // If formatting fails, the label is still shown, without a number.
        if (m) m->SetText("MULTIFLEX: " + TryFormat("{0:0.00} milliseconds", msecMultiflex).value_or(""));
        if (f) f->SetText("FLEX: " + TryFormat("{0:0.00} milliseconds", msecFlex).value_or(""));
        co_await Seconds(0.3f);
    }
}

}  // namespace qh
