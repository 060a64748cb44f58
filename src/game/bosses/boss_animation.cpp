/*
 * Plays the boss's animations and answers questions about them, and keeps its named cooldowns, its
 * pivot and its ground effects. PlayAnimation blends the layer weight through a tween held per
 * layer and then cross-fades to the state. Cooldowns are stored as end times on the game clock, so
 * nothing has to tick them. Footsteps and landings share m_LastLandingTime, through which a
 * landing silences the steps right after it.
 */
#include "engine/animation/animator.h"
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/time.h"
#include "game/bosses/boss.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {

namespace {

/// The dust or splash of the surface under a footstep or a landing.
void StartGroundImpactFX(const RaycastHit& ground) {
    // The object's layer number is used directly as the surface type, so the two numberings must
    // agree. Callers check the collider first.
    const auto surface = static_cast<SurfaceType>(ground.collider->GetObject().GetLayer());
    FXManager::StartImpactFX(surface, false, ground.point, ground.normal, ground.normal, kIdentity, nullptr, nullptr,
                             2.0f);
}

}  // namespace

void Boss::PlayAnimation(const AnimData& anim) {
    PlayAnimation(anim.Animation, anim.Ease, anim.Restart, anim.Layer, anim.LayerWeight, anim.NormalizedTime);
}

void Boss::PlayAnimation(std::string_view name, float ease, bool restart, int layer, float layerWeight,
                         float normalizedTime) {
    if (!Animator) return;
    // The weight is set before the restart test, so asking for a state that already plays still
    // blends its layer to the new weight.
    SetAnimationLayerWeight(layer, layerWeight);
    const AnimatorId state(name);
    // The next state counts too; otherwise a repeated call during a cross-fade would begin that
    // fade again.
    if (!restart && (Animator->CurrentState(layer).IsName(state) || Animator->NextState(layer).IsName(state))) return;
    Animator->CrossFade(state, ease, layer, normalizedTime);
}

void Boss::SetAnimationLayerWeight(int layerIdx, float weight) {
    // Layer 0 keeps its weight; only the layers above it are blended.
    if (layerIdx < 1 || !Animator) return;
    if (const auto running = m_AnimWeightTweens.find(layerIdx); running != m_AnimWeightTweens.end()) {
        // The old tween must stop before the weight is read, or two tweens would write the same
        // layer. A layer caught at 0.4 on its way to 1 and now asked for 0 goes from 0.4 to 0.
        running->second.Cancel();
        running->second = {};
    } else {
        m_AnimWeightTweens.emplace(layerIdx, Tween());
    }
    const float current = Animator->LayerWeight(layerIdx);
    if (current == weight) return;
    // The callback holds its own reference and tests it on each step, so it does not reach through
    // the boss. The type is qualified because the member Animator hides its name.
    const Ref<qh::Animator> animator = Animator;
    m_AnimWeightTweens[layerIdx] =
        Tweens::Value(&GetObject(), current, weight, 0.1f, Callback<float>::Unowned([animator, layerIdx](float value) {
            if (animator && animator->IsInitialized()) animator->SetLayerWeight(layerIdx, value);
        }));
}

void Boss::CancelAnimWeightTweens() {
    for (auto& [layer, tween] : m_AnimWeightTweens) tween.Cancel();
    m_AnimWeightTweens.clear();
}

bool Boss::CheckAnimState(std::string_view animState) const {
    return Animator && Animator->GetObject().IsActive() && Animator->CurrentState(0).IsName(AnimatorId(animState));
}

bool Boss::CheckAnimState(int animStateHashId) const {
    return Animator && Animator->GetObject().IsActive() &&
           Animator->CurrentState(0).IsName(AnimatorId(animStateHashId));
}

bool Boss::CurrentAnimationHasFinished() const {
    // No state machine or no current state counts as finished, so a caller waiting for the end is
    // not held up for ever.
    BossState* state = StateMachine ? StateMachine->GetCurrentState() : nullptr;
    return !state || state->HasPrimaryAnimationFinished();
}

bool Boss::CheckCooldown(std::string_view cooldown) const {
    // An empty name means no cooldown and is always ready, as is a name that was never started.
    if (cooldown.empty()) return true;
    const auto found = m_Cooldowns.find(cooldown);
    return found == m_Cooldowns.end() || Time::Now() >= found->second;
}

void Boss::StartCooldown(std::string_view cooldown, float min, float max) {
    if (cooldown.empty()) return;
    // A new start replaces the old end, even with an earlier one. Started at 10 s with 2 to 4, it
    // ends between 12 and 14 s.
    m_Cooldowns.insert_or_assign(std::string(cooldown), Time::Now() + Random::Range(min, max));
}

void Boss::SetPivot(EPivot pivot) {
    PivotType = pivot;
    if (pivot == EPivot::Root) {
        SetPivot(kZero);
        return;
    }
    const bool right = pivot == EPivot::RightFoot;
    const Ref<Object> foot = right ? RightFootPivot : LeftFootPivot;
    if (!foot) {
        if (right) {
            Log::Error("[Character] Attempting to set right foot pivot with no right foot specified!");
        } else {
            Log::Error("[Character] Attempting to set left foot pivot with no left foot specified!");
        }
        return;
    }
    if (!MeshPivot) return;
    SetPivot(MeshPivot->InverseTransformPoint(foot->Position()));
}

void Boss::SetPivot(Vec3 offset) {
    if (!Pivot) return;
    // The height of the foot is dropped, so the pivot moves in its horizontal plane only.
    Pivot->SetLocalPosition(Pivot->LocalRotation() * Vec3(offset.x, 0.0f, offset.z));
    if (MeshPivot) MeshPivot->SetPosition(Position());
}

void Boss::OnFootstep() {
    // The ground hit is filled by CheckGround alone, which the movement step does not call.
    if (!m_IsGrounded || IsDead() || !m_GroundHit.collider) return;
    // The speed is compared squared: 0.01 stands for a speed of 0.1, below which a boss counts as
    // standing. Steps also stay silent for 0.3 s after a landing.
    if (Time::Now() - m_LastLandingTime <= 0.3f || SqrLength(ActualVelocity) <= 0.01f) return;
    StartGroundImpactFX(m_GroundHit);
}

void Boss::OnHitGround() {
    // Landings less than 0.5 s apart count as one, and a refused one does not move
    // m_LastLandingTime.
    if (!m_IsGrounded || !m_GroundHit.collider || Time::Now() - m_LastLandingTime <= 0.5f) return;
    m_LastLandingTime = Time::Now();
    StartGroundImpactFX(m_GroundHit);
}

}  // namespace qh
