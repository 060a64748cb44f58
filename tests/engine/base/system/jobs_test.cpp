/*
 * Checks that a scheduled job runs beside its caller, and that in immediate mode it finishes
 * within the scheduling call.
 */
#include "engine/base/system/jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

#include "engine/base/system/fault.h"

namespace qh {
namespace {

TEST(Jobs, RunBesideTheCallerAndAreAwaitedWhenDropped) {
    std::latch gate(1);
    std::atomic<bool> done = false;
    Job job = Jobs::Schedule([&] {
        gate.wait();
        done = true;
    });
    EXPECT_FALSE(job.IsCompleted());
    gate.count_down();
    // Letting go of the handle waits for the job, so the gate must be open by now, or this line
    // would never return.
    job = {};
    EXPECT_TRUE(done);
}

TEST(Jobs, FinishAtOnceOnRequestAndHandOnAFaultOnce) {
    Jobs::SetImmediate(true);
    Job job = Jobs::Schedule([] { throw Fault("broken"); });
    EXPECT_TRUE(job.IsCompleted());
    EXPECT_THROW(job.Complete(), Fault);
    EXPECT_NO_THROW(job.Complete());
}

}  // namespace
}  // namespace qh
