/*
 * Keeps the game, unscaled and real clocks as one set of file-wide values, written through Clock
 * and read through Time. BeginFrame moves the clocks and adds the frame's game time to a physics
 * debt. NextPhysicsStep then pays that debt in fixed steps and is to be called until it returns
 * false, which also turns Delta back to the frame's length.
 */
#include "engine/scene/time.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/internal/clock.h"

namespace qh {
namespace {

// After a hitch the game falls behind; catching up would cause the next one.
constexpr float kLongestFrame = 1.0f / 3.0f;
constexpr float kSmoothing = 0.2f;

double now = 0;
double unscaledNow = 0;
double real = 0.001;
double sceneLoadedAt = 0;
double physicsOwed = 0;
float delta = Time::kFrameStep;
float unscaledDelta = Time::kFrameStep;
float smoothDelta = Time::kFrameStep;
float scale = 1.0f;
int frameCount = 0;
bool inPhysicsStep = false;

}  // namespace

float Time::Now() {
    return static_cast<float>(now);
}

float Time::Delta() {
    return inPhysicsStep ? kPhysicsStep : delta;
}

float Time::SmoothDelta() {
    return smoothDelta;
}

float Time::SinceSceneLoad() {
    return static_cast<float>(now - sceneLoadedAt);
}

float Time::UnscaledNow() {
    return static_cast<float>(unscaledNow);
}

float Time::UnscaledDelta() {
    return unscaledDelta;
}

float Time::Real() {
    return static_cast<float>(real);
}

float Time::Scale() {
    return scale;
}

void Time::SetScale(float value) {
    // Clamping would let NaN through, so NaN and infinity leave the old scale.
    if (std::isfinite(value)) scale = std::clamp(value, 0.0f, 100.0f);
}

int Time::FrameCount() {
    return frameCount;
}

double Time::PreciseNow() {
    return now;
}

double Time::PreciseReal() {
    return real;
}

void Clock::BeginFrame(float realSecs) {
    // A hitch of 0.5 s counts as 1/3 s here, while `real` takes the full 0.5.
    unscaledDelta = std::min(realSecs, kLongestFrame);
    delta = unscaledDelta * scale;
    smoothDelta += (delta - smoothDelta) * kSmoothing;
    real += realSecs;
    physicsOwed += delta;
    // The clocks stand still in the first frame, though its delta is already owed to physics.
    if (frameCount++ == 0) return;
    now += delta;
    unscaledNow += unscaledDelta;
}

bool Clock::NextPhysicsStep() {
    // Lets a debt that rounding left a hair short still make a step.
    constexpr double kRounding = 1e-7;
    inPhysicsStep = physicsOwed + kRounding >= Time::kPhysicsStep;
    if (inPhysicsStep) physicsOwed -= Time::kPhysicsStep;
    return inPhysicsStep;
}

void Clock::NoteSceneLoad() {
    sceneLoadedAt = now;
}

}  // namespace qh
