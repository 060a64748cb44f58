#pragma once

#include <map>
#include <optional>
#include <vector>

#include "engine/scene/component.h"
#include "game/presentation/effects/effect_definitions.h"
#include "game/weapons/damage/damage_type.h"

namespace qh {

class BartenderBossBehavior;
class Collider;
class Damageable;
class MonsterBase;

/// The area that a flaming or enrage bottle leaves: it burns whatever is in it, or comes into it, every half second
/// until it ends (on the authority), and through the Bartender enrages the monsters that walk into an enraging one.
/// A target that walks out keeps burning until the area ends.
class MolotovVolumeTrigger : public Component {
public:
    static void Describe(Type<MolotovVolumeTrigger>& type);

    void AddTarget(Ref<Damageable> target);
    /// One damage tick, on the authority.
    void UpdateDOT();

    int TargetCount() const { return static_cast<int>(m_MolotovDOTList.size()); }
    float ShutdownTime() const { return m_ShutdownTime; }

    int ID = -1;  ///< of the bottle that left it
    EDamageType m_Type = EDamageType::None;
    float Radius = 2.0f;    ///< metres
    float Duration = 5.0f;  ///< seconds
    float DotDps = 0.0f;
    std::optional<EffectDefinition> LingerEffect;  ///< played by the area's own table
    Ref<BartenderBossBehavior> OwningBehavior;
    Ref<Damageable> Owner;  ///< the cause without an owning behaviour
    std::optional<EffectDefinition> EffectEnterVolume;
    Ref<EffectDefinitions> Effects;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void OnDestroy() override;

    /// In the order added: the ticks walk it.
    std::vector<Ref<Damageable>> m_MolotovDOTList;
    std::map<Ref<Damageable>, Ref<MonsterBase>> m_MonsterLookup;
    float m_ShutdownTime = 0.0f;   ///< game time
    float m_DOTUpdateFreq = 0.5f;  ///< seconds between ticks
    float m_DOTUpdateTime = 0.0f;  ///< game time of the next tick
};

}  // namespace qh
