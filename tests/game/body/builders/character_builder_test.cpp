/*
 * Sets up a character from a small model and checks which mesh set and loose parts show, which
 * materials are cloned and which face the head takes. A set-up picks an entry of the variation
 * list, shows the mesh parent named by it and hides the others, then filters the loose parts by
 * kind. Clones made by a set-up and copies made by a shader override are kept in separate lists,
 * so that ending the override leaves the first alone. Faces are chosen from the pair of hand poses
 * and blended as the stage runs.
 */
#include "game/body/builders/character_builder.h"
#include "engine/render/components/renderer.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "support/stage.h"

namespace qh {
namespace {

/// Two sets of meshes, three loose parts and a head with the six faces.
constexpr std::string_view kModel = R"({"name": "Model", "CharacterBuilder": {
    "variations": [
      {"name": "Outlaw_01", "variation": "Outlaw_01", "flexObjects": ["Hair"]},
      {"name": "Sheriff_01", "baseCharacter": "Sheriff_01", "variation": "Sheriff_01", "flexObjects": ["Bandana"],
       "mobileMaterial": "Characters/Figure"}],
    "facePoses": [
      {"name": "Grin", "handPose": "ClosedFist", "blendTime": 0, "smile": 100},
      {"name": "Glare", "handPose": "GunGrip", "blendTime": 0, "frown": 80},
      {"name": "Dead Eye", "handPose": "GunGrip", "requiresBothHands": true, "blendTime": 0.5, "smirk": 60}]},
  "children": [
    {"name": "figure_head_mesh", "SkinnedMeshRenderer": {"mesh": {"box": [0.2, 0.2, 0.2], "blendShapes": {
       "idle": {}, "frown": {"scale": 0.9}, "laugh": {"scale": 1.1}, "smile": {"scale": 1.2},
       "smirk": {"scale": 1.3}, "surprise": {"scale": 1.4}}}}},
    {"name": "mesh_parent", "children": [
      {"name": "Outlaw_01", "children": [{"name": "Coat", "MeshRenderer": {"mesh": {"box": [1, 1, 1]}}}]},
      {"name": "sheriff_01", "children": [{"name": "Coat", "MeshRenderer": {"mesh": {"box": [1, 1, 1]},
         "material": "Characters/Figure"}}]}]},
    {"name": "flex_parent", "children": [
      {"name": "Hair", "CharacterFlex": {"flexComponent": "Hair"}},
      {"name": "Bandana", "CharacterFlex": {"flexComponent": "Bandana"}},
      {"name": "Strap", "CharacterFlex": {}},
      {"name": "Stray"}]}]})";

class CharacterBuilders : public testing::Test {
protected:
    CharacterBuilders() : builder(stage.Add<CharacterBuilder>(kModel)) {}

    bool Shown(std::string_view path) { return builder.GetObject().Find(path)->IsActiveSelf(); }
    // Both mesh sets have a child called Coat, so the path has to name the parent too.
    Renderer& Coat(std::string_view parent) {
        return *builder.GetObject().Find(fmt::format("mesh_parent/{}/Coat", parent))->GetComponent<Renderer>();
    }

    // The constructor makes the builder out of the stage, so the stage must stay declared first.
    Stage stage;
    CharacterBuilder& builder;
};

TEST_F(CharacterBuilders, ShowOneSetOfMeshesAndTheLooseParts) {
    // Adding the model is enough for this message and for hiding the parts: no variation has been
    // set up yet.
    EXPECT_TRUE(stage.log.Contains("Flex object is missing a CharacterFlex component: Stray"));
    EXPECT_FALSE(Shown("mesh_parent/Outlaw_01") || Shown("flex_parent/Strap"));
    EXPECT_EQ(builder.headMesh->Name(), "figure_head_mesh");

    builder.SetupCharacter(nullptr, CharacterVariation::Sheriff_01);
    EXPECT_EQ(builder.GetObject().Name(), "Model (sheriff_01)") << "names match whatever their case";
    EXPECT_TRUE(Shown("mesh_parent/sheriff_01") && !Shown("mesh_parent/Outlaw_01"));
    // Sheriff_01 lists only Bandana among its flexObjects, so Hair goes into hiding with the other
    // set.
    EXPECT_TRUE(Shown("flex_parent/Bandana") && !Shown("flex_parent/Hair"));
    EXPECT_TRUE(Shown("flex_parent/Strap")) << "a part of no kind is always worn";
    const std::shared_ptr<Material> clone = Coat("sheriff_01").SharedMaterial();
    EXPECT_NE(clone, Material::Find("Characters/Figure")) << "the mobile material is cloned";
    EXPECT_THAT(builder.instancedMaterials, testing::ElementsAre(clone));

    // Outlaw_01 names no mobile material. The clone list must therefore end up empty instead of
    // still holding the sheriff's clone.
    builder.SetupCharacter(nullptr, CharacterVariation::Outlaw_01);
    EXPECT_TRUE(Shown("mesh_parent/Outlaw_01") && !Shown("mesh_parent/sheriff_01"));
    EXPECT_TRUE(Shown("flex_parent/Hair") && !Shown("flex_parent/Bandana"));
    EXPECT_TRUE(builder.instancedMaterials.empty()) << "the last set-up's clones go";
}

TEST_F(CharacterBuilders, FallBackOnTheFirstOutlawOrTheFirstEntry) {
    // 150 is reported as invalid, while 105 and 211 are reported as not found. The message prints
    // a name where the enum has one, as for 211, and the bare number otherwise. The outcome is the
    // same for the three: the first outlaw shows.
    for (const auto& [asked, shown, message] :
         {std::tuple{150, "Outlaw_01", "invalid variation: 150"},
          {105, "Outlaw_01", "variation '105' not found.  Using 'Outlaw_01'"},
          {211, "Outlaw_01", "variation 'Sheriff_02a' not found.  Using 'Outlaw_01'"}}) {
        builder.SetupCharacter(nullptr, CharacterVariation(asked));
        // The variation that was asked for is remembered, not the one shown in its place.
        EXPECT_EQ(builder.cachedVariation, CharacterVariation(asked));
        EXPECT_EQ(Shown("mesh_parent/Outlaw_01"), std::string_view(shown) == "Outlaw_01") << asked;
        EXPECT_TRUE(stage.log.Contains(message)) << message;
    }
    std::set<CharacterVariation> drawn;
    // With two entries drawn evenly, 40 draws would miss one of them about twice in 2^40 runs, so
    // the test does not depend on luck.
    for (int i = 0; i < 40; ++i) drawn.insert(builder.GetRandomVariation());
    // The set sorts by enum value, so the expected order is that of the values and not of the
    // draws.
    EXPECT_THAT(drawn, testing::ElementsAre(CharacterVariation::Outlaw_01, CharacterVariation::Sheriff_01));

    builder.variations.clear();
    EXPECT_EQ(builder.GetRandomVariation(), CharacterVariation::Outlaw_01);
    builder.SetupCharacter(nullptr, CharacterVariation::Sheriff_01);
    // The name still comes from the last fallback above, which shows that the sheriff's set-up did
    // nothing.
    EXPECT_EQ(builder.GetObject().Name(), "Model (Outlaw_01)") << "an empty list changes nothing";
}

TEST_F(CharacterBuilders, EndingAShaderOverrideKeepsTheSetUpsClones) {
    builder.SetupCharacter(nullptr, CharacterVariation::Sheriff_01);
    // The sheriff is used because its mobile material gives the set-up a clone to keep. The
    // pointer lets the test recognise that same clone after the override.
    const std::shared_ptr<Material> clone = Coat("sheriff_01").SharedMaterial();
    builder.SetOverrideShader(Shader::Find("Unlit"));
    EXPECT_EQ(Coat("sheriff_01").SharedMaterial()->GetShader(), Shader::Find("Unlit"));
    // The override puts another material on the coat and leaves the set-up's clone with the shader
    // it had, so it can simply be put back.
    EXPECT_EQ(clone->GetShader()->name, Material::Find("Characters/Figure")->GetShader()->name);

    builder.SetOverrideShader(nullptr);
    EXPECT_EQ(Coat("sheriff_01").SharedMaterial(), clone);
    EXPECT_THAT(builder.instancedMaterials, testing::ElementsAre(clone));
    EXPECT_TRUE(builder.clonedMaterials.empty());
}

TEST_F(CharacterBuilders, AFaceFollowsTheHandsAndBlendsOnlyOnAChange) {
    const SkinnedMeshRenderer& head = *builder.headMesh;
    // Glare does not ask for both hands, so the left one is enough, and its blendTime of 0 puts
    // the weight at 80 without a step.
    builder.SetHandPoses(HandPose::GunGrip, HandPose::Open);
    EXPECT_EQ(head.BlendShapeWeight(CharacterBuilder::frown), 80.0f) << "one hand, at once";
    EXPECT_EQ(builder.currentPose.name, "Glare");

    // Two gun grips fit both Glare and Dead Eye. Glare stands earlier in the list, so taking the
    // first match would give the wrong face.
    builder.SetHandPoses(HandPose::GunGrip, HandPose::GunGrip);
    EXPECT_EQ(builder.currentPose.name, "Dead Eye") << "both hands win over an earlier one-hand pose";
    stage.Run(0.1f);
    const float early = head.BlendShapeWeight(CharacterBuilder::smirk);
    // The bounds lie well inside 0 and 60: the blend must have begun and must not have jumped to
    // its end.
    EXPECT_GT(early, 5.0f);
    EXPECT_LT(early, 55.0f);
    // Sent again in the middle of the blend, as a caller that reports the hands repeatedly would
    // do.
    builder.SetHandPoses(HandPose::GunGrip, HandPose::GunGrip);
    stage.Run(0.3f);
    EXPECT_NEAR(head.BlendShapeWeight(CharacterBuilder::smirk), 60.0f, 0.01f) << "the same pose does not restart";
    EXPECT_NEAR(head.BlendShapeWeight(CharacterBuilder::frown), 0.0f, 0.01f);

    builder.SetHandPoses(HandPose::PointingFist, HandPose::ThumbsUp);
    EXPECT_EQ(builder.currentPose.name, "Open") << "no entry: the default face";
}

}  // namespace
}  // namespace qh
