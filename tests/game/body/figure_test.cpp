#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/templates.h"
#include "game/app/profile/player_profile.h"
#include "game/body/avatar_builder.h"
#include "game/body/character_builder.h"
#include "game/body/eyes.h"
#include "game/motion/flex.h"
#include "support/stage.h"

namespace qh {
namespace {

class Figure : public testing::Test {
protected:
    Figure() : builder(stage.Add<AvatarBuilder>(R"({"template": "Characters/Figure"})")) {}

    /// The names of the bodies and hats that show.
    std::vector<std::string> Worn() {
        std::vector<std::string> worn;
        for (const Ref<Renderer>& renderer : builder.GetComponentsInChildren<Renderer>()) {
            if (renderer->Name() != "Figure_head_01") worn.push_back(renderer->Name());
        }
        return worn;
    }

    Stage stage;
    AvatarBuilder& builder;
};

TEST_F(Figure, EveryVariationWearsItsOwnBodyAndOneHatAndTakesThemOffAgain) {
    const std::shared_ptr<Material> spirit = Material::Find("Characters/Spirit");
    int count = 0;
    for (const EnumMember& member : EnumMembers<CharacterVariation>()) {
        const auto variation = CharacterVariation(member.value);
        if (variation == CharacterVariation::Undefined) continue;
        ++count;
        EXPECT_TRUE(PlayerProfile::ValidateVariation(PlayerProfile::GetCharacterFromVariation(variation), variation));
        builder.SetupCharacter(nullptr, variation);
        const std::vector<std::string> worn = Worn();
        EXPECT_THAT(worn, testing::UnorderedElementsAre(member.name, testing::StartsWith("Hat")));
        const bool isSpirit = member.name.starts_with("Spirit");
        EXPECT_EQ(builder.headMesh->SharedMaterial() == spirit, isSpirit) << member.name;
    }
    EXPECT_EQ(count, 50);

    builder.SetupCharacter(nullptr, CharacterVariation(150));
    EXPECT_THAT(Worn(), testing::UnorderedElementsAre("Outlaw_01", "Hat"))
        << "what the profile refuses is the first outlaw";
}

TEST_F(Figure, TheHeadHasItsFacesAndLidsAndTheBandanaSwings) {
    const std::shared_ptr<Mesh>& head = builder.headMesh->GetMesh();
    int index = 0;
    for (const char* shape : {"idle", "frown", "laugh", "smile", "smirk", "surprise", "BlinkLeft", "BlinkRight"}) {
        EXPECT_EQ(head->BlendShapeIndex(shape), index++) << shape;
    }
    const Ref<Eyes> eyes = builder.GetComponent<Eyes>();
    stage.Run(9.0f);
    EXPECT_TRUE(eyes->enableEyeBlink);

    const Ref<Flex> bandana = builder.GetComponentInChildren<Flex>();
    ASSERT_TRUE(bandana && bandana->initiated);
    Object& tail = *bandana->chains[0].transforms[2];
    stage.Run(3.0f);
    const Vec3 before = tail.Position();
    builder.GetObject().SetPosition({1, 0, 0});
    stage.Step();
    EXPECT_THAT(Distance(tail.Position(), before + Vec3(1, 0, 0)),
                testing::AllOf(testing::Gt(0.01f), testing::Lt(0.99f)))
        << "the tail lags behind the figure";
    stage.Run(3.0f);
    EXPECT_LT(Distance(tail.Position(), before + Vec3(1, 0, 0)), 0.01f) << "and settles where it hung";
}

TEST(FigureSets, EveryVariationShowsTheSetOfItsBaseCharacterWithItsHatOnTheHead) {
    Stage stage;
    CharacterBuilder& builder = stage.Add<CharacterBuilder>(R"({"template": "Characters/FigureSets"})");
    std::set<std::string> sets;
    for (const Ref<Object>& parent : builder.meshParents) sets.insert(parent->Name());
    EXPECT_EQ(sets.size(), EnumMembers<CharacterBase>().size()) << "one set for each base character";
    EXPECT_EQ(builder.variations.size(), 50u);
    for (const CharacterBuilder::Variation& entry : builder.variations) {
        builder.SetupCharacter(nullptr, entry.variation);
        const std::string base(EnumName(entry.baseCharacter));
        EXPECT_EQ(builder.GetObject().Name(), fmt::format("Model ({})", base));
        EXPECT_EQ(std::ranges::count_if(builder.meshParents, [](const Ref<Object>& p) { return p->IsActiveSelf(); }),
                  1);
        EXPECT_TRUE(base.starts_with(entry.name.substr(0, 6))) << entry.name;
    }
    builder.SetupCharacter(nullptr, CharacterVariation::Gunsmith_02);
    EXPECT_THAT(builder.cachedRenderers, testing::SizeIs(2)) << "a body and a hat";

    const Ref<Object> bot = Templates::Find("Bots/Bot");
    EXPECT_TRUE(bot->GetComponentInChildren<CharacterBuilder>(Inactive::Include)) << "bots come as characters";
    EXPECT_FALSE(bot->GetComponentInChildren<AvatarBuilder>(Inactive::Include));
}

}  // namespace
}  // namespace qh
