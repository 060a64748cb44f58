/*
 * Checks the objects that put a figure or a mesh on a menu stand, and the diorama figure that
 * fades with a gesture. The avatar loader takes its copy from a scene pool when it has one and
 * does without otherwise. The mesh loader follows a blackboard parameter. The loaders are asked
 * repeatedly for the same thing, to show that a new copy appears only after a change or a Clear.
 * Figure::made is shared by all the tests, so a count is compared with an earlier one and not with
 * a fixed number.
 */
#include "game/ui/menus/ui_avatar_loader.h"

#include "engine/graph/blackboard.h"
#include "game/core/pools/scene_pool.h"
#include "game/ui/menus/diorama_man.h"
#include "game/ui/ui_mesh_loader.h"
#include "support/stage.h"

namespace qh {
namespace {

/// Counts the copies that its template has made, so that a load shows.
struct Figure : Component {
    void OnCreate() override { ++made; }
    static inline int made = 0;
};

class AnAvatarLoader : public testing::Test {
protected:
    AnAvatarLoader() {
        Types::Register<Figure>();
        // Both templates carry a Figure, so a copy of either raises the same count.
        stage.DefineTemplate("Figure", R"({"Figure": {}})");
        stage.DefineTemplate("Hat", R"({"Figure": {}})");
    }

    Stage stage;
};

TEST_F(AnAvatarLoader, ShowsAPooledCopyAndLoadsAVariationOnlyWhenItChanges) {
    UIAvatarLoader& loader = stage.Add<UIAvatarLoader>(R"({"children": [
        {"name": "Pools", "ScenePool": {"isNetworkScenePool": false, "objectCaches": [{"template": "@Figure", "cacheSize": 2}]}},
        {"name": "Loader", "scale": 0.25,
         "UIAvatarLoader": {"scenePool": "../Pools", "meshOffset": [0, 0.5, 0], "playFxWhenEmpty": true,
          "charPrefabs": [{"character": "Outlaw_01", "prefab": "@Figure"}]}}]})");
    // Either way the pool's copy comes out inactive, and must end up shown.
    loader.ShowCharacter(CharacterVariation::Outlaw_01);
    const Ref<Object> shown = loader.CurrentObject();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->IsActive());
    // The copy leaves the pool's hierarchy and hangs under the loader, which is why meshOffset
    // shows up as its local position.
    EXPECT_EQ(shown->Parent(), &loader.GetObject());
    EXPECT_THAT(shown->LocalPosition(), IsNear(Vec3(0, 0.5f, 0)));
    EXPECT_THAT(shown->WorldScale(), IsNear(Vec3(0.25f))) << "a stand on a board shows a figure of the board's size";

    loader.ShowCharacter(CharacterVariation::Outlaw_01);
    EXPECT_EQ(loader.CurrentObject(), shown) << "the variation that is shown is not loaded again";
    // Clear gives the copy back and also forgets the variation; otherwise the same request below
    // would be taken for the one already shown.
    loader.Clear();
    EXPECT_FALSE(loader.CurrentObject());
    EXPECT_FALSE(shown->IsActive()) << "back in the pool";
    loader.ShowCharacter(CharacterVariation::Outlaw_01);
    EXPECT_TRUE(loader.CurrentObject() && loader.CurrentObject()->IsActive()) << "after Clear it loads again";
}

TEST_F(AnAvatarLoader, WithoutAPoolOrAProfileItStillShowsWhatItCan) {
    UIAvatarLoader& loader =
        stage.Add<UIAvatarLoader>(R"({"name": "Loader", "UIAvatarLoader": {"prefab": "@Figure"}})");
    // Nobody has asked for a character yet: the loader's own prefab appears by itself within the
    // first step.
    stage.Step();
    ASSERT_TRUE(loader.CurrentObject());
    EXPECT_TRUE(loader.CurrentObject()->IsActive());
    loader.SetCharacter(PlayerProfile::Character::Sheriff);  // no profile here: the step is skipped
    loader.UpdateAvatarIcons();
    // This loader has no charPrefabs, so the lookup finds nothing, and ShowCharacter below has to
    // fall back on the loader's own prefab.
    EXPECT_FALSE(loader.FindVariation(CharacterVariation::Outlaw_01));

    // A stand of a scoreboard: emptied for a round with fewer players, and shown again in the next.
    loader.Clear();
    EXPECT_FALSE(loader.CurrentObject());
    loader.ShowCharacter(CharacterVariation::Sheriff_01);
    EXPECT_TRUE(loader.CurrentObject() && loader.CurrentObject()->IsActive()) << "after Clear it shows its own figure";
}

TEST_F(AnAvatarLoader, TheMeshLoaderReplacesItsCopyOnlyWhenItsParameterChanges) {
    UIMeshLoader& loader = stage.Add<UIMeshLoader>(R"({"name": "Loader",
        "Blackboard": {"variables": {"Object": {"shown": "@Figure"}}}, "UIMeshLoader": {"meshPrefab": "$shown"}})");
    // Taken after the loader was added, so the three steps that follow must not make a single
    // further copy.
    const int before = Figure::made;
    stage.Step(3);
    ASSERT_TRUE(loader.CurrentObject());
    EXPECT_EQ(Figure::made, before) << "an unchanged parameter never reloads";
    // The loader's meshPrefab is bound to this variable as $shown, so writing it is enough: one
    // step later one more copy exists.
    loader.GetComponent<Blackboard>()->SetValue<Ref<Object>>("shown", Templates::Find("Hat"));
    stage.Step();
    EXPECT_EQ(Figure::made, before + 1);
    EXPECT_EQ(loader.CurrentObject()->Name(), "Hat(Clone)");
}

TEST(DioramaFigure, FadesWithItsGestureUnlessTheGestureIsShort) {
    Stage stage;
    DioramaMan& figure = stage.Add<DioramaMan>(R"({"name": "Diorama", "DioramaMan": {},
        "children": [{"name": "Diorama_Sheriff"}, {"name": "Diorama_Outlaw"}]})");
    EXPECT_EQ(figure.FadeAlpha(), DioramaMan::MAX_ALPHA) << "before the first gesture";
    DioramaMan::PlayGestureAnim(Gesture::TauntDance, 2.0f);
    EXPECT_EQ(figure.SelectedCharacter()->Name(), "Diorama_Outlaw") << "without a profile, the outlaw";
    stage.Run(0.125f);
    // 0.375 after 0.125 s is a rise of 3 per second, so the fade is caught halfway before it
    // reaches its limit.
    EXPECT_NEAR(figure.FadeAlpha(), 0.375f, 0.03f);
    stage.Run(1.0f);
    EXPECT_EQ(figure.FadeAlpha(), DioramaMan::MAX_ALPHA);
    // 2.125 s have now passed since the gesture of 2 s began.
    stage.Run(1.0f);
    EXPECT_EQ(figure.FadeAlpha(), 0.0f) << "faded out after the gesture";
    // The figure stands at 0 from the last fade, yet a gesture of 0.4 s has to show it at full
    // alpha from the very first frame.
    DioramaMan::PlayGestureAnim(Gesture::TauntDance, 0.4f);
    for (int i = 0; i < 40; ++i) {
        stage.Step();
        ASSERT_EQ(figure.FadeAlpha(), DioramaMan::MAX_ALPHA);
    }
}

}  // namespace
}  // namespace qh
