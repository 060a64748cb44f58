/*
 * Runs ThreadFunction on a worker and raises a flag for Update to poll, so that Finished runs on
 * the polling thread.
 */
#include "game/core/threaded_job.h"

#include "engine/base/text/log.h"

namespace qh {

void ThreadedJob::Start() {
    // Assigning over a std::thread that is still joinable ends the program, so an earlier worker
    // is joined first.
    Join();
    stopRequested = false;
    started = true;
    worker = std::thread(&ThreadedJob::Run, this);
}

void ThreadedJob::Abort() {
    Log::Info("abort");
    Join();
}

bool ThreadedJob::Update() {
    if (!done()) return false;
    Finished();
    return true;
}

void ThreadedJob::Join() {
    stopRequested = true;
    if (worker.joinable()) worker.join();
}

void ThreadedJob::Run() {
    ThreadFunction();
    if (!stopRequested) m_isDone = true;
}

Routine Coroutines::WaitForRealSeconds(float time) {
    if (time > 0.0f) co_await RealSeconds(time);
}

}  // namespace qh
