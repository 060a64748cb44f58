#pragma once

#include "engine/scene/component.h"
#include "engine/voice/local_voice.h"

namespace qh {

/// Beside the Recorder, puts a gain stage in front of each voice that it starts.
class MicrophoneAmplifier : public Component, public LocalVoiceListener {
public:
    /// Both stages clip, and leave a frame alone while the gain is within 1% of 1.
    class FloatAmplifier final : public VoiceProcessor<float> {
    public:
        void SetAmplification(float value);
        void Process(std::span<float> frame) override;

    private:
        float amplification = 1.0f;
    };

    class ShortAmplifier final : public VoiceProcessor<int16_t> {
    public:
        void SetAmplification(float value);
        void Process(std::span<int16_t> frame) override;

    private:
        float amplification = 1.0f;
        int amplificationScale = 1000;  ///< thousandths
    };

    static void Describe(Type<MicrophoneAmplifier>& type);

    void VoiceCreated(LocalVoice& voice) override;
    /// Hands the gain to the stages that exist. Without this, a change counts from the next voice on.
    void ApplyAmplification();

    static inline bool VerboseLogging = false;
    float defaultAmplification = 1.0f;
    float standaloneAmplification = 1.0f;  ///< on a stand-alone headset

private:
    std::shared_ptr<FloatAmplifier> floatAmplifier;
    std::shared_ptr<ShortAmplifier> shortAmplifier;
};

}  // namespace qh
