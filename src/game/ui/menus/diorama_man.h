#pragma once

#include "engine/scene/component.h"
#include "game/body/body_types.h"

namespace qh {

class Animator;
class Material;

/// The menu figure, sheriff or outlaw after the profile's character, that plays gestures and fades in and out with
/// each of them.
class DioramaMan : public Component {
public:
    static constexpr float FADE_DURATION = 0.25f;  ///< seconds
    static constexpr float MAX_ALPHA = 0.75f;

    static void Describe(Type<DioramaMan>& type);

    /// Nothing without a figure.
    static void PlayGestureAnim(Gesture gesture, float animTime);
    static Ref<DioramaMan> Instance() { return instance; }

    void PlayGesture(Gesture gesture, float animTime);
    void StopGesture();
    Ref<Animator> getAnimator() const;
    /// The figure's alpha for the gesture's time so far.
    float FadeAlpha() const;
    Ref<Object> SelectedCharacter() const { return selectedCharacter; }

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

    static inline Ref<DioramaMan> instance;

    std::shared_ptr<Material> material;
    float animLength = 0.0f;  ///< seconds
    float playTime = 0.0f;    ///< seconds
    Ref<Object> sheriff;
    Ref<Object> outlaw;
    Ref<Object> selectedCharacter;
};

}  // namespace qh
