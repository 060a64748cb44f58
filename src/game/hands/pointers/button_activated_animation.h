#pragma once

#include "engine/scene/component.h"

namespace qh {

struct AnimationClip;
class ClipPlayer;

/// Plays a clip of the object's clip player when a button goes down, and ignores the button until the clip is over.
class ButtonActivatedAnimation : public Component {
public:
    enum class ButtonId { ButtonA, ButtonB, ButtonX, ButtonY };

    static void Describe(Type<ButtonActivatedAnimation>& type);

    ButtonId button = ButtonId::ButtonA;
    std::shared_ptr<AnimationClip> animationClip;  ///< the player's default clip when null

private:
    void OnCreate() override;
    void OnFrame() override;

    Ref<ClipPlayer> animator;
    float nextCheckTime = 0.0f;
};

}  // namespace qh
