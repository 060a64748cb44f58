#include "engine/base/system/jobs.h"

#include <oneapi/tbb/task_arena.h>

#include <atomic>
#include <exception>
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

// One allocation a job: the work, its end and what it threw.
struct Job::Running {
    void Run() {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done.store(true, std::memory_order_release);
        done.notify_all();
    }
    void Wait() const { done.wait(false, std::memory_order_acquire); }

    std::function<void()> work;
    std::atomic<bool> done = false;
    std::exception_ptr error;
};

Job::Job() = default;
Job::Job(Job&&) noexcept = default;
Job& Job::operator=(Job&& other) noexcept {
    if (running) running->Wait();
    running = std::move(other.running);
    return *this;
}
Job::~Job() {
    if (running) running->Wait();
}

Job::Job(std::function<void()> work) : running(std::make_shared<Running>()) {
    running->work = std::move(work);
    if (runImmediately) {
        running->Run();
    } else {
#ifdef QH_JOBS_ON_THREADS
        std::thread([state = running] { state->Run(); }).detach();
#else
        // Enqueued work gets a thread even on one core, so a job that is only polled still finishes.
        tbb::this_task_arena::enqueue([state = running] { state->Run(); });
#endif
    }
}

bool Job::IsCompleted() const {
    return !running || running->done.load(std::memory_order_acquire);
}

void Job::Complete() {
    const std::shared_ptr<Running> finishing = std::move(running);
    if (!finishing) return;
    finishing->Wait();
    if (finishing->error) std::rethrow_exception(finishing->error);
}

Job Jobs::Schedule(std::function<void()> work) {
    return Job(std::move(work));
}

void Jobs::SetImmediate(bool immediate) {
    runImmediately = immediate;
}

}  // namespace qh
