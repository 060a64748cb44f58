#include "engine/base/jobs.h"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <atomic>
#include <future>

namespace qh {
namespace {

std::atomic<bool> runImmediately = false;

}  // namespace

struct Job::Running {
    ~Running() {
        if (result.valid()) result.wait();
    }

    std::future<void> result;
};

Job::Job() = default;
Job::Job(Job&&) noexcept = default;
Job& Job::operator=(Job&&) noexcept = default;
Job::~Job() = default;

Job::Job(std::function<void()> work) : running(std::make_unique<Running>()) {
    const auto task = std::make_shared<std::packaged_task<void()>>(std::move(work));
    running->result = task->get_future();
    if (runImmediately) {
        (*task)();
    } else {
        // Enqueued work gets a thread even on one core, so a job that is only polled still finishes.
        tbb::this_task_arena::enqueue([task] { (*task)(); });
    }
}

bool Job::IsCompleted() const {
    return !running || running->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void Job::Complete() {
    if (const auto finishing = std::move(running)) finishing->result.get();
}

Job Jobs::Schedule(std::function<void()> work) {
    return Job(std::move(work));
}

void Jobs::ParallelFor(int count, const std::function<void(int)>& work) {
    tbb::parallel_for(0, count, work);
}

void Jobs::SetImmediate(bool immediate) {
    runImmediately = immediate;
}

}  // namespace qh
