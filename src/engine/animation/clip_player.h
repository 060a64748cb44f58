#pragma once

#include <memory>
#include <vector>

#include "engine/animation/pose_mixer.h"
#include "engine/scene/component.h"

namespace qh {

/// Plays one clip at a time on the objects below it, for doors, cards and targets that need no state machine.
/// When a clip ends or is stopped they stay as they are. An unknown name gives false and changes nothing.
class ClipPlayer : public Component {
public:
    static void Describe(Type<ClipPlayer>& type);

    /// `clip` or one of `clips`, or null.
    std::shared_ptr<AnimationClip> FindClip(std::string_view name) const;

    /// From the start, or with a negative speed back from the end.
    bool Play(std::string_view name, float speed = 1.0f);
    bool CrossFade(std::string_view name, float secs = 0.3f);
    void Stop();
    bool IsPlaying() const { return current.clip != nullptr; }
    /// Poses the objects at once, without playing and without events.
    bool Sample(std::string_view name, float normalizedTime);

    /// The frame does this for an enabled player.
    void Step(float secs);

    std::shared_ptr<AnimationClip> clip;  ///< the default one
    std::vector<std::shared_ptr<AnimationClip>> clips;
    bool playAutomatically = false;  ///< `clip`, each time this is enabled

private:
    struct Cursor {
        void Advance(float secs);

        std::shared_ptr<AnimationClip> clip;
        double phase = 0.0;
        float speed = 1.0f;
    };

    void OnEnable() override;

    std::shared_ptr<AnimationClip> BindClip(std::string_view name);
    void Pose();

    PoseMixer mixer;
    Cursor current;
    Cursor previous;  ///< what a cross-fade starts from: the clip before, playing on or as it was left
    float fadeSecs = 0.0f;
    float fadedSecs = 0.0f;
};

}  // namespace qh
