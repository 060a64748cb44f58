#pragma once

#include "engine/scene/tween/tween.h"

namespace qh {

class Damageable;
class Material;
class Renderer;

/// A cursor in the world, with a child "Center" and perhaps "Bullet00", "Bullet01" and so on. Its caller moves it.
class Crosshair : public Component {
public:
    static void Describe(Type<Crosshair>& type);

    /// `pos` is the eye, and `tracePoint` what the aim hit, if `validHit`. On a target it turns red.
    void Show(Vec3 pos, Vec3 viewDir, Ref<Damageable> target, bool validHit, Vec3 tracePoint, int bulletsRemaining);
    void UpdatePosition(Vec3 pos, Vec3 viewDir);
    void Hide();

    float depthOffset = 1.5f;       ///< metres ahead of the eye, for UpdatePosition
    float offsetFromTarget = 0.1f;  ///< metres
    Vec2 cursorScale{0.7f, 0.5f};   ///< for each metre of distance: at 1 m, and at 50 m

private:
    void OnCreate() override;

    /// Gives the centre's tween.
    Tween FadeTo(float alpha);
    void EnterHiddenState();

    Ref<Renderer> crosshair;
    std::vector<Ref<Renderer>> bullets;
    std::shared_ptr<Material> bulletMaterial;
    Ref<Damageable> currentTarget;
    Vec3 initialScale = kOne;
    float distanceFromCamera = 0.0f;  ///< metres, for when the aim hits nothing
};

}  // namespace qh
