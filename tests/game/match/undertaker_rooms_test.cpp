/*
 * Follows a figure that grows into view, watches the player's head and shrinks away again. The
 * fixture places it hidden, with its renderer and eyes under a pivot, and the tests read the
 * pivot's scale and its renderer as the visible state. Showing must come before talking or gazing,
 * and the checks are spaced in time to fall on either side of each change.
 */
#include "game/match/undertaker_rooms.h"

#include "engine/render/components/renderer.h"
#include "engine/xr/tracked_rig.h"
#include "support/hands.h"

namespace qh {
namespace {

using Anim = UndertakerRooms::AnimState;

/// The figure two metres in front of the player, with eyes that look straight along their forward.
class TheUndertaker : public testing::Test {
protected:
    TheUndertaker() {
        // The hands come with the rig whose head the eyes follow. The figure stands at z = 2
        // turned half round, so its eyes, set 0.2 m forward of the pivot, face the player.
        AddHands(stage);
        figure = &stage.Add<UndertakerRooms>(R"({"name": "Undertaker", "position": [0, 0, 2], "rotation": [0, 180, 0],
            "UndertakerRooms": {"leftEye": "Pivot/LeftEye", "rightEye": "Pivot/RightEye", "eyeOffsetAngles": [0, 0, 0]},
            "children": [{"name": "Pivot", "MeshRenderer": {"mesh": {"box": [0.5, 1.8, 0.3]}}, "children": [
                {"name": "LeftEye", "position": [-0.1, 1.6, 0.2]}, {"name": "RightEye", "position": [0.1, 1.6, 0.2]}]}]})");
        stage.Step();
    }
    bool Drawn() const { return figure->Pivot()->GetComponent<Renderer>()->IsEnabled(); }
    float Scale() const { return figure->Pivot()->LocalScale().x; }

    Stage stage;
    Ref<UndertakerRooms> figure;
};

TEST_F(TheUndertaker, TalksOnlyOnceShownAndGrowsToItsScale) {
    EXPECT_FALSE(Drawn());
    figure->PlayAnim(Anim::Welcome);
    EXPECT_FALSE(figure->IsVisible()) << "a hidden figure says nothing";
    EXPECT_FALSE(Drawn());

    figure->Show();
    EXPECT_TRUE(figure->IsVisible());
    EXPECT_TRUE(Drawn());
    // It is drawn from the first moment but starts at zero size, reaches 1.2 within half a second,
    // and may gaze only later, by 1.1 s.
    EXPECT_EQ(Scale(), 0.0f);
    stage.Run(0.3f);
    EXPECT_GT(Scale(), 0.0f);
    EXPECT_LT(Scale(), 1.2f);
    stage.Run(0.2f);
    EXPECT_THAT(figure->Pivot()->LocalScale(), IsNear(Vec3(1.2f)));
    EXPECT_FALSE(figure->AllowGazing());
    stage.Run(0.6f);
    EXPECT_TRUE(figure->AllowGazing());

    figure->PlayAnim(Anim::Welcome);
    EXPECT_TRUE(figure->IsVisible());
}

TEST_F(TheUndertaker, WatchesThePlayersHeadAndShrinksAwayAfterTheHideDelay) {
    figure->Show();
    stage.Run(1.1f);
    const Vec3 head = TrackedRig::Current()->centerEyeAnchor->Position();
    for (const char* name : {"Pivot/LeftEye", "Pivot/RightEye"}) {
        const Ref<Object> eye = figure->GetObject().Find(name);
        EXPECT_THAT(eye->Forward(), IsNear(Normalized(head - eye->Position()), 1e-3f)) << name;
    }

    figure->Hide();
    EXPECT_FALSE(figure->AllowGazing()) << "the eyes stop at once";
    // The delay leaves the size untouched at 0.6 s and shrinking shows at 0.7 s. Begun at 0.65 s
    // and lasting about 0.42 s, it ends near 1.07 s, after drawing has stopped at 1.0 s and before
    // the last check at 1.1 s.
    stage.Run(0.6f);
    EXPECT_THAT(figure->Pivot()->LocalScale(), IsNear(Vec3(1.2f)));
    stage.Run(0.1f);
    EXPECT_LT(Scale(), 1.2f) << "shrinking from 0.65 s";
    stage.Run(0.3f);
    EXPECT_FALSE(Drawn()) << "hidden after the animation's length";
    EXPECT_FALSE(figure->IsVisible());
    stage.Run(0.1f);
    EXPECT_EQ(Scale(), 0.0f) << "at five a second, about 0.42 s from 1.2 to nothing";
}

}  // namespace
}  // namespace qh
