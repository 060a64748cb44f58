#pragma once

#include <chrono>

namespace qh {

/// The places in a frame at which the engine's systems run, in order.
enum class Phase {
    Devices,
    NetworkDispatch,
    // Starts, and then for each physics step OnPhysicsStep and:
    Physics,
    // Tweens.
    Flows,
    // OnFrame, timed calls, routines.
    Navigation,
    Animation,
    // OnLateFrame.
    Solvers,
    NetworkSend,
    Draw,
    // End-of-frame routines, destroys, scene loads.
    Shutdown,  ///< once, after the last object has been destroyed, and in reverse order
};

namespace Frame {

/// Systems of one phase run in the order in which they were added.
void Add(Phase phase, void (*system)());

/// Runs one frame, `realSecs` after the last.
void Step(float realSecs);

/// When the running frame last went on from one system to the next, readable from any thread: a frame whose progress
/// stands still for long is stuck, however long a slow one takes.
std::chrono::steady_clock::time_point LastProgress();

}  // namespace Frame

/// The process as the game sees it.
namespace Application {

/// Asks the main loop to end after this frame.
void Quit();
/// The same, and the process then exits non-zero: the game cannot go on.
void QuitFailing();
bool IsQuitRequested();
bool HasFailed();
/// True from the quit hooks on.
bool IsQuitting();

/// Runs the pause or focus hooks, when the state changes.
void SetPaused(bool paused);
void SetFocused(bool focused);

/// Runs the quit hooks, destroys every object and stops the systems.
void Shutdown();

}  // namespace Application

}  // namespace qh
