/*
 * Checks the real character templates against the full list of variations, first by their objects
 * and then by the picture they make. The object tests set up one variation after another on a
 * single model and read the names, materials and active parts that result. The picture test stands
 * ten figures in front of a camera, draws the scene with and without their renderers, and compares
 * the colours at points taken from the skeleton. A part that is missing or hidden leaves the
 * colour at its point nearly unchanged.
 */
#include "engine/animation/animator.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/render/render.h"
#include "engine/scene/loading/templates.h"
#include "game/app/profile/player_profile.h"
#include "game/body/builders/avatar_builder.h"
#include "game/body/builders/character_builder.h"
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
            // The head shows with whatever body is worn, so it is left out and only a body and a
            // hat should remain.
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
        // The way from a variation to its character and back must agree, or the profile would
        // refuse a variation that the enum offers.
        EXPECT_TRUE(PlayerProfile::ValidateVariation(PlayerProfile::GetCharacterFromVariation(variation), variation));
        builder.SetupCharacter(nullptr, variation);
        const std::vector<std::string> worn = Worn();
        // Exactly two names are allowed. A body or hat left on from the variation before would
        // make a third and fail here.
        EXPECT_THAT(worn, testing::UnorderedElementsAre(member.name, testing::StartsWith("Hat")));
        const bool isSpirit = member.name.starts_with("Spirit");
        // Compared both ways: the spirits must have this material on the head, and the others must
        // not.
        EXPECT_EQ(builder.headMesh->SharedMaterial() == spirit, isSpirit) << member.name;
    }
    // A new variation fails here until the number is raised, and the list in the figure sets below
    // has its own count to raise.
    EXPECT_EQ(count, 50);

    builder.SetupCharacter(nullptr, CharacterVariation(150));
    EXPECT_THAT(Worn(), testing::UnorderedElementsAre("Outlaw_01", "Hat"))
        << "what the profile refuses is the first outlaw";
}

TEST_F(Figure, TheHeadHasItsFacesAndLidsAndTheBandanaSwings) {
    const std::shared_ptr<Mesh>& head = builder.headMesh->GetMesh();
    int index = 0;
    for (const char* shape : {"idle", "frown", "laugh", "smile", "smirk", "surprise", "BlinkLeft", "BlinkRight"}) {
        // Faces and lids are set by index, not by name, so the order in the mesh matters: idle is
        // 0 and BlinkRight is 7. A reordered mesh would move the wrong shape without an error.
        EXPECT_EQ(head->BlendShapeIndex(shape), index++) << shape;
    }
    const Ref<Eyes> eyes = builder.GetComponent<Eyes>();
    stage.Run(9.0f);
    // The eyes switch this off themselves when the lid shapes are missing, so finding it still on
    // after nine seconds shows that they were found.
    EXPECT_TRUE(eyes->enableEyeBlink);

    const Ref<Flex> bandana = builder.GetComponentInChildren<Flex>();
    ASSERT_TRUE(bandana && bandana->initiated);
    Object& tail = *bandana->chains[0].transforms[2];
    // The chain first comes to rest, so that the position taken next is where it hangs and not a
    // point of its swing.
    stage.Run(3.0f);
    const Vec3 before = tail.Position();
    builder.GetObject().SetPosition({1, 0, 0});
    stage.Step();
    // The distance is measured to where the tail would be if it were fixed to the figure. Near 0
    // it would not lag at all, and near 1 it would have stayed behind altogether.
    EXPECT_THAT(Distance(tail.Position(), before + Vec3(1, 0, 0)),
                testing::AllOf(testing::Gt(0.01f), testing::Lt(0.99f)))
        << "the tail lags behind the figure";
    stage.Run(3.0f);
    EXPECT_LT(Distance(tail.Position(), before + Vec3(1, 0, 0)), 0.01f) << "and settles where it hung";
}

TEST(FigureSets, EveryVariationShowsTheSetOfItsBaseCharacterWithItsHatOnTheHead) {
    Stage stage;
    CharacterBuilder& builder = stage.Add<CharacterBuilder>(R"({"template": "Characters/FigureSets"})");
    // A set drops repeated names, so two parents with the same name would leave the count short.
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
        // Six characters are enough to tell the kind: an entry "Gunsmith_02" must have a base that
        // starts with "Gunsmi", and "Widow_01" one that starts with "Widow_".
        EXPECT_TRUE(base.starts_with(entry.name.substr(0, 6))) << entry.name;
    }
    builder.SetupCharacter(nullptr, CharacterVariation::Gunsmith_02);
    EXPECT_THAT(builder.cachedRenderers, testing::SizeIs(2)) << "a body and a hat";

    // The template's inactive children are searched too, so a builder that is switched off there
    // is still found, and an avatar builder cannot hide from the second check.
    const Ref<Object> bot = Templates::Find("Bots/Bot");
    EXPECT_TRUE(bot->GetComponentInChildren<CharacterBuilder>(Inactive::Include)) << "bots come as characters";
    EXPECT_FALSE(bot->GetComponentInChildren<AvatarBuilder>(Inactive::Include));
}

/// Ten figures in a row at dusk, seen from the front as a player would see them across a street.
class LineUp : public testing::Test {
protected:
    static constexpr int kCount = 10, kWidth = 640, kHeight = 360;
    static constexpr float kSpacing = 0.85f;

    // The test framework calls this after the constructor, so the scene is already loaded when
    // drawing starts. An ASSERT needs a function that returns void, which a constructor is not.
    void SetUp() override { ASSERT_TRUE(Render::StartOffScreen()); }
    void TearDown() override { Render::Stop(); }

    LineUp() {
        std::string objects = R"([{"template": "Town/Dusk"}, {"template": "Town/Desert"},
            {"name": "Eye", "tag": "MainCamera", "Camera": {}, "position": [0, 1.05, 4.3], "rotation": [0, 180, 0]})";
        // The row is centred on x = 0: figure 0 stands at (0 - 4.5) * 0.85 = -3.825 and figure 9
        // at 3.825. The camera is turned by 180 degrees to look back at them along -z.
        for (int i = 0; i < kCount; ++i) {
            objects += fmt::format(R"(, {{"template": "Characters/Figure", "name": "F{}", "position": [{}, 0, 0]}})", i,
                                   (float(i) - float(kCount - 1) / 2.0f) * kSpacing);
        }
        stage.DefineScene("LineUp", objects + "]");
        stage.Load("LineUp");
        for (int i = 0; i < kCount; ++i) {
            builders.push_back(Scenes::FindObject(fmt::format("F{}", i))->GetComponent<AvatarBuilder>());
        }
    }

    /// Dresses the figures, lets them stand a moment, and gives how far the colour at each point of each changes
    /// when their renderers are drawn (0 to about 1.7), in the order of `kParts`.
    std::vector<std::vector<float>> Dress(const std::vector<CharacterVariation>& variations) {
        // At most kCount variations fit, since each takes the figure of the same index. With
        // fewer, the remaining figures keep what they wore.
        for (size_t i = 0; i < variations.size(); ++i) builders[i]->SetupCharacter(nullptr, variations[i]);
        stage.Run(0.5f);
        const auto draw = [&](bool shown) {
            for (const Ref<AvatarBuilder>& builder : builders)
                for (const Ref<Renderer>& renderer : builder->GetComponentsInChildren<Renderer>())
                    renderer->SetEnabled(shown);
            return Render::Capture(kWidth, kHeight);
        };
        // No step runs between the two pictures, so they differ only by the figures. The shown
        // picture comes second, which leaves the renderers enabled for the next call and for a
        // screenshot.
        const Texture without = draw(false), with = draw(true);
        const Camera& eye = *Camera::Main();
        std::vector<std::vector<float>> cover;
        for (size_t i = 0; i < variations.size(); ++i) {
            const Animator& animator = *builders[i]->GetComponent<Animator>();
            const auto bone = [&](HumanoidBone which) { return animator.Bone(which)->Position(); };
            // These must stay in the order of kParts, which is how the caller tells them apart.
            // The last point lies 0.425 m beside the chest, halfway to the next figure, where only
            // background should be.
            const Vec3 points[] = {bone(HumanoidBone::Head),
                                   bone(HumanoidBone::Head) + Vec3(0, 0.2f, 0),
                                   bone(HumanoidBone::Chest),
                                   bone(HumanoidBone::Hips),
                                   bone(HumanoidBone::LeftHand),
                                   bone(HumanoidBone::RightHand),
                                   bone(HumanoidBone::LeftLowerLeg),
                                   bone(HumanoidBone::RightLowerLeg),
                                   bone(HumanoidBone::Chest) + Vec3(kSpacing / 2.0f, 0, 0)};
            std::vector<float>& each = cover.emplace_back();
            for (const Vec3& point : points) {
                const Vec3 at = eye.WorldToViewport(point);
                // The viewport runs from 0 to 1, so its middle at x = 0.5 becomes pixel 320 of
                // 640.
                const int x = ToInt(at.x * kWidth), y = ToInt(at.y * kHeight);
                // Alpha is dropped and only the three colour channels count. The greatest
                // distance, black against white, is the square root of 3.
                each.push_back(Distance(Vec3(with.GetPixel(x, y).ToVec4()), Vec3(without.GetPixel(x, y).ToVec4())));
            }
        }
        return cover;
    }

    static constexpr std::array<std::string_view, 9> kParts{
        "head", "hat", "chest", "hips", "left hand", "right hand", "left shin", "right shin", "beside"};

    Stage stage;
    std::vector<Ref<AvatarBuilder>> builders;
};

TEST_F(LineUp, EveryVariationStandsAsAWholePersonWithAHatOnAndNothingBeside) {
    std::vector<CharacterVariation> all;
    for (const EnumMember& member : EnumMembers<CharacterVariation>()) {
        if (CharacterVariation(member.value) != CharacterVariation::Undefined)
            all.push_back(CharacterVariation(member.value));
    }
    // Fifty variations make five full rows. The min keeps a shorter last row inside the list: with
    // 53, the sixth row would hold three.
    for (size_t first = 0; first < all.size(); first += kCount) {
        const std::vector<CharacterVariation> row(all.begin() + first,
                                                  all.begin() + std::min(first + kCount, all.size()));
        const std::vector<std::vector<float>> cover = Dress(row);
        for (size_t i = 0; i < row.size(); ++i) {
            for (size_t part = 0; part < kParts.size(); ++part) {
                if (kParts[part] == "beside") {
                    EXPECT_LT(cover[i][part], 0.01f) << EnumName(row[i]);
                } else {
                    // The bound is two and a half times the one for empty ground, so a colour
                    // change between the two passes neither as a part nor as background.
                    EXPECT_GT(cover[i][part], 0.025f) << EnumName(row[i]) << ": the " << kParts[part];
                }
            }
        }
    }

    // One of each kind, for the eye: with QUILLHAVEN_PICTURE=FILE.png the row is kept there.
    using enum CharacterVariation;
    // Ten entries, so that no figure keeps its clothes from the last row. The measured colours are
    // not needed here.
    Dress({Spirit_Male_01, Kestrune_Female_01a, Gunsmith_01, Widow_01, Spirit_01, Gunsmith_02, Sheriff_03, Sheriff_01,
           Outlaw_02a, Outlaw_01});
    if (const char* file = std::getenv("QUILLHAVEN_PICTURE")) Render::SaveScreenshot(file, 960, 540);
}

}  // namespace
}  // namespace qh
