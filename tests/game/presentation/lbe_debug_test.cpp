/*
 * Builds a debug board whose four text fields point at child objects by path, in a stage without
 * an avatar, and reads the texts after one step.
 */
#include "game/presentation/debug/lbe_debug.h"
#include "engine/render/text/text_mesh.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(LBEDebug, TheBoardSaysWhatIsMissing) {
    Stage stage;
    LBE_Debug& board = stage.Add<LBE_Debug>(R"({"LBE_Debug": {"BuildVersionText": "/Build",
        "AvatarPositionText": "/Position", "SpawnPointAvatarNameText": "/Standing", "ColocationText": "/Colocation"},
        "children": [{"name": "Build", "TextMesh": {}}, {"name": "Position", "TextMesh": {}},
                     {"name": "Standing", "TextMesh": {}}, {"name": "Colocation", "TextMesh": {}}]})");
    // The texts are read only after this step, so that the board has had a frame to fill them.
    // Fields about an avatar must then fall back to N/A without a fault.
    stage.Step();
    EXPECT_FALSE(board.BuildVersionText->Text().empty());
    EXPECT_EQ(board.AvatarPositionText->Text(), "Avatar Position: N/A");
    EXPECT_EQ(board.SpawnPointAvatarNameText->Text(), "Spawn Point Avatar: N/A");
    EXPECT_THAT(board.ColocationText->Text(), testing::StartsWith("Colocation: "));
    stage.ExpectFaults(0);
}

}  // namespace
}  // namespace qh
