#include "game/ai/monsters/aiming_transform.h"
#include "game/ai/monsters/monster_animator.h"
#include "game/ai/monsters/monster_traversal.h"
#include "game/registration.h"

namespace qh {

void RegisterMonstersTypes() {
    Types::Register<MonsterBase, MonsterAnimator, MonsterTraversal, AimingTransform>();
}

}  // namespace qh
