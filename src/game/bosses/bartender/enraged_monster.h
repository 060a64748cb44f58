#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/scene/component.h"
#include "game/presentation/effects/effect_definitions.h"

namespace qh {

class Damageable;
class Material;
class Renderer;
class MonsterBase;
class WeaponPhantom;

/// Carried switched off by monster templates. Switched on (by an enraging bottle's area) the monster grows tougher
/// and hits harder, and its look shifts to its enraged materials; switched off, or deactivated on its way back to the
/// pool, it looks and hits as before. The raised health stays. Nothing of it travels.
class EnragedMonster : public Component {
public:
    /// A normal material and its enraged counterpart.
    struct SEnrageMonsterMaterials {
        static void Describe(Type<SEnrageMonsterMaterials>& type);

        std::shared_ptr<Material> Normal;
        std::shared_ptr<Material> Enraged;
    };

    static void Describe(Type<EnragedMonster>& type);

    bool IsShifting() const { return m_ShiftToEnrage; }
    const std::vector<std::shared_ptr<Material>>& MaterialsToEnrage() const { return m_MaterialsToEnrage; }

    float MonsterHealthMultiplier = 1.0f;
    float MonsterDamageMultiplier = 1.0f;  ///< of every weapon phantom's damage
    float EnrageShiftDuration = 1.0f;      ///< seconds
    EffectDefinitionRef EnrageEnterVolumeEffect;
    std::vector<SEnrageMonsterMaterials> m_EnrageMaterials;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void WriteEnrage(float value);

    Ref<EffectDefinitions> Effects;
    Ref<Damageable> m_Damageable;
    Ref<MonsterBase> m_Monster;
    std::vector<std::shared_ptr<Material>> m_MaterialsToEnrage;
    /// A renderer whose copy of a normal material was replaced by an enraged one.
    struct Swap {
        Ref<Renderer> renderer;
        std::shared_ptr<Material> normal;
        std::shared_ptr<Material> enraged;
    };
    std::vector<Swap> m_Swapped;
    /// Each phantom below, with its authored damage.
    std::map<Ref<WeaponPhantom>, float> m_WeaponPhantoms;
    bool m_ShiftToEnrage = false;
    float m_EnrageStartTime = 0.0f;   ///< game time
    float m_EnrageFinishTime = 0.0f;  ///< game time
};

}  // namespace qh
