/*
 * Renders the three monsters off screen and judges their dissolve by counting pixels. SetUp loads
 * the scene, joins an offline room, lets half a second pass and takes a picture with the monsters
 * hidden. Cover compares later pictures with that background, while Differ between two pictures
 * shows how much the monsters themselves have changed. The camera and the scene must therefore
 * stay as they are after SetUp, or the difference would count as monster.
 */
#include <array>

#include "engine/net/network.h"
#include "engine/render/assets/material.h"
#include "engine/render/assets/texture.h"
#include "engine/render/components/renderer.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/render/render.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/monsters/monster_base.h"
#include "support/stage.h"

namespace qh {
namespace {

/// The game's three monsters side by side at dusk, seen from the front as a player meets them.
class MonstersAtDusk : public testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 360;
    static constexpr std::array<std::string_view, 3> kKinds{"Monsters/Ghoul", "Monsters/Lobber", "Monsters/Sniper"};

    void SetUp() override {
        ASSERT_TRUE(Render::StartOffScreen());
        std::string objects = R"([{"template": "Town/Dusk"}, {"template": "Town/Desert"},
            {"name": "Eye", "tag": "MainCamera", "Camera": {}, "position": [0, 1.0, 4.2], "rotation": [0, 180, 0]})";
        for (size_t i = 0; i < kKinds.size(); ++i) {
            // The three stand at x = -1.2, 0 and 1.2, and the names M0 to M2 are how they are
            // found again after loading.
            objects += fmt::format(R"(, {{"template": "{}", "name": "M{}", "position": [{}, 0, 0]}})", kKinds[i], i,
                                   (float(i) - 1.0f) * 1.2f);
        }
        stage.DefineScene("Dusk", objects + "]");
        stage.Load("Dusk");
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("dusk", {});
        ASSERT_TRUE(stage.RunUntil(Network::InRoom));
        for (size_t i = 0; i < kKinds.size(); ++i) {
            monsters.push_back(Scenes::FindObject(fmt::format("M{}", i))->GetComponent<MonsterBase>());
            ASSERT_TRUE(monsters.back()) << kKinds[i];
        }
        stage.Run(0.5f);
        // Must come after the monsters are collected, since hiding them goes through that list,
        // and before a test makes them dissolve.
        background = Background();
    }
    void TearDown() override { Render::Stop(); }

    /// The picture without the monsters.
    Texture Background() {
        std::vector<Ref<Renderer>> hidden;
        for (const Ref<MonsterBase>& monster : monsters) {
            for (const Ref<Renderer>& renderer : monster->GetComponentsInChildren<Renderer>()) {
                // A renderer that was off already is left out of the list, or it would be switched
                // on with the others afterwards and show up in later pictures.
                if (!renderer->IsEnabled()) continue;
                renderer->SetEnabled(false);
                hidden.push_back(renderer);
            }
        }
        const Texture picture = Render::Capture(kWidth, kHeight);
        for (const Ref<Renderer>& renderer : hidden) renderer->SetEnabled(true);
        return picture;
    }
    /// How many pixels differ by more than `by` between two pictures.
    static int Differ(const Texture& one, const Texture& other, float by) {
        int count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Vec3 drops the alpha, so only colour counts. The comparison adds 1 or 0 per
                // pixel.
                count += Length(Vec3(one.GetPixel(x, y).ToVec4() - other.GetPixel(x, y).ToVec4())) > by;
            }
        }
        return count;
    }
    /// How many pixels the monsters cover in a picture.
    int Cover(const Texture& picture) const { return Differ(picture, background, 0.006f); }
    static std::shared_ptr<Material> Skin(const MonsterBase& monster) {
        // Tests ask for this anew each time, because the shader on it changes as the dissolve
        // starts and ends. Inactive children are included, so a hidden mesh is found as well.
        return monster.GetComponentInChildren<SkinnedMeshRenderer>(Inactive::Include)->SharedMaterial();
    }

    Stage stage;
    std::vector<Ref<MonsterBase>> monsters;
    Texture background{kWidth, kHeight};
};

TEST_F(MonstersAtDusk, DissolveOutInSightAndEndOnTheirPlainShader) {
    const std::string plain = "Characters/Characters_Optimized_RimLight";
    const std::string dissolving = plain + " + Dissolve";
    for (const Ref<MonsterBase>& monster : monsters) EXPECT_EQ(Skin(*monster)->GetShader()->name, plain);
    const Texture solid = Render::Capture(kWidth, kHeight);
    const int whole = Cover(solid);
    // At 640 by 360 this asks for more than 4608 pixels. Without such a floor the fractions of
    // `whole` below would mean little.
    ASSERT_GT(whole, kWidth * kHeight / 50) << "the three stand in view";

    for (const Ref<MonsterBase>& monster : monsters) monster->OnDissolve(true);
    const PropertyId amount("_Dissolve");
    // Only the first monster is waited for. The others started in the same frame, so they must be
    // within 0.1 of the half as well.
    ASSERT_TRUE(stage.RunUntil([&] { return Skin(*monsters[0])->GetFloat(amount) >= 0.5f; }, 1.0f));
    for (size_t i = 0; i < monsters.size(); ++i) {
        EXPECT_EQ(Skin(*monsters[i])->GetShader()->name, dissolving) << kKinds[i];
        EXPECT_NEAR(Skin(*monsters[i])->GetFloat(amount), 0.5f, 0.1f) << kKinds[i];
    }
    // Half-way, holes and glowing edges show over much of them: the layers of their clothes keep the cover high.
    const Texture half = Render::Capture(kWidth, kHeight);
    // With 6000 pixels covered at first, more than 2000 must have changed clearly, and between
    // 1500 and 6000 must still be covered.
    EXPECT_GT(Differ(half, solid, 0.1f), whole / 3) << "the dissolve is seen";
    EXPECT_LT(Cover(half), whole) << "some of them has gone";
    EXPECT_GT(Cover(half), whole / 4) << "much of them still shows";
    // For the eye: with QUILLHAVEN_PICTURE=FILE.png the three are kept there half dissolved.
    if (const char* file = std::getenv("QUILLHAVEN_PICTURE")) Render::SaveScreenshot(file, 960, 540);

    // Dissolving to the half was given at most a second; the rest must be over within this half
    // second. The plain shader has to be back although hardly a pixel of them is left to see.
    stage.Run(0.5f);
    EXPECT_LT(Cover(Render::Capture(kWidth, kHeight)), whole / 50) << "gone at the end";
    for (size_t i = 0; i < monsters.size(); ++i) EXPECT_EQ(Skin(*monsters[i])->GetShader()->name, plain) << kKinds[i];
}

}  // namespace
}  // namespace qh
