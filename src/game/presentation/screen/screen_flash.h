#pragma once

#include "engine/base/math/curve.h"
#include "engine/render/assets/material.h"
#include "engine/render/assets/mesh.h"
#include "engine/scene/tween/tween.h"

namespace qh {

class AvatarPlayer;
class Camera;
struct DamageParams;

/// Draws over the camera on its object: a coloured flash, the local player's wounds, and the comfort vignette.
class ScreenFlash : public Component {
public:
    static void Describe(Type<ScreenFlash>& type);

    /// Rises from the colour's alpha to 1 in half the time, and falls to 0 in the other half.
    void HandleOnFlashScreen(Color color, float durationSecs);
    /// Shows the damage overlay, which then follows the player's health until that is full.
    void HandleOnShowDamageFX(Ref<AvatarPlayer> player, const DamageParams& dmg);
    void HandleOnEnableVignette(bool enable, float strength);

    static inline bool vignetteEnabled = false;
    static inline float vignetteStrengthScale = 1.0f;
    /// Above 0, the vignette shows at this strength whatever the player does: the preview of the settings menu.
    static inline float forceVignetteStrength = -1.0f;

    float flashTime = 1.5f;  ///< kept with the scene; a flash lasts as long as its request says
    std::shared_ptr<Material> screenFlashMaterial;
    std::shared_ptr<Material> damageMaterial;
    std::shared_ptr<Material> vignetteMaterial;          ///< gets its strength as "_AV"
    Curve damageHudAlpha{{{0.0f, 0.3f}, {1.0f, 1.0f}}};  ///< by the share of health that is missing

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    Tween TweenAlpha(const std::shared_ptr<Material>& material, float to, float secs);
    float DamageAlpha(float healthPercent) const;
    Routine FollowHealth(Ref<AvatarPlayer> player);
    void Draw(Camera&);
    void DrawVignette();

    std::shared_ptr<Material> screenFlashMat;
    std::shared_ptr<Material> damageMat;
    Mesh transposedQuad;  ///< the flash and the damage overlay have their u and v exchanged
    bool screenFlashing = false;
    bool damageFlashing = false;
    float vignetteStrength = 0.0f;
};

}  // namespace qh
