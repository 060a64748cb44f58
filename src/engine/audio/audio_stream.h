#pragma once

#include <span>
#include <vector>

namespace qh {

/// Mono samples at Audio::kSampleRate that an AudioSource plays as they arrive. It is silent while it has none.
class AudioStream {
public:
    /// Appends samples. When more than a second is waiting, the oldest are dropped.
    void Write(std::span<const float> samples);
    /// How many have been written and not yet heard. Keep some 3,000 ahead, for the device takes them in gulps.
    int Buffered() const { return int(waiting.size()) + onDevice; }
    /// Drops those that the device does not have yet.
    void Clear() { waiting.clear(); }

private:
    friend class Playback;

    std::vector<float> waiting;
    int onDevice = 0;
};

}  // namespace qh
