#pragma once

#include <string>

#include "engine/animation/animation_event.h"
#include "engine/scene/component.h"

namespace qh {

class SkeletonBossBehavior;

/// On the skeleton's model beside its animator: the cues of its clips, passed to its behaviour.
class SkeletonBossAnimEvents : public Component {
public:
    static void Describe(Type<SkeletonBossAnimEvents>& type);

    void AE_Appear_Skel();
    void AE_Vanish_Skel();
    void AE_StartTombRot_Skel();
    void AE_SpawnCasket_Skel();
    void AE_UpdateMaceVisual_Skel();
    void AE_HideMaceVisual_Skel();
    void AE_ThrowMace_Skel(const AnimationEvent& event);
    void AE_ThrowMultiMace_Skel(const AnimationEvent& event);
    /// An int of 0 makes the boss unhurtable, any other lets it be hurt.
    void AE_CanBeDamaged_Skel(const AnimationEvent& event);

    Ref<SkeletonBossBehavior> m_Behavior;

protected:
    void OnCreate() override;
};

}  // namespace qh
