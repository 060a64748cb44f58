#include <cstdlib>
#include <filesystem>

#include "engine/navigation/navigation.h"
#include "engine/render/render.h"
#include "engine/window/keys.h"
#include "game/avatar/avatar_player.h"
#include "game/match/triggers/event_launcher.h"
#include "game/net/net_manager.h"
#include "support/desk.h"

namespace qh {
namespace {

/// Where a player stands before a board: so far from its foot, and so many degrees to its right of square.
struct Standing {
    float metres;
    float degrees;
};

// From near and from the edge of the two metres in which a station counts the player in, square, well aside, and as far
// aside as a button still answers.
constexpr Standing kPlaces[] = {{1.0f, 0.0f},  {1.8f, 0.0f},   {1.5f, -30.0f}, {1.7f, 30.0f},
                                {1.2f, 30.0f}, {1.5f, -40.0f}, {1.5f, 40.0f}};

Vec3 Feet() {
    return AvatarPlayer::GetLocalAvatar()->Position();
}

/// Walks there at a desk, round what stands in the way: turns with the mouse to the next corner of the way and holds W,
/// let go now and then so that it never breaks into a run. False when the time runs out first.
bool WalkTo(Desk& desk, Vec3 place) {
    std::vector<Vec3> corners = Navigation::FindPath(Feet(), place);
    if (corners.empty()) corners = {place};
    corners.back() = place;
    float held = 0.0f;
    for (const Vec3 corner : corners) {
        const float within = corner == place ? 0.1f : 0.3f;
        for (float secs = 0.0f; Length(Flattened(corner - Feet())) > within; secs += 0.05f) {
            if (secs > 20.0f) return false;
            const Vec3 eye = Desk::Eye().Position();
            desk.LookAt(eye + Normalized(Flattened(corner - eye)), 0.0f);
            held = held > 0.8f ? 0.0f : held + 0.05f;
            held > 0.0f ? desk.input.Press(KeyCode::W) : desk.input.Release(KeyCode::W);
            desk.Run(0.05f);
        }
    }
    desk.input.Release(KeyCode::W);
    desk.Run(0.5f);
    return true;
}

class AStationsBoard : public testing::TestWithParam<std::string_view> {
protected:
    Object& Station() const { return *Scenes::FindObject(GetParam()); }
};

// A player at a desk walks up the street to the station, stops before its board, looks at PLAY, and holds the mouse
// button: the hand's laser follows the crosshair onto the button, whose ring fills and launches the station.
TEST_P(AStationsBoard, AnswersAPlayerAtADeskWhoStandsBeforeItAndHoldsPlay) {
    Stage stage;
    for (const Standing& place : kPlaces) {
        stage.Load("townhub");
        NetManager::TakeOffline();
        stage.Run(4.5f);
        const std::string where = fmt::format("{} m, {} degrees", place.metres, place.degrees);

        Player player([&] { stage.Step(); });
        Desk desk(stage, player);
        Object& board = Station();
        const Vec3 out = Euler(0.0f, place.degrees, 0.0f) * -board.Forward();
        ASSERT_TRUE(WalkTo(desk, board.Position() + out * place.metres)) << where;
        const Ref<EventLauncher> launcher = board.GetComponent<EventLauncher>();
        ASSERT_TRUE(player.WaitUntil([&] { return launcher->GetNumJoined() == 1; }, 3.0f))
            << where << ": the station has not counted the player in";

        const Ref<Object> play = board.Find("parent/play_button");
        ASSERT_TRUE(play && play->IsActive()) << where;
        desk.LookAt(play->Position());
        // What the player sees, for a person to look at, when QUILLHAVEN_PICTURE_DIR names a folder.
        if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR"); folder && &place == &kPlaces[3]) {
            if (!Render::IsStarted()) Render::StartOffScreen();
            desk.Run(0.5f);
            Render::SaveScreenshot(std::filesystem::path(folder) / fmt::format("{}.png", board.Name()));
        }
        desk.input.Press(KeyCode::MouseLeft);
        desk.Run(1.5f);
        desk.input.Release(KeyCode::MouseLeft);
        desk.Run(0.1f);
        EXPECT_EQ(launcher->GetNumPlayersLaunched(), 1) << where << ": holding the mouse button on PLAY did not take";
    }
}

INSTANTIATE_TEST_SUITE_P(TheHub, AStationsBoard,
                         testing::Values("__UI_Events__/UI_TownEvent_alpine_dm", "__UI_Events__/UI_TownEvent_saloon",
                                         "__UI_Events__/UI_TownEvent_trainheist", "__UI_Events__/UI_TownEvent_private",
                                         "__UI_Events__/UI_TownEvent_streets",
                                         "__UI_Events__/UI_TownEvent_courthouse_horde",
                                         "__UI_Events__/UI_TownEvent_saloon_survival", "TutorialStation",
                                         "BoneyardStation", "RangeStation"),
                         [](const testing::TestParamInfo<std::string_view>& info) {
                             std::string name(info.param.substr(info.param.find_last_of('/') + 1));
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

}  // namespace
}  // namespace qh
