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
class Player;
/// Turns the hand until the muzzle of the gun it holds points at the spot, a little off the hand's own line, and
/// gives the point that the hand aims at then.
Vec3 MuzzleOn(Player& player, Controller hand, Vec3 spot);
/// Walks to the stand between the hub's boards and takes up its menu gun in the right hand, which keeps its grip;
/// false when the gun is not in the hand then.
bool TakeTheHubsMenuGun(Player& player);
/// Points the hand's index finger at the spot from the side that `outward` faces, brings its tip down onto the spot,
/// pushes it a little further as a key sinks, holds it there and lifts it clear.
void Poke(Player& player, Controller hand, Vec3 spot, Vec3 outward, float heldSecs = 0.1f);

}  // namespace qh
