/*
 * Carries the events of animation clips over to the boss that owns the model. Apart from spawning
 * objects, a handler unpacks the event's parameters and passes them to m_EventListener or to its
 * effect table, visual states or aim poser, so what follows is decided by the boss. OnCreate has
 * to find the boss before the first event arrives. Parts that a boss may lack are tested before
 * use, and a missing one costs a log entry. A separate state script draws a random integer for the
 * animator when a state is entered.
 */
#include "game/bosses/boss_anim_events.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/base/guid.h"
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "game/bosses/boss.h"
#include "game/bosses/boss_aim_poser.h"
#include "game/presentation/effects/effect_definitions.h"
#include "game/presentation/effects/visual_states.h"

namespace qh {

namespace {

/// Whether the boss has the part that an event needs; a clip that asks for a missing one is logged and does nothing.
template <class Part>
bool Has(const Part& part, std::string_view partName, std::string_view event, const Object& holder) {
    if (part) return true;
    Log::Error("[CharacterAnimEvents] '{}' has no {} for {}; skipped.", holder.Name(), partName, event);
    return false;
}

}  // namespace

void BossAnimEvents::Describe(Type<BossAnimEvents>& type) {
    QH_FIELDS(type, m_EventListener);
    QH_METHODS(type, AE_Footstep, AE_BodyFall, AE_UpdateTargetFacing, AE_PlayEffect, AE_StopEffect, AE_SpawnObject,
               AE_BeginInvulnerability, AE_Suicide, AE_EnableWeaponPhantom, AE_DisableWeaponPhantom, AE_FootstepLeft,
               AE_FootstepRight, AE_Dissolve, AE_DissolveIn, AE_SetVisualState, AE_EnableAimPoser, AE_DisableAimPoser);
}

void BossAnimEvents::OnCreate() {
    // A reference that is already set wins; the search through the parents only fills an empty
    // one.
    if (!m_EventListener) m_EventListener = GetComponentInParent<Boss>();
    if (m_EventListener) return;
    Log::Error("Error: missing Boss component on: {}", Name());
    // Without a boss the component removes itself, because its handlers use m_EventListener with
    // no test of their own.
    Destroy(Ref<Component>(this));
}

void BossAnimEvents::AE_Footstep() {
    m_EventListener->OnFootstep();
}

void BossAnimEvents::AE_BodyFall() {
    m_EventListener->OnHitGround();
}

void BossAnimEvents::AE_UpdateTargetFacing() {
    m_EventListener->OnUpdateTargetFacing();
}

void BossAnimEvents::AE_PlayEffect(const std::string& effect) {
    if (Has(m_EventListener->Effects, "effect table", "AE_PlayEffect", GetObject())) {
        m_EventListener->Effects->PlayEffect(effect);
    }
}

void BossAnimEvents::AE_StopEffect(const std::string& effect) {
    if (Has(m_EventListener->Effects, "effect table", "AE_StopEffect", GetObject())) {
        m_EventListener->Effects->StopEffect(effect);
    }
}

void BossAnimEvents::AE_SpawnObject(const AnimationEvent& event) {
    const Ref<Object> original = event.ObjectParameter();
    if (!Has(original, "object to spawn", "AE_SpawnObject", GetObject())) return;
    // The float is an offset along the local x axis: 1.5 spawns at local (1.5, 0, 0), carried into
    // the world by this object's transform.
    const Vec3 at = GetObject().TransformPoint(Vec3(event.floatParameter, 0.0f, 0.0f));
    // At least one copy is made: an int of 0 or less counts as 1, while 3 gives copies 0, 1 and 2,
    // all at the same point.
    for (int i = 0, count = std::max(event.intParameter, 1); i < count; ++i) {
        // The index tells the copies of one event apart, the GUID those of separate events.
        Instantiate(*original, at, Rotation()).SetName(fmt::format("{}_{}_{}", original->Name(), i, NewGuidText()));
    }
}

// The boss stores an end time, so a second event replaces the end set by the first and does not
// add to it.
void BossAnimEvents::AE_BeginInvulnerability(float secs) {
    m_EventListener->SetInvulnerable(secs);
}

// The clip may play on every client, but the boss lets only the authority's call through.
void BossAnimEvents::AE_Suicide() {
    m_EventListener->Suicide();
}

void BossAnimEvents::AE_EnableWeaponPhantom(const std::string& phantom) {
    m_EventListener->EnableWeaponPhantom(phantom, true);
}

void BossAnimEvents::AE_DisableWeaponPhantom(const std::string& phantom) {
    m_EventListener->EnableWeaponPhantom(phantom, false);
}

// Moves the boss's pivot to the foot and plays no effect; the ground effect comes from
// AE_Footstep.
void BossAnimEvents::AE_FootstepLeft() {
    m_EventListener->SetPivot(EPivot::LeftFoot);
}

void BossAnimEvents::AE_FootstepRight() {
    m_EventListener->SetPivot(EPivot::RightFoot);
}

void BossAnimEvents::AE_Dissolve(const AnimationEvent& event) {
    // Each client runs this from its own clip, hence the local Dissolve and not rpc_Dissolve. A
    // negative float takes the boss's DissolveDuration; 0 skips the fade, and with an int of 0 the
    // boss then goes straight to DestroyCharacter.
    m_EventListener->Dissolve(false, event.floatParameter, EDissolveDirection::Out, event.intParameter == 0);
}

void BossAnimEvents::AE_DissolveIn(const AnimationEvent& event) {
    // The event's int is not read, since dissolving in never destroys the boss. A float of 0
    // starts nothing.
    m_EventListener->Dissolve(false, event.floatParameter, EDissolveDirection::In, false);
}

void BossAnimEvents::AE_SetVisualState(const std::string& state) {
    if (!m_EventListener->Visuals) {
        Log::Error(
            "[CharacterAnimEvents] Attempting to set visual state '{}' without valid VisualStates component; "
            "Aborting!",
            state);
        return;
    }
    m_EventListener->Visuals->SetVisualState(state);
}

void BossAnimEvents::AE_EnableAimPoser(const AnimationEvent& event) {
    if (Has(m_EventListener->AimPoser, "aim poser", "AE_EnableAimPoser", GetObject())) {
        m_EventListener->AimPoser->Enable(event.stringParameter);
    }
}

void BossAnimEvents::AE_DisableAimPoser(const AnimationEvent& /*event*/) {
    if (Has(m_EventListener->AimPoser, "aim poser", "AE_DisableAimPoser", GetObject())) {
        m_EventListener->AimPoser->Disable();
    }
}

void CombatAnimEvents::Describe(Type<CombatAnimEvents>& type) {
    QH_FIELDS(type, m_EventListener);
    QH_METHODS(type, AE_LaunchProjectile, AE_EnableWeaponPhantom, AE_DisableWeaponPhantom);
}

void CombatAnimEvents::OnCreate() {
    // Unlike BossAnimEvents, this component stays when no boss is found; its handlers test the
    // reference through Has and log.
    if (!m_EventListener) m_EventListener = GetComponentInParent<Boss>();
}

void CombatAnimEvents::AE_LaunchProjectile(const AnimationEvent& event) {
    if (Has(m_EventListener, "boss", "AE_LaunchProjectile", GetObject())) {
        m_EventListener->LaunchProjectile(event.stringParameter);
    }
}

void CombatAnimEvents::AE_EnableWeaponPhantom(const AnimationEvent& event) {
    if (Has(m_EventListener, "boss", "AE_EnableWeaponPhantom", GetObject())) {
        m_EventListener->EnableWeaponPhantom(event.stringParameter, true);
    }
}

void CombatAnimEvents::AE_DisableWeaponPhantom(const AnimationEvent& event) {
    if (Has(m_EventListener, "boss", "AE_DisableWeaponPhantom", GetObject())) {
        m_EventListener->EnableWeaponPhantom(event.stringParameter, false);
    }
}

void BossAnimatorStateScript::Describe(Type<BossAnimatorStateScript>& type) {
    QH_FIELDS(type.Base<StateScript>(), VariableNameToRandomize, RandRangeMax);
}

void BossAnimatorStateScript::OnStateEnter(Animator& animator, const AnimatorStateInfo& /*info*/, int /*layer*/) {
    // An unnamed parameter or a range of 0 or below leaves the animator's value as it was.
    if (VariableNameToRandomize.empty() || RandRangeMax <= 0) return;
    animator.SetInteger(VariableNameToRandomize, Random::Range(0, RandRangeMax));
}

}  // namespace qh
