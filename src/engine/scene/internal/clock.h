#pragma once

/// Moves the clocks that engine/scene/time.h reads.
namespace qh::Clock {

void BeginFrame(float realSecs);

/// Whether another physics step is due in this frame. While it gives true, Time::Delta is the step.
bool NextPhysicsStep();

void NoteSceneLoad();

}  // namespace qh::Clock
