#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

class Reader;

/// A recording, mono or stereo. Content names one by its path below sounds/: "guns/ricochet". One from a file holds
/// its samples only once something asks for them, as a voice does when it first plays it: a level names many more
/// sounds than a run plays, and a run without a device plays none.
class AudioClip {
public:
    AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate, int channels = 1);
    /// Of that content file, whose recording has this many frames.
    AudioClip(std::string name, std::string file, size_t frames, int sampleRate, int channels);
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
    float Length() const { return float(frames) / float(sampleRate); }
    bool IsEmpty() const { return frames == 0; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    /// The channels take turns. Reads them from the file the first time.
    std::span<const int16_t> Samples() const;

private:
    friend class DeviceVoice;

    std::string name;
    std::string file;  ///< Empty when the samples came with the clip.
    mutable std::once_flag read;
    mutable std::vector<int16_t> samples;
    size_t frames;
    int sampleRate;
    int channels;
    mutable uint32_t deviceBuffer = 0;
};

}  // namespace qh
