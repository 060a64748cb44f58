#pragma once

#include "engine/scene/component.h"
#include "engine/scene/tween/tween.h"
#include "game/presentation/effects/effect_definitions.h"

namespace qh {

class BoxCollider;

/// The casket that waits underground before a player's spawn point, and rises to hold that player while the skeleton
/// drains them. Shooting it apart frees the player.
class SkeletonBossCasket : public Component {
public:
    static void Describe(Type<SkeletonBossCasket>& type);

    void Exhume();
    void Burrow();
    /// The last rise or sinking has finished.
    bool IsTweenComplete() const { return !m_ActiveTween.IsRunning(); }

    static constexpr float kDepth = 3.0f;  ///< metres underground

    float CasketExhumeDuration = 2.0f;  ///< seconds of the rise, and of the sinking
    EffectDefinitionRef CasketExhumeFX;
    EffectDefinitionRef CasketSoulTrapFX;

private:
    void OnCreate() override;
    void MoveHeight(float by, float secs);

    Ref<EffectDefinitions> Effects;
    Ref<BoxCollider> m_Collider;
    Tween m_ActiveTween;
    Vec3 m_OriginalPosition = kZero;
    Quat m_OriginalRotation = kIdentity;
};

}  // namespace qh
