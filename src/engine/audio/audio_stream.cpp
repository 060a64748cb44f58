/*
 * Appends incoming samples to the waiting ones and cuts the front, leaving at most
 * Audio::kSampleRate of them.
 */
#include "engine/audio/audio_stream.h"

#include "engine/audio/audio.h"

namespace qh {

void AudioStream::Write(std::span<const float> samples) {
    waiting.insert(waiting.end(), samples.begin(), samples.end());
    if (std::ssize(waiting) > Audio::kSampleRate) waiting.erase(waiting.begin(), waiting.end() - Audio::kSampleRate);
}

}  // namespace qh
