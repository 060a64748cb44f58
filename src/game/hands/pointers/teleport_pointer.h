#pragma once

#include <optional>

#include "engine/base/math/color.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/component.h"
#include "game/core/types/game_types.h"

namespace qh {

class AvatarPlayer;
class LineRenderer;

/// Throws a curved beam while the locomotion stick is pushed forward or back, and when it is let go moves the player
/// to where the beam met walkable ground. It needs a line renderer, and a child "valid_ring" to mark the landing.
class TeleportPointer : public Component {
public:
    enum class State { Idle, Locating, Released };

    static void Describe(Type<TeleportPointer>& type);

    /// Flips the player's choice between teleporting and walking.
    static void ToggleTeleport();
    void DisableVisuals();

    /// True when the beam comes out, false when it goes.
    static inline Event<bool> OnTeleportActive;

    float Range = 50.0f;  ///< metres, in a straight line from the hand
    float Gravity = -9.8f;
    float AimVelocity = 2.0f;
    float AimStep = 0.3f;
    Gradient validGradient;
    Gradient invalidGradient;

private:
    void OnCreate() override;
    void OnDisable() override { DisableVisuals(); }
    void OnFrame() override;

    void FollowHand(HandID hand);
    void Release();
    void Cancel();
    void BuildBeam();
    /// Fills the line with the arc, and gives what ended it.
    std::optional<RaycastHit> TraceArc();

    State state = State::Idle;
    Ref<LineRenderer> lineRenderer;
    Ref<Object> validRing;
    Ref<AvatarPlayer> localAvatar;
    std::optional<Vec3> validDest;
};

}  // namespace qh
