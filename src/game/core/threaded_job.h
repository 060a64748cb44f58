#pragma once

#include <atomic>
#include <thread>

#include "engine/scene/routine.h"

namespace qh {

/// Work on a thread of its own, which the main thread polls. A subclass whose ThreadFunction uses its own members
/// calls Join in its destructor.
class ThreadedJob {
public:
    virtual ~ThreadedJob() { Join(); }

    virtual void Start();
    /// Asks the worker to stop and waits for it; the job never becomes done.
    virtual void Abort();
    /// Once the job is done, each call runs Finished and gives true.
    virtual bool Update();

    bool Started() const { return started; }
    bool done() const { return m_isDone; }

protected:
    /// On the worker. Long work returns once StopRequested holds.
    virtual void ThreadFunction() {}
    virtual void Finished() {}

    bool StopRequested() const { return stopRequested; }
    void Join();

private:
    void Run();

    std::atomic<bool> started = false;
    std::atomic<bool> m_isDone = false;
    std::atomic<bool> stopRequested = false;
    std::thread worker;
};

namespace Coroutines {

/// Unlike RealSeconds, a time of 0 or less does not wait at all.
Routine WaitForRealSeconds(float time);

}  // namespace Coroutines

}  // namespace qh
