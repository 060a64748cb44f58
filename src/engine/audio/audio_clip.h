#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

class Reader;

/// A recording, mono or stereo. Content names one by its path below sounds/: "guns/ricochet".
class AudioClip {
public:
    AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate, int channels = 1);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    static std::shared_ptr<AudioClip> Load(const Reader& reader);
    static bool Exists(std::string_view path);
    /// The shared clip of a WAV or Ogg file; null if there is none, a ContentError if it is broken.
    static std::shared_ptr<AudioClip> Find(std::string_view path);

    /// The file's name, without folder or extension.
    const std::string& Name() const { return name; }
    /// In seconds.
    float Length() const {
        const size_t frames = samples.size() / size_t(channels);
        return float(frames) / float(sampleRate);
    }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    /// The channels take turns.
    std::span<const int16_t> Samples() const { return samples; }

private:
    friend class DeviceVoice;

    std::string name;
    std::vector<int16_t> samples;
    int sampleRate;
    int channels;
    mutable uint32_t deviceBuffer = 0;
};

}  // namespace qh
