/*
 * Makes the match code's types known to the type system by naming them as template arguments of a
 * few registration calls. The calls carry no field details: types such as Shootout and Survival
 * list their fields in their own Describe. A type added to a list also needs its definition among
 * the includes above.
 */
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/match/minecart.h"
#include "game/match/modes/deathmatch.h"
#include "game/match/modes/deathmatch_events.h"
#include "game/match/modes/flying_targets.h"
#include "game/match/modes/horde.h"
#include "game/match/modes/horde_despawn_volume.h"
#include "game/match/modes/mini_duel.h"
#include "game/match/modes/quick_draw.h"
#include "game/match/modes/robbery.h"
#include "game/match/modes/safe.h"
#include "game/match/modes/shootout.h"
#include "game/match/modes/shootout_events.h"
#include "game/match/modes/survival.h"
#include "game/match/modes/survival_rally_point.h"
#include "game/match/score/card.h"
#include "game/match/score/player_score.h"
#include "game/match/score/score_counter.h"
#include "game/match/score/score_counter_manager.h"
#include "game/match/spawning/item_spawner_manager.h"
#include "game/match/spawning/prop_spawn_point.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/triggers/bullet_time_trigger.h"
#include "game/match/triggers/dynamite_trigger.h"
#include "game/match/triggers/event_launcher.h"
#include "game/match/triggers/event_trigger.h"
#include "game/match/triggers/fence_trigger.h"
#include "game/match/triggers/generic_trigger.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/match/triggers/team_trigger.h"
#include "game/match/triggers/team_trigger_group.h"
#include "game/match/undertaker_rooms.h"
#include "game/registration.h"

namespace qh {

void RegisterMatchTypes() {
    Types::Register<SpawnPoint, SpawnManager, ItemSpawner, ItemSpawnPoint, RespawnAnchor, ItemSpawnerManager,
                    EventLauncher, EventTrigger, EventNotifier, UndertakerRooms>();
    // GameMode is listed ahead of the modes built on it; Shootout in the next call, for example,
    // names it as its base when describing itself.
    Types::Register<GameMode, GameVariablesManager, ReadyUpTrigger, TeamTrigger, TeamTriggerGroup, PlayerScore,
                    PlayerScore_PointsScore>();
    Types::Register<Deathmatch, Shootout, ScoreCounter, Card>();
    // Survival reaches its rally points through the entity manager and not as members, so they are
    // registered as components in their own right.
    Types::Register<SurvivalRallyPoint>();
    // Survival describes itself on top of HordeSurvivalBase, so the shared base has an entry of
    // its own, before it.
    Types::Register<HordeSurvivalBase, Horde, Survival, HordeDespawnVolume>();
    Types::Register<Robbery, Safe, FenceTrigger>();
    Types::Register<QuickDraw, MiniDuel, FlyingTargets, DeathmatchEvents, ShootoutEvents, ScoreCounterManager,
                    ScoreCard>();
    Types::Register<GenericTrigger, PropSpawnPoint, DynamiteTrigger, Minecart, MinecartTrigger, MinecartGroup,
                    MinecartFlusher, BulletTimeTrigger>();
}

}  // namespace qh
