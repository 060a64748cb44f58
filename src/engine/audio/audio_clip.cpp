/*
 * Turns Ogg and WAV files into clips of 16-bit samples. Find decodes a file to check it and learn
 * its length, then throws the samples away; Samples decodes it again when they are first asked
 * for. Clips of the same file are shared for as long as someone holds one.
 */
#include "engine/audio/audio_clip.h"

#include <SDL_audio.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/audio/internal/device.h"
#include "engine/base/text/log.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/types/reader.h"

namespace qh {
namespace {

// A decoder that fails returns this with no samples, which Find refuses and Samples replaces with
// silence.
struct Decoded {
    std::vector<int16_t> samples;
    int sampleRate = 0;
    int channels = 0;
};

Decoded DecodeWav(std::string_view bytes) {
    SDL_AudioSpec format;
    Uint8* data = nullptr;
    Uint32 size = 0;
    // The 1 has SDL close the stream itself, also when loading fails.
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &format, &data, &size)) return {};
    const std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owner(data, SDL_FreeWAV);

    SDL_AudioCVT conversion;
    // Only the sample format changes; channels and rate stay. Zero means that nothing needs
    // converting and is no error.
    if (SDL_BuildAudioCVT(&conversion, format.format, format.channels, format.freq, AUDIO_S16SYS, format.channels,
                          format.freq) < 0) {
        return {};
    }
    // SDL converts in place, so the buffer must hold the largest stage, not just the result. 1000
    // bytes of 8-bit sound with a multiplier of 2 need 1000 samples; the added 1 rounds an odd
    // byte count up.
    std::vector<int16_t> samples((size_t(size) * conversion.len_mult + 1) / sizeof(int16_t));
    conversion.buf = reinterpret_cast<Uint8*>(samples.data());
    conversion.len = int(size);
    std::copy_n(data, size, conversion.buf);
    if (SDL_ConvertAudio(&conversion) < 0) return {};
    // Floats shrink: 4000 bytes become 2000, so 1000 samples remain of the 2000 allotted.
    samples.resize(conversion.len_cvt / sizeof(int16_t));
    return {std::move(samples), format.freq, format.channels};
}

Decoded DecodeOgg(std::string_view bytes) {
    Decoded decoded;
    short* data = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                                &decoded.channels, &decoded.sampleRate, &data);
    if (frames < 0) return {};
    // The count is per channel: 100 stereo frames are 200 samples.
    decoded.samples.assign(data, data + size_t(frames) * decoded.channels);
    std::free(data);
    return decoded;
}

/// Empty if there is none.
std::string FileOf(std::string_view path) {
    // Ogg wins where both files exist.
    for (const char* extension : {"ogg", "wav"}) {
        std::string file = fmt::format("sounds/{}.{}", path, extension);
        if (Content::Exists(file)) return file;
    }
    return {};
}

Decoded Decode(const std::string& file) {
    const std::string bytes = Content::ReadFile(file);
    return file.ends_with(".ogg") ? DecodeOgg(bytes) : DecodeWav(bytes);
}

}  // namespace

// `frames` reads the member, since the parameter has been moved from by then; this needs `samples`
// to stay declared before `frames` in the class.
AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate, int channels)
    : name(std::move(name)),
      samples(std::move(samples)),
      frames(this->samples.size() / size_t(channels)),
      sampleRate(sampleRate),
      channels(channels) {
    // Uses up the flag, so that Samples does not try to read a file for a clip that has none.
    std::call_once(read, [] {});
}

AudioClip::AudioClip(std::string name, std::string file, size_t frames, int sampleRate, int channels)
    : name(std::move(name)), file(std::move(file)), frames(frames), sampleRate(sampleRate), channels(channels) {}

std::span<const int16_t> AudioClip::Samples() const {
    // Threads that ask at the same time wait for one decoding. The outcome is final: after a
    // failure the silence stays and the file is not tried again.
    std::call_once(read, [this] {
        Decoded decoded;
        try {
            // A read error leaves `decoded` empty, so it ends in the same branch as a changed
            // file.
            decoded = Decode(file);
        } catch (const ContentError&) {
        }
        // Length and the frame count were fixed when the clip was found, so other samples would
        // contradict them. The silence below has the promised size for that reason.
        if (decoded.samples.size() == frames * size_t(channels) && decoded.channels == channels &&
            decoded.sampleRate == sampleRate) {
            samples = std::move(decoded.samples);
        } else {
            Log::Error("[Audio] {} is not the recording that it was when it loaded; it plays as silence.", file);
            samples.assign(frames * size_t(channels), 0);
        }
    });
    return samples;
}

AudioClip::~AudioClip() {
    AudioDevice::FreeBuffer(deviceBuffer);
}

std::shared_ptr<AudioClip> AudioClip::Load(const Reader& reader) {
    std::shared_ptr<AudioClip> clip = Find(reader.Text());
    if (!clip) reader.Fail(fmt::format("there is no clip '{}'", reader.Text()));
    return clip;
}

bool AudioClip::Exists(std::string_view path) {
    return !FileOf(path).empty();
}

std::shared_ptr<AudioClip> AudioClip::Find(std::string_view path) {
    // Weak, so the table keeps no clip alive; once the last holder lets go, the next Find decodes
    // the file again.
    static std::map<std::string, std::weak_ptr<AudioClip>> loaded;
    const std::string file = FileOf(path);
    if (file.empty()) return nullptr;
    if (std::shared_ptr<AudioClip> clip = loaded[file].lock()) return clip;

    // Decoded whole once here, so that a broken file is found as the content that names it loads; the samples are
    // read again when they are wanted.
    const Decoded decoded = Decode(file);
    // Length divides by the rate, so a rate of zero must not get through.
    if (decoded.samples.empty() || decoded.sampleRate <= 0 || decoded.channels > 2) {
        throw ContentError(file + ": not a mono or stereo recording");
    }
    // "guns/ricochet" is named "ricochet". Without a slash, rfind gives npos, and adding 1 wraps
    // to 0, which keeps the whole path.
    auto clip = std::make_shared<AudioClip>(std::string(path.substr(path.rfind('/') + 1)), file,
                                            decoded.samples.size() / size_t(decoded.channels), decoded.sampleRate,
                                            decoded.channels);
    loaded[file] = clip;
    return clip;
}

}  // namespace qh
