/*
 * Registers the monster component types, with the three concrete trigger volumes among them, in a
 * single call. MonsterVolume itself is not in the list; the volumes name it as their base in
 * Describe.
 */
#include "game/ai/monsters/aiming_transform.h"
#include "game/ai/monsters/combat_manager.h"
#include "game/ai/monsters/monster_animator.h"
#include "game/ai/monsters/monster_lobber.h"
#include "game/ai/monsters/monster_sniper.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/ai/monsters/monster_traversal.h"
#include "game/ai/monsters/monster_volumes.h"
#include "game/registration.h"

namespace qh {

void RegisterMonstersTypes() {
    Types::Register<MonsterBase, MonsterAnimator, MonsterTraversal, AimingTransform, MonsterLobber, MonsterSniper,
                    MonsterSpawn, CombatManager, MonsterKillTrigger, MonsterHintTrigger, MonsterActionTrigger>();
}

}  // namespace qh
