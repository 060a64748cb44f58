/*
 * Plays vibrations on the hand controllers, either prepared ones by name or bursts made up from
 * the motion of a held part. Once both controllers are connected, InitHaptics converts the sounds
 * into `lookup` and sets `theHapticsManager`, through which the static calls reach their state. A
 * procedural buzz runs from StartProceduralHaptics through an UpdateHaptics each frame to
 * StopHaptics.
 */
#include "game/hands/haptics_manager.h"

#include "engine/audio/audio_clip.h"
#include "engine/base/text/text.h"
#include "engine/xr/headset.h"

namespace qh {
namespace {

// Metres a frame.
constexpr float kLeastChange = 0.0004f;
// A change this large gives full strength; 0.003 gives half.
constexpr float kFullChange = 0.006f;

}  // namespace

HapticSamples HapticsManager::VibrationOf(const AudioClip& clip) {
    std::vector<float> wave;
    wave.reserve(clip.Samples().size());
    for (const int16_t sample : clip.Samples()) wave.push_back(float(sample) / 32768.0f);
    return Haptics::FromAudio(wave, clip.Channels(), clip.SampleRate());
}

void HapticsClip::Describe(Type<HapticsClip>& type) {
    QH_FIELDS(type, name, audioClip);
}

void HapticsManager::Describe(Type<HapticsManager>& type) {
    QH_FIELDS(type, haptics, defaultHapticsClip);
}

void HapticsManager::TryInitHaptics() {
    if (theHapticsManager || retryCount <= 0) return;
    if (Controllers::PairIsConnected()) return InitHaptics();
    // Three tries, five seconds apart. The count is static and never refilled, so after the last
    // failure no later manager tries either.
    if (--retryCount > 0) return CallAfter(RETRY_SECONDS, &HapticsManager::TryInitHaptics);
    Log::Error("[HapticsManager] One or more controllers are not connected.  Haptics will be disabled.");
}

void HapticsManager::InitHaptics() {
    static_assert(Headset::kVersion.major > 1 || Headset::kVersion.minor >= 8, "haptics need version 1.8");
    theHapticsManager = this;
    for (const HapticsClip& entry : haptics) {
        if (!entry.audioClip) Log::Warning("[HapticsManager] clip '{}' missing its audio clip", entry.name);
        const std::shared_ptr<AudioClip>& sound = entry.audioClip ? entry.audioClip : defaultHapticsClip;
        // Of names that differ only in case the first entry wins, as emplace keeps what is there.
        if (sound) lookup.emplace(ToLower(entry.name), VibrationOf(*sound));
    }
}

HapticsManager::Buzz* HapticsManager::BuzzOf(Controller controller) {
    if (!theHapticsManager) return nullptr;
    if (controller == Controller::Left) return &theHapticsManager->left;
    return controller == Controller::Right ? &theHapticsManager->right : nullptr;
}

void HapticsManager::PlayHaptics(std::string_view name, Controller controller, bool blendMix) {
    const Buzz* buzz = BuzzOf(controller);
    if (!buzz || buzz->procedural || name.empty()) return;
    const auto clip = theHapticsManager->lookup.find(ToLower(name));
    if (clip == theHapticsManager->lookup.end()) return;
    (blendMix ? Haptics::Mix : Haptics::Preempt)(controller, clip->second);
}

void HapticsManager::StartProceduralHaptics(Controller controller, bool accumulateDelta) {
    Buzz* buzz = BuzzOf(controller);
    if (!buzz) return;
    buzz->procedural = true;
    buzz->accumDelta = accumulateDelta;
    buzz->prevDeltaMag = 0.0f;
}

void HapticsManager::StopHaptics(Controller controller) {
    Buzz* buzz = BuzzOf(controller);
    if (!buzz) return;
    Haptics::Clear(controller);
    buzz->procedural = false;
}

void HapticsManager::UpdateHaptics(Controller controller, float deltaMagnitude) {
    if (controller != Controller::Left) controller = Controller::Right;
    Buzz* buzz = BuzzOf(controller);
    if (!buzz) return;
    const float change = deltaMagnitude + (buzz->accumDelta ? buzz->prevDeltaMag : -buzz->prevDeltaMag);
    // `prevDeltaMag` moves only with a large enough change, so without accumulation slow drifts
    // add up until they count: from 0.0010, a step to 0.0013 is passed over, but 0.0015 makes a
    // new burst. Otherwise the last burst is sent again.
    if (std::abs(change) > kLeastChange) {
        buzz->prevDeltaMag = deltaMagnitude;
        theHapticsManager->BuildBurst(buzz->proceduralClip, change, Length(Controllers::LocalVelocity(controller)));
    }
    Haptics::Preempt(controller, buzz->proceduralClip);
}

// A part that slows down grates more softly, and the slower the hand, the longer the silence after a burst.
void HapticsManager::BuildBurst(HapticSamples& clip, float change, float speed) {
    const bool slowing = change < 0.0f;
    const float strength = Clamp01(std::abs(change) / kFullChange) * (slowing ? 0.95f : 1.0f);
    clip.resize(slowing ? rand.Range(6, 8) : rand.Range(3, 9));
    for (uint8_t& sample : clip) {
        float grain = rand.Value();
        // Folding the upper grains down keeps a slowing burst within 0.55 of its strength.
        if (slowing && grain > 0.55f) grain -= 0.55f;
        sample = uint8_t(strength * grain * 255.0f);
    }
    // The length of the whole clip: 11 samples with the hand at rest, 6 at a speed of 1, and 1
    // from 2 upwards, where max keeps the grains from being cut off.
    const size_t padded = ToInt(Clamp(10.0f - 5.0f * speed, 0.0f, 10.0f)) + 1;
    clip.resize(std::max(clip.size(), padded));
}

}  // namespace qh
