#include "game/core/layer_matrix.h"

#include "engine/physics/physics.h"

namespace qh {
namespace {

void Ignore(Layer layer, LayerMask others) {
    for (int other = 0; other < kLayerCount; ++other) {
        if (others.Has(Layer(other))) Physics::IgnoreLayerCollision(layer, Layer(other));
    }
}

}  // namespace

void SetLayerMatrix() {
    using enum Layer;
    constexpr LayerMask kBodies{Player, AvatarClip, Flesh, Character, Invulnerable};

    // The rig walks on floors and stops at walls. Nothing that the player holds or drops may shove it.
    Ignore(CharacterController, ~LayerMask{Walkable, PlayerClip, AvatarTrigger});
    Ignore(PlayerClip, ~LayerMask(CharacterController));
    Ignore(AvatarTrigger, ~(kBodies | CharacterController));
    Ignore(IgnoreTriggers, ShootableTriggers);
    // The player's physical hands move inside the player's own body. The body's capsule, which stands for it to hits,
    // is wider than a body: at a bench it would reach the guns lying there, and at a slow frame's jump of the head
    // fling them off.
    Ignore(AvatarClip, {AvatarClip, Player, Usable});
    // Casings start inside a gun, in a hand, in a heap.
    Ignore(BulletCasings, kBodies | LayerMask{BulletCasings, Usable, Projectiles, IgnoreRaycast});
    Ignore(UI, LayerMask::All());
}

}  // namespace qh
