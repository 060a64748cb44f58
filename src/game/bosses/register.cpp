/*
 * Registers the component types of the bosses with the engine's type system, first the pieces that
 * are not tied to one boss and then each boss with its own helpers. Everything happens in a single
 * function, which has to run before code that relies on these types being registered.
 */
#include "game/bosses/bartender/bartender_boss_behavior.h"
#include "game/bosses/bartender/bartender_molotov.h"
#include "game/bosses/bartender/enraged_monster.h"
#include "game/bosses/bartender/molotov_volume_trigger.h"
#include "game/bosses/boss.h"
#include "game/bosses/boss_aim_poser.h"
#include "game/bosses/boss_anim_events.h"
#include "game/bosses/boss_spline_branch_node.h"
#include "game/bosses/boss_spline_node.h"
#include "game/bosses/dandy/dandy_boss_behavior.h"
#include "game/bosses/judge/judge_boss_anim_events.h"
#include "game/bosses/judge/judge_boss_behavior.h"
#include "game/bosses/skeleton/skeleton_boss_anim_events.h"
#include "game/bosses/skeleton/skeleton_boss_behavior.h"
#include "game/bosses/skeleton/skeleton_boss_casket.h"
#include "game/bosses/skeleton/skeleton_leech_projectile.h"
#include "game/registration.h"

namespace qh {

void RegisterBossesTypes() {
    // These are the shared parts, such as the health bar, the state machine and the spline nodes.
    // The calls after it are split by boss, so a helper used by one boss belongs in that boss's
    // list.
    Types::Register<Boss, BossStateMachine, BossHealthBar, HitPhantom, BossAimPoser, BossSplineNode,
                    BossSplineBranchNode, BossAnimEvents, CombatAnimEvents, BossAnimatorStateScript>();
    Types::Register<DandyBossBehavior, DandyBossCloneBehavior, DandyBossAnimEvents>();
    Types::Register<JudgeBossBehavior, JudgeBossAnimEvents>();
    Types::Register<BartenderBossBehavior, BartenderBossAnimEvents, BartenderMolotov, MolotovVolumeTrigger,
                    EnragedMonster>();
    Types::Register<SkeletonBossBehavior, SkeletonBossCasket, SkeletonLeechProjectile, SkeletonBossAnimEvents>();
}

}  // namespace qh
