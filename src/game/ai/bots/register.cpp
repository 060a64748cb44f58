/*
 * Registers the bot, node, target and sector grid types, and the cover state, with the type system
 * through a single function.
 */
#include "game/ai/bots/ai_sector_grid.h"
#include "game/ai/bots/bot_node.h"
#include "game/ai/bots/cover_state.h"
#include "game/ai/bots/deathmatch_bot.h"
#include "game/ai/bots/hordematch_bot.h"
#include "game/ai/bots/target_manager.h"
#include "game/registration.h"

namespace qh {

void RegisterBotsTypes() {
    Types::Register<AvatarBot, DeathmatchBot, HordematchBot, BotNode, TargetManager, AreaAwarenessGrid>();
    Types::Register<CoverState>();
}

}  // namespace qh
