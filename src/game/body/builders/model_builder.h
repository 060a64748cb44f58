#pragma once

#include <map>

#include "engine/render/assets/material.h"
#include "engine/scene/component.h"
#include "engine/scene/tween/tween.h"
#include "game/core/types/characters.h"
#include "game/core/types/game_types.h"
#include "game/hands/hand_types.h"

namespace qh {

class AvatarBase;
class Renderer;
class SkinnedMeshRenderer;
class UINameTag;

/// Dresses an avatar's model as a character variation, and plays its face and its dissolves. The avatar, bots, level
/// scripts and character select call either kind of model through this.
class ModelBuilder : public Component {
public:
    /// A face that goes with a hand pose.
    struct FacePose {
        static void Describe(Type<FacePose>& type);

        std::string name = "Open";
        HandPose handPose = HandPose::Open;
        bool requiresBothHands = false;
        float blendTime = 0.5f;  ///< seconds
        // Weights of the head's blend shapes, from 0 to 100.
        int idle = 0;
        int frown = 0;
        int laugh = 0;
        int smile = 0;
        int smirk = 0;
        int surprise = 0;

        bool operator==(const FacePose&) const = default;
    };

    using MaterialList = std::vector<std::shared_ptr<Material>>;
    using RendererMaterials = std::map<Ref<Renderer>, MaterialList>;

    static void Describe(Type<ModelBuilder>& type);

    /// Falls back to Outlaw_01 when the variation lies outside its character's range, with the complaint and the
    /// variation as an error.
    static CharacterVariation ValidVariation(CharacterVariation variation, std::string_view complaint);

    /// Without an avatar (a model on display) it skips the name tag and the weapon.
    virtual void SetupCharacter(Ref<AvatarBase> avatar, CharacterVariation variation) = 0;
    /// Only the name tag.
    void SetupBot(Ref<AvatarBase> avatar) { CreateNameTag(avatar); }
    void SetTeam(Team team);
    /// The rate of fire plays no part in the face.
    void SetHandPoses(HandPose left, HandPose right, float shotsPerSecond = 0.0f);
    /// Draws the model's active renderers, all but shadows, with copies of their materials that use this shader.
    /// None puts the model's saved materials back.
    void SetOverrideShader(const std::shared_ptr<Shader>& shader);
    virtual void StartDeathFX(Color dissolveColor) = 0;
    virtual void StartRespawnFX(Color dissolveColor) = 0;
    float DissolveTime() const { return dissolveTimeOverride != 0.0f ? dissolveTimeOverride : dissolveTimeSecs; }

    /// Stores the materials of the active cached renderers, to put back after an override or a dissolve.
    virtual void SaveCurrentMaterials();
    /// Puts the saved materials back, and lets go of the override's copies.
    void RestoreMaterials();

    /// Moves the face a share `t` of the way from where the last step left it to the current pose.
    void UpdatePose(float t);

    // Blend shapes of the head mesh.
    static constexpr int idle = 0;
    static constexpr int frown = 1;
    static constexpr int laugh = 2;
    static constexpr int smile = 3;
    static constexpr int smirk = 4;
    static constexpr int surprise = 5;
    static constexpr int defaultRenderQueue = 2000;

    Ref<Object> nameTagPrefab;
    float dissolveTimeSecs = 1.0f;
    std::vector<FacePose> facePoses;

    Ref<UINameTag> nameTag;
    Ref<Object> headBone;
    Ref<SkinnedMeshRenderer> headMesh;
    CharacterVariation cachedVariation = CharacterVariation::Outlaw_01;
    FacePose defaultPose;
    FacePose currentPose;
    FacePose lastPose;
    Tween lastBlendId;
    float dissolveTimeOverride = 0.0f;  ///< 0 for none
    std::vector<Ref<Renderer>> cachedRenderers;
    RendererMaterials currentMaterials;  ///< as they were set up
    MaterialList clonedMaterials;        ///< the shader override's copies

protected:
    void OnCreate() override;

    void CreateNameTag(Ref<AvatarBase> avatar);

private:
    void BlendFace(const FacePose& pose);
};

/// Active by its own switch, whatever its parents.
bool IsOwnObjectActive(const Renderer& renderer);

}  // namespace qh
