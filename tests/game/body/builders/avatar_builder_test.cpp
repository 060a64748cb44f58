/*
 * Dresses a small model in several variations and reads back which materials its renderers hold
 * and which objects are active. The later tests start from a dressed model and run the timed
 * dissolves, a shader override and a render queue override on it. Materials are compared by
 * pointer, which tells the shared asset from a copy made for one avatar. The stage has to be
 * stepped or run for a dissolve to advance, while set-ups and overrides show at once.
 */
#include "game/body/builders/avatar_builder.h"
#include "engine/render/components/renderer.h"
#include "support/hands.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A coat drawn with the shared figure material, which a variation swaps, and a hat that another swaps for a bonnet.
constexpr std::string_view kModel = R"({"name": "Model", "AvatarBuilder": {
    "baseMaterials": ["Characters/Figure"], "baseObjects": ["Hat", "Belt"],
    "variations": [
      {"variation": "Outlaw_01"},
      {"variation": "Widow_01", "swapMaterials": ["Characters/Spirit"], "swapObjects": ["Bonnet", "Belt"]},
      {"variation": "Sheriff_01", "swapMaterials": [], "swapObjects": ["Bonnet"]},
      {"variation": "Gunsmith_01", "swapMaterials": ["Characters/Spirit", "Characters/Figure"]}]},
  "children": [
    {"name": "Coat", "MeshRenderer": {"mesh": {"box": [1, 1, 1]}, "material": "Characters/Figure"}},
    {"name": "CoatShadow", "MeshRenderer": {"mesh": {"box": [1, 1, 1]}, "material": "Characters/Figure"}},
    {"name": "Hat", "MeshRenderer": {"mesh": {"box": [1, 1, 1]}}},
    {"name": "Bonnet", "active": false, "MeshRenderer": {"mesh": {"box": [1, 1, 1]}}},
    {"name": "Belt"}]})";

class AvatarBuilders : public testing::Test {
protected:
    AvatarBuilder& AddModel() { return stage.Add<AvatarBuilder>(kModel); }
    // Neither lookup is checked, so the name must be a child with a renderer. "Belt" has none and
    // can only be asked about through Shown.
    static Renderer& Part(AvatarBuilder& builder, std::string_view name) {
        return *builder.GetObject().Find(name)->GetComponent<Renderer>();
    }
    static bool Shown(AvatarBuilder& builder, std::string_view name) {
        return builder.GetObject().Find(name)->IsActiveSelf();
    }

    // Members are built in the order they are declared, so the stage exists before the two
    // material lookups below run.
    Stage stage;
    const std::shared_ptr<Material> figure = Material::Find("Characters/Figure");
    const std::shared_ptr<Material> spirit = Material::Find("Characters/Spirit");
};

TEST_F(AvatarBuilders, SwapMaterialsAndObjectsAndRewindThemForTheNext) {
    AvatarBuilder& builder = AddModel();
    builder.SetupCharacter(nullptr, CharacterVariation::Widow_01);
    EXPECT_EQ(Part(builder, "Coat").SharedMaterial(), spirit);
    EXPECT_TRUE(Shown(builder, "Bonnet") && !Shown(builder, "Hat"));
    // Widow_01 pairs Hat with Bonnet and Belt with Belt. Only the first pair is a real swap, hence
    // one entry.
    EXPECT_EQ(builder.swappedObjects.size(), 1u) << "an object swapped for itself is left alone";

    builder.SetupCharacter(nullptr, CharacterVariation::Spirit_01);
    EXPECT_TRUE(Shown(builder, "Bonnet")) << "a variation that is not listed keeps the last look";
    // Gunsmith_01 gives two swap materials for the single base material, so the counts differ.
    builder.SetupCharacter(nullptr, CharacterVariation::Gunsmith_01);
    EXPECT_TRUE(stage.log.Contains("missmatched count for baseMaterials"));
    EXPECT_TRUE(Shown(builder, "Bonnet")) << "and a bad list ends the set-up before the rewind";

    // An empty swapMaterials list passes without a swap, but one swap object against two base
    // objects is refused. That check comes after the rewind, so the coat and the hat are back to
    // their base look although the set-up fails.
    builder.SetupCharacter(nullptr, CharacterVariation::Sheriff_01);
    EXPECT_TRUE(stage.log.Contains("missmatched count for baseObjects and swapObjects"));
    EXPECT_EQ(Part(builder, "Coat").SharedMaterial(), figure);
    EXPECT_TRUE(Shown(builder, "Hat") && !Shown(builder, "Bonnet"));

    builder.SetupCharacter(nullptr, CharacterVariation(150));
    EXPECT_TRUE(stage.log.Contains("[AvatarBuilder] SetupCharacter called with an invalid variation: 150"));
}

TEST_F(AvatarBuilders, ASecondAvatarDissolvesAsTheFirst) {
    AvatarBuilder& first = AddModel();
    AvatarBuilder& second = AddModel();
    first.SetupCharacter(nullptr, CharacterVariation::Outlaw_01);
    second.SetupCharacter(nullptr, CharacterVariation::Outlaw_01);
    EXPECT_EQ(figure->GetShader(), first.defaultShader) << "the models draw with the cheaper shader";

    // Both avatars share the figure material, so each must dissolve a copy of its own. If the
    // first changed the shared one, the second would no longer start as the first did.
    for (AvatarBuilder* builder : {&first, &second}) {
        builder->StartDeathFX(kRed);
        const std::shared_ptr<Material> shown = Part(*builder, "Coat").SharedMaterial();
        EXPECT_NE(shown, figure);
        EXPECT_EQ(shown->GetShader(), builder->defaultDissolveShader);
        EXPECT_EQ(shown->GetColor("_DissolveColor"), kRed);
        EXPECT_EQ(shown->RenderQueue(), AvatarBuilder::defaultRenderQueue);
        // The extra tenth of a second carries the run past the end, where the value must be
        // exactly 1.
        stage.Run(builder->DissolveTime() + 0.1f);
        EXPECT_EQ(shown->GetFloat("_Dissolve"), 1.0f);
        EXPECT_EQ(Part(*builder, "CoatShadow").SharedMaterial(), figure) << "shadows do not dissolve";
    }

    // The second death is cut short after half a second, so the respawn begins while a dissolve is
    // still under way.
    second.StartDeathFX(kRed);
    stage.Run(0.5f);
    second.StartRespawnFX(kWhite);
    // Taken before the respawn ends, because the renderer then gets its saved material back. The
    // pointer keeps the copy readable after that.
    const std::shared_ptr<Material> shown = Part(second, "Coat").SharedMaterial();
    stage.Run(0.9f);
    EXPECT_GT(shown->GetFloat("_Dissolve"), 0.05f) << "a respawn runs its whole time from 1";
    // 0.9 s falls short of the respawn's end and 1.1 s lies past it, which brackets its length
    // around one second.
    stage.Run(0.2f);
    EXPECT_EQ(shown->GetFloat("_Dissolve"), 0.0f);
    EXPECT_EQ(Part(second, "Coat").SharedMaterial(), figure) << "then the saved materials are back";
}

TEST_F(AvatarBuilders, AnOverrideSparesShadowsAndTheDissolveTimeFallsBack) {
    AvatarBuilder& builder = AddModel();
    builder.SetupCharacter(nullptr, CharacterVariation::Outlaw_01);
    builder.SetOverrideShader(Shader::Find("Unlit"));
    EXPECT_EQ(Part(builder, "Coat").SharedMaterial()->GetShader(), Shader::Find("Unlit"));
    EXPECT_EQ(Part(builder, "CoatShadow").SharedMaterial(), figure);
    builder.SetOverrideShader(nullptr);
    EXPECT_EQ(Part(builder, "Coat").SharedMaterial(), figure);
    EXPECT_TRUE(builder.clonedMaterials.empty());

    builder.dissolveTimeOverride = 3.0f;
    EXPECT_EQ(builder.DissolveTime(), 3.0f);
    // Zero means no override, so the builder's own dissolveTimeSecs counts again.
    builder.dissolveTimeOverride = 0.0f;
    EXPECT_EQ(builder.DissolveTime(), builder.dissolveTimeSecs);
}

TEST_F(AvatarBuilders, TheQueueOverrideReachesEveryAvatarsMaterials) {
    AvatarBase& avatar = AddStranger();
    AvatarBuilder& builder = AddModel();
    // The builder must hang below the avatar for the avatar to find it. The assert after the step
    // makes sure of that link before the override relies on it.
    builder.GetObject().SetParent(&avatar.GetObject());
    stage.Step();
    ASSERT_EQ(avatar.Builder(), &builder);
    builder.SetupCharacter(nullptr, CharacterVariation::Outlaw_01);

    // The new dissolve time counts at once whatever the last argument is. That argument decides
    // whether materials already in use get the new queue as well.
    AvatarBuilder::SetRenderQueueOverride(3100, 2.5f, false);
    EXPECT_EQ(builder.DissolveTime(), 2.5f);
    EXPECT_EQ(figure->RenderQueue(), AvatarBuilder::defaultRenderQueue) << "only from the next dissolve on";
    AvatarBuilder::SetRenderQueueOverride(3100, 2.5f, true);
    EXPECT_EQ(figure->RenderQueue(), 3100);
    for (const auto& copy : builder.dissolvingMaterials) EXPECT_EQ(copy->RenderQueue(), 3100);

    // Zeros end both parts of the override, and the true puts the default queue back on the shared
    // material straight away.
    AvatarBuilder::SetRenderQueueOverride(0, 0.0f, true);
    EXPECT_EQ(figure->RenderQueue(), AvatarBuilder::defaultRenderQueue);
    EXPECT_EQ(builder.DissolveTime(), builder.dissolveTimeSecs);
}

}  // namespace
}  // namespace qh
