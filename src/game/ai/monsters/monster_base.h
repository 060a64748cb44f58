#pragma once

#include "engine/base/unbuilt.h"
#include "engine/console/console.h"
#include "game/core/fast_list.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class CombatManager;
class ScenePool;

class MonsterBase : public DamageableWithRoomCallbacks {
public:
    /// Which pool takes the monster back.
    enum class SpawnedFrom { ScenePoolInstance = 0, ModeScenePool = 1, Network = 2 };

    /// Those that are enabled.
    static inline FastList<Ref<MonsterBase>> ActiveMonsters;

    /// Kills every active monster; the list may change while they die.
    static void KillAllMonsters(bool dissolve, bool randomDelay) {
        const FastList<Ref<MonsterBase>> monsters = ActiveMonsters;
        for (const Ref<MonsterBase>& monster : monsters) {
            if (monster) monster->Kill(dissolve, randomDelay);
        }
    }

    void Kill(bool /*dissolve*/, bool /*randomDelay*/) { Unbuilt(); }

    void SetCombatManager(Ref<CombatManager> manager, Ref<ScenePool> pool,
                          std::shared_ptr<HordeSurvivalBase::MonsterSet> set) {
        combatManager = manager;
        scenePool = pool;
        monsterSet = std::move(set);
    }
    const std::shared_ptr<HordeSurvivalBase::MonsterSet>& MonsterSet() const { return monsterSet; }

    /// The point that opponents aim at.
    virtual Ref<Object> GetAimingTransform() const {
        Unbuilt();
        return nullptr;
    }

    static inline ConsoleVariable<bool> cmdAutoKillMonsters;
    static inline ConsoleVariable<float> cmdAutoKillMonsterRadius;
    static inline ConsoleVariable<bool> cmdInvulnerableMonsters;

private:
    Ref<CombatManager> combatManager;  ///< the director that placed it
    Ref<ScenePool> scenePool;
    std::shared_ptr<HordeSurvivalBase::MonsterSet> monsterSet;
};

}  // namespace qh
