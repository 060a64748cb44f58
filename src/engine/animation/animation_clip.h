#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_event.h"

namespace qh {

/// How far an object is from its rest pose: moved in its parent's space, turned and scaled in its own.
struct PoseOffset {
    Vec3 position = kZero;
    Quat rotation = kIdentity;
    Vec3 scale = kOne;
};

/// Which parts of an object's pose are animated.
struct PoseChannels {
    void Add(PoseChannels other) {
        position |= other.position;
        rotation |= other.rotation;
        scale |= other.scale;
    }

    bool position = false;
    bool rotation = false;
    bool scale = false;
};

/// A move of the whole model, in its own space.
struct RootMotion {
    Vec3 move = kZero;
    float turn = 0.0f;  ///< degrees about y
};

/// The motion of some named objects. A phase is a time in lengths of the clip, which runs on past 1.
struct AnimationClip {
    struct Track {
        std::string target;  ///< the name of an object below the player, or "." for the player's own
        PoseChannels channels;
    };
    struct RootKey {
        float phase = 0.0f;
        RootMotion sinceStart;
    };

    /// A recipe written in place, or the name of one: "Humanoid/Walk" is the clip Walk of animations/Humanoid.json.
    static std::shared_ptr<AnimationClip> Load(const Reader& reader);

    /// Where in [0, 1] a phase falls.
    float Wrap(double phase) const;
    RootMotion RootMotionBetween(double from, double to) const;
    /// Appends the events from the phase `from` up to but without `to`. An end at which the clip stops is included.
    void CollectEvents(double from, double to, std::vector<const AnimationEvent*>& passed) const;

    std::string name;
    float length = 1.0f;  ///< seconds, above 0
    bool loop = false;
    std::vector<Track> tracks;
    int frameCount = 0;              ///< at least 2, evenly spaced from start to end
    std::vector<PoseOffset> frames;  ///< for each frame, one for each track
    std::vector<RootKey> rootKeys;   ///< none, or in order from phase 0 to phase 1
    std::vector<AnimationEvent> events;
};

}  // namespace qh
