#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qh {

/// Changes each recorded frame in place, before it is measured and sent. `Sample` is float or int16_t.
template <class Sample>
class VoiceProcessor {
public:
    virtual ~VoiceProcessor() = default;
    virtual void Process(std::span<Sample> frame) = 0;
};

enum class SampleType { Float, Short };

/// One outgoing stream of speech, from a recorder's initialisation to its next.
class LocalVoice {
public:
    explicit LocalVoice(SampleType sampleType) : sampleType(sampleType) {}

    /// Only the pre-processors of this type run.
    SampleType GetSampleType() const { return sampleType; }
    void AddPreProcessor(std::shared_ptr<VoiceProcessor<float>> added) { floatChain.push_back(std::move(added)); }
    void AddPreProcessor(std::shared_ptr<VoiceProcessor<int16_t>> added) { shortChain.push_back(std::move(added)); }

    /// Takes one frame through the pre-processors, in the order in which they were added.
    void PreProcess(std::span<float> frame);

private:
    SampleType sampleType;
    std::vector<std::shared_ptr<VoiceProcessor<float>>> floatChain;
    std::vector<std::shared_ptr<VoiceProcessor<int16_t>>> shortChain;
    std::vector<int16_t> shorts;
};

/// For a component beside a Recorder.
class LocalVoiceListener {
public:
    virtual ~LocalVoiceListener() = default;
    /// Called on a disabled component too.
    virtual void VoiceCreated(LocalVoice& voice) = 0;
};

}  // namespace qh
