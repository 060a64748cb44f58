#pragma once

#include <functional>
#include <memory>

namespace qh {

/// Work on another thread, which must touch no object, component or Ref. Dropping or replacing a Job waits for it.
class Job {
public:
    /// No work: already complete.
    Job();
    explicit Job(std::function<void()> work);
    Job(Job&&) noexcept;
    Job& operator=(Job&&) noexcept;
    ~Job();

    /// Whether Complete would return without waiting.
    bool IsCompleted() const;
    /// Waits for the work, and throws what it threw.
    void Complete();

private:
    struct Running;
    std::shared_ptr<Running> running;  ///< shared with the worker that runs it
};

namespace Jobs {

[[nodiscard]] Job Schedule(std::function<void()> work);
/// While set, a job finishes inside Schedule, so that a run on simulated time repeats exactly.
void SetImmediate(bool immediate);

}  // namespace Jobs
}  // namespace qh
