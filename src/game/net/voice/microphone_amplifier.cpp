/*
 * Scales recorded voice samples by a gain that depends on the device. When a voice is created,
 * VoiceCreated makes the stage that fits its sample type and adds it as a pre-processor;
 * ApplyAmplification then picks the gain and passes it to the stages that exist. The component
 * keeps hold of the stage, so that a later gain can still be handed to it.
 */
#include "game/net/voice/microphone_amplifier.h"

#include "game/app/game_settings.h"

namespace qh {
namespace {

bool IsNeutral(float gain) {
    return gain >= 0.99f && gain <= 1.01f;
}

}  // namespace

void MicrophoneAmplifier::FloatAmplifier::SetAmplification(float value) {
    if (std::exchange(amplification, value) == value) return;
    if (VerboseLogging) Log::Info("[FloatAmplifier] Amplification = {}", value);
}

void MicrophoneAmplifier::FloatAmplifier::Process(std::span<float> frame) {
    if (IsNeutral(amplification)) return;
    for (float& sample : frame) sample = Clamp(sample * amplification, -1.0f, 1.0f);
}

void MicrophoneAmplifier::ShortAmplifier::SetAmplification(float value) {
    if (std::exchange(amplification, value) == value) return;
    // Whole thousandths let Process work in integers: a gain of 1.5 becomes 1500, and a sample of
    // 30000 then gives 45000, which is clipped to 32767.
    amplificationScale = RoundToInt(value * 1000.0f);
    if (VerboseLogging) Log::Info("[ShortAmplifier] Amplification = {}", value);
}

void MicrophoneAmplifier::ShortAmplifier::Process(std::span<int16_t> frame) {
    if (IsNeutral(amplification)) return;
    for (int16_t& sample : frame) {
        // The product needs 64 bits: at a gain of 100 the scale is 100000, and a sample of 32767
        // gives about 3.3 billion, more than 32 signed bits hold.
        sample = int16_t(std::clamp<int64_t>(int64_t{sample} * amplificationScale / 1000, INT16_MIN, INT16_MAX));
    }
}

void MicrophoneAmplifier::Describe(Type<MicrophoneAmplifier>& type) {
    QH_FIELDS(type, defaultAmplification, standaloneAmplification);
}

void MicrophoneAmplifier::VoiceCreated(LocalVoice& voice) {
    // A voice that starts while the component is disabled gets no stage, and enabling the
    // component later does not add one.
    if (!IsEnabled()) return;
    const bool isFloat = voice.GetSampleType() == SampleType::Float;
    if (VerboseLogging) Log::Info("[MicrophoneAmplifier] LocalVoice using {} data.", isFloat ? "float" : "short");
    if (isFloat) {
        floatAmplifier = std::make_shared<FloatAmplifier>();
        voice.AddPreProcessor(floatAmplifier);
    } else {
        shortAmplifier = std::make_shared<ShortAmplifier>();
        voice.AddPreProcessor(shortAmplifier);
    }
    // A new stage starts at a gain of 1, so it needs the configured one at once.
    ApplyAmplification();
}

void MicrophoneAmplifier::ApplyAmplification() {
    const float gain = GameSettings::IsStandaloneHeadset() ? standaloneAmplification : defaultAmplification;
    if (floatAmplifier) floatAmplifier->SetAmplification(gain);
    if (shortAmplifier) shortAmplifier->SetAmplification(gain);
}

}  // namespace qh
