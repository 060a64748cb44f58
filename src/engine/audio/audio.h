#pragma once

#include <span>

#include "engine/base/math/math.h"
#include "engine/base/ref.h"

namespace qh {

class Object;

/// Registers the sound components and the frame step. Until a device is opened, sounds play unheard.
void InstallAudio();

namespace Audio {

/// Samples a second of the output, the microphone and streams.
constexpr int kSampleRate = 48000;

/// Opens the system's sound device and switches to real microphones. Without one it logs a line and gives false.
bool OpenSpeakers();
/// Opens a device that mixes only when RenderLoopback asks it to.
bool OpenLoopback();
/// Mixes the next frames: x is the left ear, y the right.
void RenderLoopback(std::span<Vec2> frames);

/// Scales everything that is heard; 0 to 1.
float MasterVolume();
void SetMasterVolume(float volume);

/// The object of the AudioListener that was enabled last, or null.
Ref<Object> Listener();

}  // namespace Audio
}  // namespace qh
