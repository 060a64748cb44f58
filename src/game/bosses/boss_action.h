#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/scene/types/type.h"

namespace qh {

class Boss;
class Object;

enum class EBossConditionResult {
    Success = 0,
    Failed_Chance = 1,
    Failed_Health = 2,
    Failed_Cooldown = 3,
    Failed_Target = 4,
    Failed_Tags = 5,
    Failed_TargetDistance = 6,
    Failed_TargetAngle = 7,
};

/// Bits of what a condition tests.
enum class EBossConditionFlags { None = 0, Chance = 1, HealthPercent = 2, Cooldown = 4, All = 2147483647 };

constexpr bool HasFlag(EBossConditionFlags flags, EBossConditionFlags flag) {
    return (static_cast<int>(flags) & static_cast<int>(flag)) != 0;
}

/// A gate by chance, health and a named cooldown. Nothing here starts the cooldown.
struct BossCondition {
    static void Describe(Type<BossCondition>& type);
    virtual ~BossCondition() = default;

    virtual EBossConditionResult Test(const Boss& source, EBossConditionFlags flags) const;

    int Chance = 100;  ///< percent; 0 never passes
    int MinHealthPct = 0;
    float MaxHealthPct = 100.0f;
    std::string Cooldown;  ///< empty for none
};

/// Something a boss does when a state, a node or a behaviour asks it to. The boss runs it through ExecuteAction.
class BossAction {
public:
    virtual ~BossAction() = default;

    virtual bool IsBlocking() const { return false; }
    virtual bool IsInterruptor() const { return false; }
    virtual bool IsQueueable() const { return true; }
    virtual bool CanExecute(Boss& /*source*/) const { return true; }
    virtual bool IsComplete(Boss& /*source*/) const { return true; }

    void Execute(Boss& source) { OnExecute(source); }
    /// Tells the boss's behaviour first.
    void Complete(Boss& source);
    void Interrupt(Boss& source, BossAction* interruptor) { OnInterrupt(source, interruptor); }

    std::string Name;  ///< an authoring label

protected:
    virtual void OnExecute(Boss& /*source*/) {}
    virtual void OnComplete(Boss& /*source*/) {}
    virtual void OnInterrupt(Boss& /*source*/, BossAction* /*interruptor*/) {}
};

/// The one kind of authored action: a type and a few parameters, gated by a condition.
class BasicCharacterAction : public BossAction {
public:
    /// The values are stored in content.
    enum class EType {
        CompleteAttackAction = 0,
        Despawn = 1,
        PlayEffect = 2,
        StopEffect = 3,
        EnableAimPoser = 4,
        DisableAimPoser = 5,
        SetState = 6,
        ExecuteAttackAction = 7,
        AllowAttacks = 8,
        Suicide = 9,
        Dissolve = 10,
        StopAllEffects = 11,
        Destroy = 12,
        SetMovementSpeed = 13,
        AddTag = 14,
        RemoveTag = 15,
        SetVisualState = 16,
    };

    static void Describe(Type<BasicCharacterAction>& type);

    bool IsBlocking() const override { return Action == EType::SetState; }
    bool IsInterruptor() const override { return Action == EType::Despawn || Action == EType::Suicide; }
    bool CanExecute(Boss& source) const override;
    bool IsComplete(Boss& source) const override;

    EType Action = EType::CompleteAttackAction;
    BossCondition Condition;
    std::string StringParameter;
    int IntParameter = 0;
    float FloatParameter = 0.0f;  ///< seconds
    bool BooleanParameter = false;
    Ref<Object> ObjectParameter;

protected:
    void OnExecute(Boss& source) override;
};

}  // namespace qh
