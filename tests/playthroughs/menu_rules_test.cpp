/*
 * Runs two playthroughs through the simulated headset: two clients ready up one after the other in
 * a Survival lobby, and a single player starts with the left controller off. The lobby test reads
 * the board's labels into a plain struct on each client and compares them after each ready-up, so
 * the steps must run in order and finish before the round starts. The controller test changes the
 * simulated device state, steps the stage, and then reads the colours of the notice's icons.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>

#include "engine/net/network.h"
#include "engine/render/assets/material.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/simulated_devices.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/ui/match/ui_waiting_for_players.h"
#include "game/ui/slideshows.h"
#include "playthroughs/steps.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using playthrough::Picture;
using playthrough::ReadyOnARing;

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// The Survival's lobby board as its reader sees it: each row's name and score, and the row the marker stands at
/// (0 for none).
struct LobbyRows {
    // Filled in step, so the same index in both is one row: four entries each, or none if the
    // board was not found.
    std::vector<std::string> names, scores;
    // Counts from 1, so row 1 is names[0].
    int marked = 0;
    std::string revives;
};

// Gives an empty result instead of failing when the lobby or its board is absent, so callers check
// the size before they index.
LobbyRows ReadTheLobby() {
    LobbyRows read;
    const Ref<UIWaitingForPlayersSurvival> lobby = Scenes::Find<UIWaitingForPlayersSurvival>();
    if (!lobby) return read;
    const Ref<Object> board = lobby->GetObject().Find("Board");
    if (!board) return read;
    const auto text = [&](std::string_view path) {
        const Ref<Object> object = board->Find(path);
        return object ? std::string(object->GetComponent<TextMesh>()->Text()) : "<none>";
    };
    const Ref<Object> marker = board->Find("Marker");
    for (int row = 1; row <= 4; ++row) {
        read.names.push_back(text(fmt::format("Name{}", row)));
        read.scores.push_back(text(fmt::format("Score{}", row)));
        const Ref<Object> name = board->Find(fmt::format("Name{}", row));
        // The marker carries no row number, so its row is found by height: level with Name2 to
        // within 0.01, it gives 2. A hidden marker leaves 0.
        if (marker && marker->IsActive() && name &&
            std::abs(marker->LocalPosition().y - name->LocalPosition().y) < 0.01f) {
            read.marked = row;
        }
    }
    read.revives = text("Revives");
    return read;
}

// Two friends in a Survival's lobby before the round: its board lists those who have readied one to a row, with their
// scores, and marks for each reader his own row; the rows left over show a dash, and the revives the team has.
TEST(ASurvivalsLobby, ListsWhoHasReadiedRowByRowAndMarksTheReadersOwnRow) {
    Room room(2);
    room.Boot("saloon_survival");
    // Both the avatar and the lobby state must be there before anything is read, since the checks
    // below use Me() on each client.
    ASSERT_TRUE(room.Until([] { return Me() && GameMode::WaitingForPlayers(); }));
    room.Each([] {
        const Ref<UIWaitingForPlayersSurvival> lobby = Scenes::Find<UIWaitingForPlayersSurvival>();
        ASSERT_TRUE(lobby && lobby->IsVisible()) << "no Survival lobby board before the round";
        const LobbyRows read = ReadTheLobby();
        EXPECT_EQ(read.names, (std::vector<std::string>{"-", "-", "-", "-"}));
        EXPECT_EQ(read.marked, 0) << "a marker with nobody ready";
    });
    // Each name is asked of its own client and kept here, so that both clients' boards can be
    // compared with the same two strings.
    const std::string first = room.On(0, [] { return Me()->PlayerName(); });
    const std::string second = room.On(1, [] { return Me()->PlayerName(); });

    ReadyOnARing(room, 0);
    room.Run(0.5f);
    // The board is checked as a lobby still waiting, so a round that began within the half second
    // stops the test here.
    ASSERT_FALSE(room.On(0, [] { return GameMode::RoundStarted(); })) << "the round started before the check";
    for (int client = 0; client < 2; ++client) {
        room.On(client, [&] {
            const LobbyRows read = ReadTheLobby();
            EXPECT_EQ(read.names, (std::vector<std::string>{first, "-", "-", "-"})) << "on client " << client;
            EXPECT_EQ(read.scores, (std::vector<std::string>{"0", "-", "-", "-"})) << "on client " << client;
            // Only client 0 has readied: it finds its marker at row 1, while client 1 sees the
            // same names but no marker.
            EXPECT_EQ(read.marked, client == 0 ? 1 : 0) << "the marker on client " << client;
        });
    }

    ReadyOnARing(room, 1);
    room.Run(0.5f);
    ASSERT_FALSE(room.On(0, [] { return GameMode::RoundStarted(); })) << "the round started before the check";
    for (int client = 0; client < 2; ++client) {
        room.On(client, [&] {
            const LobbyRows read = ReadTheLobby();
            // An unread board gives no names, and the iterator range and indices below need at
            // least four.
            ASSERT_EQ(read.names.size(), 4u);
            // Either friend may hold row 1; only the free rows below have a fixed place.
            EXPECT_THAT(std::vector<std::string>(read.names.begin(), read.names.begin() + 2),
                        testing::UnorderedElementsAre(first, second))
                << "on client " << client;
            EXPECT_EQ(read.names[2], "-");
            EXPECT_EQ(read.names[3], "-");
            // Stops here at 0, because the subtraction below would wrap to a huge index.
            ASSERT_GT(read.marked, 0) << "no marker on client " << client;
            EXPECT_EQ(read.names[size_t(read.marked - 1)], Me()->PlayerName()) << "the marker is not at my row";
            // A negative count of shared lives is expected to show as 0.
            EXPECT_EQ(read.revives, std::to_string(std::max(0, HordeSurvivalBase::SharedLives())));
        });
    }
    room.Each([](Stage& stage) {
        Player player([&] { stage.Step(); });
        Picture(player, Scenes::Find<UIWaitingForPlayersSurvival>()->GetObject().Find("Board")->Position(),
                fmt::format("survival_lobby_{}.png", Me()->PlayerName()));
    });
    room.ExpectAllWell();
}

// A player who starts the game with his left controller switched off is told in the hub that the controllers are
// missing, and the notice shows which one: the left red, the right green. Switched on, the left turns green too.
TEST(AStartWithTheLeftControllerOff, ShowsWhichControllerTheHeadsetHasLost) {
    Stage stage;
    Player player;
    // A reference into the player's device state, so the writes here and near the end reach the
    // same controller. It is switched off before the boot, so the game never starts with it
    // present.
    ControllerState& left = player.State()[Controller::Left];
    left.connected = left.tracked = false;
    stage.Boot();
    // Looked up anew at each call and null until the game manager and its pause menu exist, so
    // polling can begin straight after the boot.
    const auto notice = [] {
        const Ref<Object> menu = GameManager::Instance() ? GameManager::Instance()->pauseMenuObject : nullptr;
        return menu ? menu->Find("ControllersLost/parent") : nullptr;
    };
    ASSERT_TRUE(stage.RunUntil([&] { return notice() && notice()->IsActive(); }, 15.0f))
        << "no notice of the missing controllers";
    const Ref<Object> icons = notice()->Find("Controllers");
    ASSERT_TRUE(icons && icons->IsActive()) << "the notice shows no controllers";
    const Ref<UIControllerIndicators> indicators = icons->GetComponent<UIControllerIndicators>();
    ASSERT_TRUE(indicators);
    // Hand 0 is the left and 1 the right. With no matching icon that has a material, a default
    // colour comes back.
    const auto colourOf = [&](int hand) {
        for (const UIControllerIndicators::Indicator& icon : indicators->Icons()) {
            if (icon.hand == hand && icon.material) return icon.material->GetColor();
        }
        return Color{};
    };
    // Gives the icons a frame after the notice appears before their colours are read.
    stage.Step();
    ASSERT_EQ(indicators->Icons().Count(), 2);
    EXPECT_EQ(colourOf(0), indicators->notTrackedColor) << "the left controller shows as tracked";
    EXPECT_EQ(colourOf(1), indicators->trackedColor) << "the right controller shows as lost";
    // Taken only when the variable is set; the renderer is started if need be, and a frame is
    // stepped after the head turns so that the picture has the new view.
    if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
        player.LookAt(icons->Position());
        if (!Render::IsStarted()) Render::StartOffScreen();
        stage.Step();
        Render::SaveScreenshot(std::filesystem::path(folder) / "controllers_lost.png");
    }

    // Both flags go back on together, and one frame must be enough for the icon to change.
    left.connected = left.tracked = true;
    stage.Step();
    EXPECT_EQ(colourOf(0), indicators->trackedColor) << "the left controller, back on, still shows as lost";
}

}  // namespace
}  // namespace qh
