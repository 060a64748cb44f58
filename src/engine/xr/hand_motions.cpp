/*
 * Computes, without any state, how far a flick has carried and turned the hand, and where the hips
 * are below a head.
 */
#include "engine/xr/hand_motions.h"

namespace qh {

TrackedPose Flicked(FlickDirection direction, float stroke) {
    const float metres = 0.22f * stroke;
    const float degrees = 70.0f * stroke;
    switch (direction) {
        case FlickDirection::Left: return {kLeft * metres, Euler(0.0f, 0.0f, degrees)};
        case FlickDirection::Right: return {kRight * metres, Euler(0.0f, 0.0f, -degrees)};
        case FlickDirection::Up: return {kUp * metres, Euler(-degrees, 0.0f, 0.0f)};
        case FlickDirection::Down: return {kDown * metres, Euler(degrees, 0.0f, 0.0f)};
    }
    return {};
}

Vec3 HolsterPlace(const TrackedPose& head, Controller hand) {
    Vec3 waist = head * Vec3(0.0f, -0.2f, -0.1f);
    // Nodding moves the offset point up and down, so its height is replaced by a fixed 0.6 m below
    // the head.
    waist.y = head.position.y - 0.6f;
    return waist + Euler(0.0f, head.Heading(), 0.0f) * kRight * (0.22f * SideOf(hand));
}

}  // namespace qh
