#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Makes sounds from short recipes. It uses nothing else of the engine, so only a changed recipe is baked again.
namespace qh::synth {

/// Samples a second of every synthesised sound.
constexpr int kSampleRate = 48000;

/// What a layer starts from, before its filters.
enum class Source { Noise, Rumble, Crackle, Sine, Triangle, Saw, Square, Whistle, Pluck, Metal, Wood };

/// Frequencies in Hz, spread evenly over a layer's sweep and joined by straight lines in pitch. Empty when unused.
using Sweep = std::vector<float>;

/// A slow change of pitch or loudness.
struct Wobble {
    float rate = 0;  ///< Hz
    float depth = 0;
};

/// One note of a tune.
struct Note {
    float start = 0;   ///< beats
    float length = 1;  ///< beats
    float pitch = 0;   ///< Hz
};

/// A source shaped by filters and an envelope, sounded once, several times, or for each note of a tune.
struct Layer {
    Source source = Source::Noise;
    float gain = 1;  ///< the layer's peak, against the other layers'
    float at = 0;    ///< seconds before it starts

    float attack = 0.0005f;  ///< seconds
    float hold = 0;          ///< seconds at full level
    float decay = 0;         ///< seconds to fall by 60 dB; without one, the layer lasts for the whole sound

    Sweep pitch;  ///< for Crackle, pops a second
    Sweep lowpass, highpass, bandpass;
    float resonance = 0.7f;  ///< Q of the low and band pass
    float sweep = 0;         ///< seconds that the sweeps take; 0 is the layer's length
    std::string vowels;      ///< of "aeiou": the mouth that the sound passes through, swept like the rest
    float drive = 0;         ///< distortion; 1 is warm, 10 is torn

    Wobble vibrato;  ///< regular, in semitones
    Wobble wander;   ///< random, in semitones; moves the filters too
    Wobble tremolo;  ///< regular, 0 to 1
    Wobble flutter;  ///< random, 0 to 1

    int repeat = 1;
    float every = 0;    ///< seconds between repeats
    float scatter = 0;  ///< 0 to 1: how much repeats differ in time, pitch and level

    std::vector<Note> notes;
    float tuneBeats = 0;  ///< length of the tune, closing rests included; it repeats to fill the sound
    float legato = 0;     ///< the part of each note that is held
    float slide = 0;      ///< seconds to glide from the previous note
    float strum = 0;      ///< seconds between the notes of a chord
};

/// An echo or a room.
struct Space {
    float seconds = 0;  ///< between echoes, or for a room to fall by 60 dB
    float level = 0;
};

/// Everything needed to make one sound.
struct Recipe {
    std::string name;
    float seconds = 1;
    float tempo = 120;  ///< beats a minute
    bool loop = false;
    int takes = 1;  ///< how many slightly different clips to make
    float drive = 0;
    Space echo, reverb;
    std::vector<Layer> layers;
};

/// The recipes in the JSON of a sound group. Throws std::runtime_error, naming the path, at a mistake.
std::vector<Recipe> ReadRecipes(std::string_view json);

}  // namespace qh::synth
