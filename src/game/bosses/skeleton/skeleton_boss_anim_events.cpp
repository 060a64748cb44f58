/*
 * Forwards animation cues to the skeleton's behaviour, so that models, maces and caskets change at
 * the right frame of a clip. OnCreate has to find the behaviour first, because the handlers use it
 * without checking.
 */
#include "game/bosses/skeleton/skeleton_boss_anim_events.h"

#include "engine/base/text/log.h"
#include "game/bosses/skeleton/skeleton_boss_behavior.h"

namespace qh {

void SkeletonBossAnimEvents::Describe(Type<SkeletonBossAnimEvents>& type) {
    QH_FIELDS(type, m_Behavior);
    QH_METHODS(type, AE_Appear_Skel, AE_Vanish_Skel, AE_StartTombRot_Skel, AE_SpawnCasket_Skel,
               AE_UpdateMaceVisual_Skel, AE_HideMaceVisual_Skel, AE_ThrowMace_Skel, AE_ThrowMultiMace_Skel,
               AE_CanBeDamaged_Skel);
}

void SkeletonBossAnimEvents::OnCreate() {
    // A behaviour that is already assigned is kept; otherwise the nearest one on this object or
    // its parents is taken.
    if (!m_Behavior) m_Behavior = GetComponentInParent<SkeletonBossBehavior>();
    if (m_Behavior) return;
    Log::Error("[SkeletonBossAnimEvents] missing SkeletonBossBehavior component on: {}", Name());
    // Without a behaviour the component removes itself, since any cue would follow a null
    // reference.
    Destroy(Ref<Component>(this));
}

void SkeletonBossAnimEvents::AE_Appear_Skel() {
    m_Behavior->ShowModel(true);
}

void SkeletonBossAnimEvents::AE_Vanish_Skel() {
    m_Behavior->ShowModel(false);
}

void SkeletonBossAnimEvents::AE_StartTombRot_Skel() {
    m_Behavior->StartTombRot();
}

void SkeletonBossAnimEvents::AE_SpawnCasket_Skel() {
    m_Behavior->SpawnCasket();
}

void SkeletonBossAnimEvents::AE_UpdateMaceVisual_Skel() {
    // The argument means hide all, so false shows whichever weapon fits the current state.
    m_Behavior->UpdateMaceVisual(false);
}

void SkeletonBossAnimEvents::AE_HideMaceVisual_Skel() {
    m_Behavior->UpdateMaceVisual(true);
}

void SkeletonBossAnimEvents::AE_ThrowMace_Skel(const AnimationEvent& event) {
    m_Behavior->ThrowMace(event.stringParameter);
}

void SkeletonBossAnimEvents::AE_ThrowMultiMace_Skel(const AnimationEvent& event) {
    m_Behavior->MultiMaceAttack(event.stringParameter);
}

void SkeletonBossAnimEvents::AE_CanBeDamaged_Skel(const AnimationEvent& event) {
    m_Behavior->SetInvulnerable(event.intParameter == 0);
}

}  // namespace qh
