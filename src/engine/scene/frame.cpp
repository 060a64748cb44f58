/*
 * Runs a frame as a fixed sequence of system phases, component hooks, tweens, timed calls and
 * routines, and keeps the quit, pause and focus state. The helpers Run and Resume note the time
 * after their work, which LastProgress reads from other threads. Shutdown goes from quit hooks
 * through the destruction of objects to the systems.
 */
#include "engine/scene/frame.h"

#include "engine/scene/internal/clock.h"
#include "engine/scene/internal/hook_list.h"
#include "engine/scene/internal/lifecycle.h"
#include "engine/scene/internal/loading.h"
#include "engine/scene/internal/scheduler.h"

#include <atomic>

namespace qh {
namespace {

std::array<std::vector<void (*)()>, static_cast<size_t>(Phase::Shutdown) + 1> systems;
bool quitRequested = false;
bool failed = false;
bool quitting = false;
bool isPaused = false;
bool isFocused = true;
// Relaxed order is enough, as no other data is published through this number.
std::atomic<std::chrono::steady_clock::rep> progress = 0;

void Progress() {
    progress.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void Run(Phase phase) {
    for (void (*system)() : systems[static_cast<size_t>(phase)]) {
        Guarded(nullptr, system);
        Progress();
    }
}

void Run(HookList& hooks) {
    // Components enabled since the last pass get OnStart here, and so before their first hook.
    Lifecycle::RunStarts();
    hooks.Run();
    Progress();
}

void Resume(RoutinePass pass) {
    ResumeRoutines(pass);
    Progress();
}

}  // namespace

void Frame::Add(Phase phase, void (*system)()) {
    auto& list = systems[static_cast<size_t>(phase)];
    // Shutdown systems added as A, B, C run as C, B, A, so a later one can still rely on those
    // before it.
    list.insert(phase == Phase::Shutdown ? list.begin() : list.end(), system);
}

void Frame::Step(float realSecs) {
    Progress();
    Clock::BeginFrame(realSecs);
    Run(Phase::Devices);
    Run(Phase::NetworkDispatch);
    // In a frame without a physics step, no other call would run the waiting starts before the
    // tweens and flows.
    Lifecycle::RunStarts();
    while (Clock::NextPhysicsStep()) {
        Run(HookList::physicsStep);
        Run(Phase::Physics);
        Resume(RoutinePass::PhysicsStep);
    }
    AdvanceTweens();
    Run(Phase::Flows);
    Run(HookList::frame);
    TimedCalls::RunDue();
    Resume(RoutinePass::Frame);
    Run(Phase::Navigation);
    Run(Phase::Animation);
    Run(HookList::lateFrame);
    Run(Phase::Solvers);
    Run(Phase::NetworkSend);
    Run(Phase::Draw);
    Resume(RoutinePass::EndOfFrame);
    // This frees destroyed components, so it must come after the frame's hooks and routines.
    Lifecycle::CollectGarbage();
    AdvanceSceneLoads();
}

std::chrono::steady_clock::time_point Frame::LastProgress() {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(progress.load(std::memory_order_relaxed)));
}

void Application::Quit() {
    quitRequested = true;
}

void Application::QuitFailing() {
    quitRequested = failed = true;
}

bool Application::IsQuitRequested() {
    return quitRequested;
}

bool Application::HasFailed() {
    return failed;
}

bool Application::IsQuitting() {
    return quitting;
}

void Application::SetPaused(bool paused) {
    // The new state is stored before the hooks run, so a hook that sets the same state again
    // triggers nothing.
    if (std::exchange(isPaused, paused) != paused) Lifecycle::NotifyPause(paused);
}

void Application::SetFocused(bool focused) {
    if (std::exchange(isFocused, focused) != focused) Lifecycle::NotifyFocus(focused);
}

void Application::Shutdown() {
    // A quit or destroy hook that calls Shutdown again returns here.
    if (std::exchange(quitting, true)) return;
    Lifecycle::NotifyQuit();
    DestroyRoots(true);
    DropAllRoutines();
    DropAllTemplates();
    Lifecycle::CollectGarbage();
    Run(Phase::Shutdown);
}

}  // namespace qh
