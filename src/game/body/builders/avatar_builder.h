#pragma once

#include "game/body/builders/model_builder.h"

namespace qh {

/// A model that a variation dresses by swapping the materials and objects that it lists against the model's own, and
/// that dissolves on death and respawn.
class AvatarBuilder : public ModelBuilder {
public:
    struct Variation {
        static void Describe(Type<Variation>& type);

        std::string name = "Outlaw_01";
        CharacterVariation variation = CharacterVariation::Outlaw_01;
        MaterialList swapMaterials;            ///< one for each of `baseMaterials`
        std::vector<Ref<Object>> swapObjects;  ///< one for each of `baseObjects`
    };

    /// One object swap, to be undone.
    struct SwappedObject {
        Ref<Object> original;
        Ref<Object> swapped;
    };

    static void Describe(Type<AvatarBuilder>& type);

    /// For every avatar with such a builder; `immediately` also sets the queue of the materials it has already set up.
    /// A queue or time of 0 stands for the default.
    static void SetRenderQueueOverride(int renderQueueOverride, float dissolveTime, bool immediately);

    void SetupCharacter(Ref<AvatarBase> avatar, CharacterVariation variation) override;
    /// Shows the dissolve copies, and dissolves them away.
    void StartDeathFX(Color dissolveColor) override;
    /// Dissolves the copies back in, then shows the saved materials.
    void StartRespawnFX(Color dissolveColor) override;

    void RewindPreviousChanges();
    void SwapObjects(const Variation& variationToUse);
    /// Copies the materials of the active renderers, all but shadows, for dissolving; each copy takes the dissolve
    /// form of its shader.
    void InitDissolveMaterials();
    /// Also draws the model's own materials with the cheaper forms of their shaders.
    void SaveCurrentMaterials() override;
    void EnableDissolveMaterials(Color dissolveColor);
    void UpdateDissolve(float t);
    void DissolveCompleted() { RestoreMaterials(); }
    /// The body stays dissolved.
    void DeathDissolveCompleted() {}

    MaterialList baseMaterials;
    std::vector<Ref<Object>> baseObjects;
    // Found by name when not set.
    std::shared_ptr<Shader> defaultShader;
    std::shared_ptr<Shader> defaultDissolveShader;
    std::shared_ptr<Shader> defaultAlphaShader;
    std::shared_ptr<Shader> defaultAlphaDissolveShader;
    std::vector<Variation> variations;

    RendererMaterials origMaterials;  ///< before the current variation's swaps
    RendererMaterials dissolveMaterials;
    MaterialList cachedMaterials;      ///< every material that a set-up saved
    MaterialList dissolvingMaterials;  ///< every dissolve copy, let go with the builder
    std::vector<SwappedObject> swappedObjects;
    Tween lastRespawnId;
    int renderQeueueOverride = 0;  ///< 0 for none

private:
    void OnCreate() override;
    void OnDestroy() override;

    void SwapMaterials(const Variation& variationToUse);
    void Dissolve(float from, float to, Color dissolveColor, void (AvatarBuilder::*completed)());
    /// The dissolve form of a plain shader, or the plain form of a dissolve one; else the shader itself.
    std::shared_ptr<Shader> OtherForm(const std::shared_ptr<Shader>& shader, bool dissolving) const;
};

}  // namespace qh
