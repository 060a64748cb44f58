#pragma once

namespace qh::Time {

/// Game seconds, which follow the time scale; exactly 0 in the first frame.
float Now();
/// Game seconds of this frame; may be 0. Inside a physics step it is the step.
float Delta();
float SmoothDelta();
float SinceSceneLoad();

float UnscaledNow();
float UnscaledDelta();

/// Seconds since the start as of this frame, never clamped and always above 0.
float Real();

float Scale();
void SetScale(float scale);

constexpr float kFrameStep = 1.0f / 72.0f;
constexpr float kPhysicsStep = 1.0f / 90.0f;

/// 1 in the first frame.
int FrameCount();

/// The same clocks without the rounding of a float, for waits that may start hours into a run.
double PreciseNow();
double PreciseReal();

}  // namespace qh::Time
