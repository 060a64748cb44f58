/*
 * Decides whether an authored boss action may run, carries it out and tells when it has finished.
 * CanExecute puts the boss through the whole condition, and OnExecute then branches on the
 * action's type and hands its parameters to the boss or one of its parts. A part the boss lacks is
 * skipped without an error. No progress is stored in the action, so IsComplete reads it back from
 * the boss.
 */
#include "game/bosses/boss_action.h"

#include "engine/base/math/random.h"
#include "game/bosses/boss.h"
#include "game/bosses/boss_aim_poser.h"
#include "game/core/game_utils.h"
#include "game/presentation/effects/effect_definitions.h"
#include "game/presentation/effects/visual_states.h"

namespace qh {

void BossCondition::Describe(Type<BossCondition>& type) {
    QH_FIELDS(type, Chance, MinHealthPct, MaxHealthPct, Cooldown);
}

// The first failing test decides the result. Cooldown comes first, so a boss still cooling down
// uses up no random draw.
EBossConditionResult BossCondition::Test(const Boss& source, EBossConditionFlags flags) const {
    if (HasFlag(flags, EBossConditionFlags::Cooldown) && !source.CheckCooldown(Cooldown)) {
        return EBossConditionResult::Failed_Cooldown;
    }
    if (HasFlag(flags, EBossConditionFlags::Chance)) {
        // Zero fails without a draw. Otherwise a Chance of 30 passes on draws of 1 to 30 and fails
        // from 31 up.
        if (Chance == 0) return EBossConditionResult::Failed_Chance;
        // The draw is made before the health test, so a failure on health has still used it.
        if (Random::Range(1, 101) > Chance) return EBossConditionResult::Failed_Chance;
    }
    if (HasFlag(flags, EBossConditionFlags::HealthPercent)) {
        // The fraction is scaled to match the authored bounds, 0.5 becoming 50. Both bounds are
        // inclusive: with 25 and 50, exactly 25 and exactly 50 pass.
        const float percent = source.healthPercent() * 100.0f;
        if (percent < static_cast<float>(MinHealthPct) || percent > MaxHealthPct) {
            return EBossConditionResult::Failed_Health;
        }
    }
    return EBossConditionResult::Success;
}

void BossAction::Complete(Boss& source) {
    if (const Ref<BossBehavior> behavior = source.GetCurrentBehavior()) behavior->OnActionComplete(*this);
    OnComplete(source);
}

void BasicCharacterAction::Describe(Type<BasicCharacterAction>& type) {
    QH_FIELDS(type, Name, Action, Condition, StringParameter, IntParameter, FloatParameter, BooleanParameter,
              ObjectParameter);
}

bool BasicCharacterAction::CanExecute(Boss& source) const {
    return Condition.Test(source, EBossConditionFlags::All) == EBossConditionResult::Success;
}

bool BasicCharacterAction::IsComplete(Boss& source) const {
    // Only SetState takes time: it lasts while the named state is current. With no state machine
    // or no current state it counts as finished.
    if (Action != EType::SetState) return true;
    const BossState* current = source.StateMachine ? source.StateMachine->GetCurrentState() : nullptr;
    return !current || current->ID != BossStateMachine::GetStateID(StringParameter);
}

void BasicCharacterAction::OnExecute(Boss& source) {
    switch (Action) {
        // These types have no effect when executed, and IsComplete reports them done at once.
        case EType::CompleteAttackAction:
        case EType::ExecuteAttackAction:
        case EType::AllowAttacks: break;
        case EType::Despawn: source.Despawn(FloatParameter); break;
        case EType::PlayEffect:
            if (source.Effects) source.Effects->PlayEffect(StringParameter);
            break;
        case EType::StopEffect:
            if (source.Effects) source.Effects->StopEffect(StringParameter);
            break;
        case EType::EnableAimPoser:
            if (source.AimPoser) source.AimPoser->Enable(StringParameter);
            break;
        case EType::DisableAimPoser:
            if (source.AimPoser) source.AimPoser->Disable();
            break;
        case EType::SetState:
            // Only the net authority sends the state change, or each machine running the action
            // would send its own.
            if (GameUtils::IsNetAuthoritative() && source.StateMachine) {
                source.StateMachine->rpc_SetState(StringParameter);
            }
            break;
        case EType::Suicide:
            if (GameUtils::IsNetAuthoritative()) source.Suicide();
            break;
        case EType::Dissolve: source.Dissolve(false, FloatParameter, EDissolveDirection::Out, true); break;
        case EType::StopAllEffects:
            if (source.Effects) source.Effects->StopAllEffects(false);
            break;
        case EType::Destroy: source.DestroyCharacter(FloatParameter); break;
        case EType::SetMovementSpeed: source.SetMovementSpeed(static_cast<float>(IntParameter), FloatParameter); break;
        case EType::AddTag: source.AddTag(StringParameter); break;
        case EType::RemoveTag: source.RemoveTag(StringParameter); break;
        case EType::SetVisualState:
            if (source.Visuals) source.Visuals->SetVisualState(StringParameter);
            break;
    }
}

}  // namespace qh
