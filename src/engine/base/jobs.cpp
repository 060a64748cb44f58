#include "engine/base/jobs.h"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <atomic>
#include <future>
#include <thread>

namespace qh {
namespace {

std::atomic<bool> runImmediately = false;

// The job library is not built for the thread sanitizer, which so cannot see its queue hand work over and reports
// every job as a race. Under the sanitizer each job gets a thread of its own instead, whose start it does see.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QH_JOBS_ON_THREADS 1
#endif
#endif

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
#ifdef QH_JOBS_ON_THREADS
        std::thread([task] { (*task)(); }).detach();
#else
        // Enqueued work gets a thread even on one core, so a job that is only polled still finishes.
        tbb::this_task_arena::enqueue([task] { (*task)(); });
#endif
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
