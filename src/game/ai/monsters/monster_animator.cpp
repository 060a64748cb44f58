/*
 * Ties a monster's animation to its body and its behaviour. In one direction root motion moves the
 * body and the navigation agent is pulled along; in the other, clip events are passed to the
 * monster, whose handlers further down play sounds and effects and switch aiming. Events reach
 * copies as well as the owner, so a handler has to decide for itself whether ownership matters.
 */
#include "game/ai/monsters/monster_animator.h"

#include "engine/base/guid.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/scene/object_log.h"
#include "game/ai/monsters/monster_base.h"
#include "game/core/pools/object_pool.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {

// Clips reach their handlers by these names. Both feet share one handler, and the names bound to
// the ignoring handlers are accepted without effect.
void MonsterAnimator::Describe(Type<MonsterAnimator>& type) {
    QH_METHODS(type, AE_Footstep, AE_BodyFall, AE_TraversalFinished, AE_PlayEffect, AE_SpawnObject, AE_Dissolve,
               AE_DissolveIn, AE_EnableAiming, AE_DisableAiming, AE_Attack, AE_PreAttack)
        .Method("AE_FootstepLeft", &MonsterAnimator::AE_Footstep)
        .Method("AE_FootstepRight", &MonsterAnimator::AE_Footstep)
        .Method("AE_UpdateTargetFacing", &MonsterAnimator::AE_Ignored)
        .Method("AE_StopEffect", &MonsterAnimator::AE_IgnoredText)
        .Method("AE_BeginInvulnerability", &MonsterAnimator::AE_IgnoredNumber)
        .Method("AE_Suicide", &MonsterAnimator::AE_Ignored)
        .Method("AE_SetVisualState", &MonsterAnimator::AE_IgnoredText);
}

void MonsterAnimator::OnCreate() {
    monster = GetComponentInParent<MonsterBase>();
    if (!monster) {
        Log::Error(GetObject(), "[MonsterAnimator] ERROR: missing MonsterBase component on: {}", Name());
        // Nothing may touch the component after it destroys itself, hence the return. Once
        // OnCreate succeeds, monster and animator are set, while navAgent may be null.
        DestroyImmediate(Ref<Component>(this));
        return;
    }
    animator = GetComponent<Animator>();
    if (!animator) {
        Log::Error("[MonsterAnimator] ERROR: missing Animator component on: {}", Name());
        DestroyImmediate(Ref<Component>(this));
        return;
    }
    navAgent = GetComponentInParent<NavAgent>();
}

void MonsterAnimator::OnAnimatorMove() {
    if (!monster) return;
    Object& body = monster->GetObject();
    const float delta = Time::Delta();
    if (monster->UseRootMotion()) {
        const MonsterBase::State state = monster->CurrentStateId();
        const bool animated = state == MonsterBase::State::Traversal || state == MonsterBase::State::Spawn;
        // Here the agent leads and the body eases after it, about a sixth of the gap per frame at
        // 60 frames a second. The early return skips the pull below, which would drag the agent
        // back to the body.
        if (monster->Colliding() && !animated) {
            // Pushed while stumbling: slide along the agent instead of following the animation.
            body.SetPosition(Lerp(body.Position(), monster->GetNextPosition(), Clamp01(10.0f * delta)));
            return;
        }
        const Vec3 root = animator->RootPosition();
        // Horizontal movement is the animation's. The height eases towards the agent's plus the
        // path offset, unless the state asks for the animated height.
        const float height = monster->SyncTransformToAnimator()
                                 ? root.y
                                 : Lerp(body.Position().y, monster->GetNextPosition().y + monster->PathOffset().y,
                                        Clamp01(10.0f * delta));
        body.SetPosition(Vec3(root.x, height, root.z));
    }
    if (navAgent && navAgent->IsEnabled()) {
        // The agent follows at 30 m a second at most, so 0.5 m in a 60th of a second; a larger gap
        // closes over several frames.
        navAgent->SetNextPosition(MoveTowards(navAgent->NextPosition(), body.Position(), 30.0f * delta));
    }
}

void MonsterAnimator::AE_Footstep() {
    if (monster) monster->OnFootstep();
}
void MonsterAnimator::AE_BodyFall() {
    if (monster) monster->OnBodyFall();
}
void MonsterAnimator::AE_TraversalFinished() {
    if (monster) monster->OnTraversalFinished();
}
void MonsterAnimator::AE_PlayEffect(const std::string& effect) {
    if (monster) monster->OnPlayAnimEffect(effect);
}
void MonsterAnimator::AE_Dissolve() {
    if (monster) monster->OnDissolve(true);
}
void MonsterAnimator::AE_DissolveIn() {
    if (monster) monster->OnDissolve(false);
}
void MonsterAnimator::AE_EnableAiming() {
    if (monster) monster->EnableAiming(true);
}
void MonsterAnimator::AE_DisableAiming() {
    if (monster) monster->EnableAiming(false);
}
void MonsterAnimator::AE_Attack() {
    if (monster) monster->OnAttack();
}
void MonsterAnimator::AE_PreAttack() {
    if (monster) monster->OnPreAttack();
}

void MonsterAnimator::AE_SpawnObject(const AnimationEvent& event) {
    const Ref<Object> original = event.ObjectParameter();
    if (!original) return;
    const Vec3 position = GetObject().TransformPoint(Vec3(event.floatParameter, 0.0f, 0.0f));
    // A count of 0 still gives one copy. All share one position and rotation; the index and the
    // fresh GUID keep their names apart.
    const int count = std::max(event.intParameter, 1);
    for (int i = 0; i < count; ++i) {
        Object& copy = Instantiate(*original, position, Rotation());
        copy.SetName(fmt::format("{}_{}_{}", original->Name(), i, NewGuidText()));
    }
}

// The monster's side of the events.

void MonsterBase::OnFootstep() {
    // Silences step events that still fire from a clip while the monster has already stopped.
    if (animSyncSpeed > 0.1f) footstepSounds.PlayAt(Position());
}

void MonsterBase::OnBodyFall() {
    bodyFallSounds.PlayAt(Position());
}

void MonsterBase::OnPlayAnimEffect(const std::string& fxName) {
    const int hash = Animator::Hash(fxName);
    if (hash == 0) return;
    for (const AnimEffect& effect : animEffects) {
        // The first match ends the search, and an unknown name does nothing. An effect lasts 2 s
        // or longer, so a duration of 0.5 becomes 2 and 3 stays 3.
        if (effect.nameHash != hash) continue;
        effect.soundFX.PlayAt(Position() + voSoundOffset);
        if (effect.fxPrefab) {
            const Vec3 root = animator ? animator->RootPosition() : Position();
            FXManager::StartFX(effect.fxPrefab, root, kIdentity, effect.attachTransform,
                               std::max(effect.fxDuration, 2.0f));
        }
        return;
    }
}

void MonsterBase::EnableAiming(bool enable) {
    if (RunsLocally()) {
        OnEnableAiming(enable);
        return;
    }
    netView->Call(&MonsterBase::OnEnableAiming, To::All, enable);
}

void MonsterBase::OnTriggerEnter(Collider& other) {
    if (other.GetComponentInParent<MonsterBase>() == this) return;
    // The test is on the record's name, not its state value, so renaming that record would turn
    // contact handling off.
    if (currentState && currentState->name == "HitReaction") bColliding = true;
}

void MonsterBase::OnTriggerExit(Collider& other) {
    if (other.GetComponentInParent<MonsterBase>() == this) return;
    // This is a flag, not a count: the first foreign collider to leave clears it, even if another
    // still touches.
    bColliding = false;
}

}  // namespace qh
