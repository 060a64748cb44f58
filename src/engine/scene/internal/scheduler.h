#pragma once

namespace qh {

enum class RoutinePass { Frame, PhysicsStep, EndOfFrame };

void ResumeRoutines(RoutinePass pass);
void DropAllRoutines();
void AdvanceTweens();

/// The calls that components have asked for with CallAfter.
class TimedCalls {
public:
    static void RunDue();
};

}  // namespace qh
