/*
 * Moves an object part of the way to its target's heading and place in each late frame, using the
 * heading of the offset as it was measured at the start.
 */
#include "game/core/sync_to.h"

#include "game/core/game_utils.h"

namespace qh {

void SyncTo::Describe(Type<SyncTo>& type) {
    QH_FIELDS(type, syncToTransform, syncPosition, positionOffset, syncRotation);
}

void SyncTo::OnStart() {
    angle = GameUtils::GetAngleSigned(kForward, positionOffset, kUp);
}

void SyncTo::OnLateFrame() {
    if (!syncToTransform) return;
    if (syncRotation) FollowHeading(*syncToTransform);
    if (syncPosition) FollowPosition(*syncToTransform);
}

void SyncTo::FollowHeading(const Object& target) {
    // The heading of someone who looks at their feet says little.
    const bool looksDown =
        GameUtils::GetAngleSigned(target.Forward(), Flattened(target.Forward()), target.Right()) < -60.0f ||
        Approximately(target.Forward(), kDown);
    Vec3 angles = EulerAngles(Rotation());
    // Only the turn about the vertical follows the target: 1% of the gap closes per frame, or half
    // of that while the target looks down.
    angles.y = LerpAngle(angles.y, EulerAngles(target.Rotation()).y, looksDown ? 0.005f : 0.01f);
    GetObject().SetRotation(Euler(angles));
}

void SyncTo::FollowPosition(const Object& target) {
    const Vec3 direction = AngleAxis(angle, kUp) * Normalized(Flattened(target.Forward()));
    const Vec3 goal = target.Position() + direction * Length(Flattened(positionOffset)) + kUp * positionOffset.y;
    // A goal 0.75 m or more away is approached by half the gap each frame, a nearer one by 2%: a
    // gap of 2 m goes to 1, 0.5, then 0.49.
    GetObject().SetPosition(Lerp(Position(), goal, Distance(Position(), goal) < 0.75f ? 0.02f : 0.5f));
}

}  // namespace qh
