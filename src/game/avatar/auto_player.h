#pragma once

#include <optional>

#include "engine/scene/component.h"

namespace qh {

class Camera;
class Damageable;
class Weapon;

/// Plays for the local player: turns the view and both hands to the nearest live monster, and fires in turn whenever
/// the shot would reach it.
class AutoPlayer : public Component {
public:
    static void Describe(Type<AutoPlayer>& type);

    Ref<Damageable> AimTarget() const { return aimTarget; }

    float targetYOffset = 1.0f;  ///< metres above the target's origin
    float smoothTime = 0.3f;     ///< seconds
    bool autoFire = true;
    float fireDelay = 0.4f;  ///< seconds between shots

protected:
    void OnStart() override;

private:
    void OnLateFrame() override;
    void Fire();
    /// Where a shot reaches the target: a point above its origin, or else a marker on its body; none if neither.
    std::optional<Vec3> SeenPointOn(const Damageable& target) const;
    /// True if a shot from there to the point would meet nothing before the target.
    bool Reaches(Vec3 from, Vec3 point, const Damageable& target) const;

    Ref<Damageable> aimTarget;
    int weaponIndex = -1;
    std::vector<Ref<Weapon>> weapon;
    bool weaponsCollected = false;
    Ref<Object> rightHandAnchor;
    Ref<Object> leftHandAnchor;
    Ref<Camera> cam;
    float delay = 0.0f;
    Vec3 targetPos = kZero;
    Vec3 dampVelocity = kZero;
};

}  // namespace qh
