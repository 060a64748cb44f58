/*
 * Moves a casket between its resting place and 3 metres below it: OnCreate records the pose and
 * sinks it, then Exhume and Burrow each switch the collider, tween the height and play effects at
 * the recorded pose.
 */
#include "game/bosses/skeleton/skeleton_boss_casket.h"

#include "engine/physics/collider.h"

namespace qh {

void SkeletonBossCasket::Describe(Type<SkeletonBossCasket>& type) {
    QH_FIELDS(type, CasketExhumeDuration, CasketExhumeFX, CasketSoulTrapFX);
}

void SkeletonBossCasket::OnCreate() {
    Effects = GetComponent<EffectDefinitions>();
    m_Collider = GetComponent<BoxCollider>();
    // Recorded before the drop below, so the effects play at ground level however far the tween
    // has come.
    m_OriginalPosition = Position();
    m_OriginalRotation = Rotation();
    if (m_Collider) m_Collider->SetEnabled(false);
    // It waits underground.
    GetObject().SetPosition(Position() - kUp * kDepth);
}

void SkeletonBossCasket::MoveHeight(float by, float secs) {
    // The running tween ends first, so that two moves never pull at the height together.
    m_ActiveTween.Cancel();
    m_ActiveTween = Tweens::Move(GetObject(), Position() + kUp * by, secs);
}

void SkeletonBossCasket::Exhume() {
    if (m_Collider) m_Collider->SetEnabled(true);
    MoveHeight(kDepth, CasketExhumeDuration);
    if (!Effects) return;
    const EffectOptions atRest{.position = m_OriginalPosition, .rotation = m_OriginalRotation};
    Effects->PlayEffect(CasketExhumeFX, atRest);
    Effects->PlayEffect(CasketSoulTrapFX, atRest);
}

void SkeletonBossCasket::Burrow() {
    if (m_Collider) m_Collider->SetEnabled(false);
    MoveHeight(-kDepth, CasketExhumeDuration);
    if (!Effects) return;
    Effects->PlayEffect(CasketExhumeFX, {.position = m_OriginalPosition, .rotation = m_OriginalRotation});
    Effects->StopEffect(CasketSoulTrapFX);
}

}  // namespace qh
