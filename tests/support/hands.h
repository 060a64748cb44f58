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
/// The local player's own avatar, made from one of the game's player templates as a room would drop it in, with its
/// body and guns, placed at the first point where there is a spawn manager. Outside a room, it first goes into one
/// offline. It looks through a Main camera when there is one.
AvatarPlayer& SpawnLocalPlayer(Stage& stage, std::string_view templateName = "Player/Player_Male");
/// An avatar that this client does not play: no view of the room, no body, no registry.
AvatarBase& AddStranger();

Hand& HandOf(Controller controller);

}  // namespace qh
