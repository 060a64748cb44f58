#pragma once

#include <string_view>

namespace qh {

class Reader;

/// A group of content/mixer.json, through which sounds reach the listener. A sound without one goes there directly.
struct MixerGroup {
    static MixerGroup Read(const Reader& reader);
    /// None for an unknown name.
    static MixerGroup Find(std::string_view name);

    explicit operator bool() const { return index >= 0; }
    friend bool operator==(MixerGroup, MixerGroup) = default;

    int index = -1;
};

/// A named setting of all the groups, such as "Death".
struct MixerSnapshot {
    static MixerSnapshot Read(const Reader& reader);
    /// None for an unknown name.
    static MixerSnapshot Find(std::string_view name);

    explicit operator bool() const { return index >= 0; }
    friend bool operator==(MixerSnapshot, MixerSnapshot) = default;

    int index = -1;
};

namespace Mixer {

/// At or below this a group is silent.
constexpr float kSilenceDb = -80.0f;

/// Sets the volume that a group exposes under this name. It adds to what the snapshot says. False for an unknown name.
bool SetParameter(std::string_view name, float decibels);
/// 0 for an unknown name.
float Parameter(std::string_view name);

/// Moves to the snapshot over its transition time. None does nothing.
void SetSnapshot(MixerSnapshot snapshot);
/// At first, the first of the file.
MixerSnapshot ActiveSnapshot();
/// Lays a second snapshot over the active one, at once; an `amount` of 0 takes it away.
void BlendSnapshot(MixerSnapshot snapshot, float amount);

/// What a group and those above it do to a sound now.
struct Effect {
    float gain = 1.0f;
    float muffle = 0.0f;  ///< 0 is clear, 1 is as through a wall.
};
Effect EffectOf(MixerGroup group);

}  // namespace Mixer
}  // namespace qh
