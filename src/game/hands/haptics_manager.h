#pragma once

#include <unordered_map>

#include "engine/base/math/random.h"
#include "engine/scene/component.h"
#include "engine/xr/haptics.h"

namespace qh {

class AudioClip;

/// A named vibration: the loudness of a sound.
struct HapticsClip {
    static void Describe(Type<HapticsClip>& type);

    std::string name;  ///< its case does not count
    std::shared_ptr<AudioClip> audioClip;
};

/// Vibrates the two hand controllers. Without a manager in the scene, every call does nothing.
class HapticsManager : public Component {
public:
    static void Describe(Type<HapticsManager>& type);

    /// Replaces what plays, or mixes into it. An unknown name plays nothing, nor does any during a procedural buzz.
    static void PlayHaptics(std::string_view name, Controller controller, bool blendMix = false);
    /// A buzz that follows a held part: its motion when `accumulateDelta` is set, else the changes in that.
    static void StartProceduralHaptics(Controller controller, bool accumulateDelta);
    /// Every frame of the buzz, with the metres that the part has moved.
    static void UpdateHaptics(Controller controller, float deltaMagnitude);
    static void StopHaptics(Controller controller);
    /// The loudness of a sound, as a vibration.
    static HapticSamples VibrationOf(const AudioClip& clip);

    std::vector<HapticsClip> haptics;
    std::shared_ptr<AudioClip> defaultHapticsClip;  ///< for an entry without a sound

private:
    struct Buzz {
        bool procedural = false;
        bool accumDelta = false;
        float prevDeltaMag = 0.0f;
        HapticSamples proceduralClip;
    };

    static constexpr float RETRY_SECONDS = 5.0f;

    /// Null without a manager, and for a remote.
    static Buzz* BuzzOf(Controller controller);

    void OnCreate() override { TryInitHaptics(); }
    void TryInitHaptics();
    void InitHaptics();
    void BuildBurst(HapticSamples& clip, float change, float speed);

    static inline Ref<HapticsManager> theHapticsManager;
    static inline int retryCount = 3;

    std::unordered_map<std::string, HapticSamples> lookup;
    Buzz left;
    Buzz right;
    RandomGenerator rand;
};

}  // namespace qh
