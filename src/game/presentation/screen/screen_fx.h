#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"

namespace qh {

class AvatarBase;
class Material;

/// Gives the level the image effects, sky and fog of the death realm while the local player is dead.
class ScreenFX : public Component {
public:
    static void Describe(Type<ScreenFX>& type);

    void HandleOnPlayerDied(Ref<AvatarBase> player, Vec3 hitVector);
    void HandleOnPlayerRespawned(Ref<AvatarBase> player, bool wasDead);
    /// Also swaps the sky, if both skies are set.
    void EnablePostFX(bool normal);

    std::vector<Ref<Component>> normalPostFX;
    std::shared_ptr<Material> normalSkyBoxMaterial;
    Color normalFogColor = kWhite;
    float normalFogStartDistance = 30.0f;
    float normalFogEndDistance = 50.0f;
    float normalBlendTimeSecs = 1.0f;

    std::vector<Ref<Component>> deathRealmPostFX;
    std::shared_ptr<Material> deathRealmSkyBoxMaterial;
    Color deathRealmFogColor = kBlack;
    float deathRealmFogStartDistance = 10.0f;
    float deathRealmFogEndDistance = 50.0f;
    float deathRealmBlendTimeSecs = 1.0f;
    SoundRef deathRealmSound;

private:
    struct Fog {
        static Fog Current();
        void Apply() const;

        Color color;
        float start = 0.0f;
        float end = 0.0f;
    };

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { initialFog.Apply(); }

    void BlendFog(Fog to, float secs);

    Fog initialFog;
};

}  // namespace qh
