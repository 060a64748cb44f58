#pragma once

#include "game/avatar/avatar_player.h"
#include "game/hands/grabbable.h"
#include "game/hands/hand.h"
#include "support/stage.h"

namespace qh {

/// Adds the game's manager and the player's rig, and makes known the least avatar that hands can work for.
void AddHands(Stage& stage);
/// Gives the hands such an avatar, on every client of the room. Outside a room, it first goes into one offline.
AvatarPlayer& SpawnBareAvatar(Stage& stage);

Hand& HandOf(Controller controller);

}  // namespace qh
