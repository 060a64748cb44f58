/*
 * Builds a grabbable from a JSON template and brings a hand to it to close the grip, so that a
 * test can make an item and pick it up in two calls. A gun is the same item with another component
 * spliced in.
 */
#pragma once

#include "game/hands/hand_controller.h"
#include "game/hands/holster.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {

inline constexpr Vec3 kShelf{0.3f, 1.3f, 0.7f};

/// An item that hangs in the air until it is touched.
inline Grabbable& AddItem(Stage& stage, Vec3 at = kShelf, std::string_view component = R"("Grabbable": {})") {
    // Doubled braces are fmt's escape for a literal brace. Only the four single pairs are filled:
    // three coordinates, then the component text as it stands.
    return stage.Add<Grabbable>(fmt::format(
        R"({{"name": "Item", "position": [{}, {}, {}], {}, "NetView": {{"ownership": "TakeOver"}}, "layer": "Usable",
            "RigidBody": {{"useGravity": false}}, "SphereCollider": {{"radius": 0.05}}, "children": [
            {{"name": "handle", "position": [0.01, 0.02, 0.03], "rotation": [0, 0, 10]}},
            {{"name": "muzzle", "AttachPoint": {{"pointType": "Muzzle"}}}}]}})",
        at.x, at.y, at.z, component));
}

inline Grabbable& AddGun(Stage& stage, Vec3 at = kShelf) {
    return AddItem(stage, at, R"("Weapon": {})");
}

inline void Take(Player& player, Controller hand, const Grabbable& item) {
    player.Reach(hand, item.Position());
    player.Grip(hand);
}

}  // namespace qh
