#pragma once

#include <span>
#include <string>

namespace qh {

/// Where a Recorder gets its samples. It is read on the main thread, and destroyed when the recording ends.
class AudioReader {
public:
    virtual ~AudioReader() = default;

    /// True only when all of `frame` holds new samples.
    virtual bool Read(std::span<float> frame) = 0;
    /// A recorder takes only mono at Audio::kSampleRate.
    virtual int SamplingRate() const = 0;
    virtual int Channels() const = 0;
    /// Empty, or why this reader cannot read.
    virtual std::string Error() const { return {}; }
};

}  // namespace qh
