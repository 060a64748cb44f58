#pragma once

#include "engine/audio/audio.h"
#include "engine/audio/sound.h"
#include "engine/scene/time.h"
#include "engine/synth/synth.h"
#include "support/stage.h"

namespace qh {

inline std::vector<float> Tone(float frequency, float secs, float level = 0.25f) {
    std::vector<float> samples(size_t(secs * Audio::kSampleRate));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = level * std::sin(2.0f * kPi * frequency * float(i) / Audio::kSampleRate);
    }
    return samples;
}

/// A stage with a listener, a mixer and a few sounds of its own, all of which last one second.
class SoundStage : public Stage {
public:
    SoundStage() {
        Content::AddText("mixer.json", R"({
            "groups": {"All": {"parameter": "all"}, "Effects": {"parent": "All", "parameter": "effects"}},
            "snapshots": {"Plain": {}, "Quiet": {"transitionSecs": 1, "Effects": {"decibels": -20}},
                          "Dull": {"transitionSecs": 0, "All": {"muffle": 1}}}})");
        Content::AddText("sounds/test/beep.wav", synth::EncodeWav(Tone(3000.0f, 1.0f)));
        Content::AddText("sounds/test.json", R"({"mixerGroup": "Effects", "sounds": {
            "beep": {},
            "hum": {"clips": ["test/beep"], "looping": true, "fallOffDistance": 50},
            "alarm": {"clips": ["test/beep"], "priority": "High"}}})");
        beep = SoundRef::Find("test/beep");
        hum = SoundRef::Find("test/hum");
        alarm = SoundRef::Find("test/alarm");
        head = Add(R"({"name": "Head", "AudioListener": {}})");
    }

    /// Runs frames through the loopback device, and gives all that it mixed.
    std::vector<Vec2> Record(float secs) {
        std::vector<Vec2> frames;
        for (int frame = 0; frame < RoundToInt(secs / Time::kFrameStep); ++frame) {
            Step();
            const size_t first = frames.size();
            frames.resize(first + RoundToInt(Time::kFrameStep * Audio::kSampleRate));
            Audio::RenderLoopback(std::span(frames).subspan(first));
        }
        return frames;
    }

    /// The loudness in the left and the right ear, once a change has had time to settle.
    Vec2 Listen() {
        Record(0.05f);
        const std::vector<Vec2> frames = Record(0.1f);
        Vec2 energy;
        for (const Vec2& frame : frames) energy += frame * frame;
        return glm::sqrt(energy / float(frames.size()));
    }

    SoundRef beep, hum, alarm;
    Ref<Object> head;
};

}  // namespace qh
