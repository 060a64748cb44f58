#pragma once

namespace qh {

/// Registers the voice components and their frame steps. It comes after InstallNet.
void InstallVoice();

namespace Voice {

/// Speech is recorded, sent and played in frames of 20 ms, mono, at Audio::kSampleRate.
constexpr int kFrameSamples = 960;
constexpr float kFrameSecs = 0.02f;

}  // namespace Voice
}  // namespace qh
