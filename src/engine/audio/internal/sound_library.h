#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/playback.h"
#include "engine/audio/sound.h"

namespace qh {

/// One entry of a sound group's file.
struct SoundDefinition {
    const std::shared_ptr<AudioClip>& Take(size_t index);
    /// A random take, but not the same twice running.
    const std::shared_ptr<AudioClip>& NextTake();

    std::string name;
    const SoundGroup* group = nullptr;
    Playback::Settings settings;
    Vec2 pitchRange{1.0f};
    SoundPriority priority = SoundPriority::Default;
    std::vector<std::string> clipNames;
    std::vector<std::shared_ptr<AudioClip>> clips;  ///< For each name; null until needed.
    size_t lastTake = 0;
};

struct SoundGroup {
    /// Read on first use and kept; null for an unknown name.
    static SoundGroup* Find(std::string_view name);

    int maxPlaying = Sounds::kEmitterCount;
    std::map<std::string, SoundDefinition, std::less<>> sounds;
};

}  // namespace qh
