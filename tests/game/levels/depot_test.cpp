#include "engine/base/system/files.h"
#include "engine/host/launch_options.h"
#include "engine/render/text/text_mesh.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/save_game.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "support/room.h"

namespace qh {
namespace {

int ReadyBots() {
    int bots = 0;
    for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) bots += avatar && avatar->IsBot();
    return bots;
}

std::string Shown(std::string_view path) {
    const Ref<Object> object = Scenes::FindObject(path);
    const Ref<TextMesh> text = object ? object->GetComponent<TextMesh>() : nullptr;
    return text && object->IsActive() ? text->Text() : "(not shown)";
}

// One player on the red side of the rail depot, started as `--scene traindepot` with the fast path in the settings,
// and bots on both sides. A whole round: both sides fight from their cover, the round ends at the kill goal or the
// time limit, and its board tells who won, what the round earned, which has been saved, and which level comes next.
TEST(TheDepot, PlaysARoundToItsBoardAndSavesTheExperience) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        LaunchOptions::Get().scene = "traindepot";
        Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
        stage.Load("startup");
        ASSERT_TRUE(stage.RunUntil([] { return Scenes::ActiveName() == "traindepot"; }));
        ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 6.0f));
        ASSERT_TRUE(stage.RunUntil([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }, 2.0f));
        ASSERT_EQ(ReadyBots(), 7);
        const float started = GameMode::SystemTime();
        ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundOver(); }, 310.0f));

        const int red = GameMode::RedTeamKills(), blue = GameMode::BlueTeamKills();
        EXPECT_GT(red, 0) << "the red side never hit anyone";
        EXPECT_GT(blue, 0) << "the blue side never hit anyone";
        if (GameMode::SystemTime() - started < 299.0f)
            EXPECT_EQ(std::max(red, blue), GameVariablesManager::KillCount());

        stage.Run(4.0f);
        EXPECT_EQ(Shown("Match/Panels/Scores/Board/Heading"), red > blue ? "BAD GUYS WIN!" : "GOOD GUYS WIN!");
        const int xp = AvatarPlayer::GetLocalAvatar()->XPEarned();
        EXPECT_GT(xp, 0);
        EXPECT_EQ(Shown("Match/Panels/Scores/Board/XP"), fmt::format("+{} XP", xp));
        EXPECT_EQ(Shown("Match/Panels/NextMap/Board/Map"), "THE SALOON");

        const std::optional<std::string> saved = Files::Read(Files::DataDir() / "PlayerProfile.qzx");
        ASSERT_TRUE(saved) << "the round's end saved nothing";
        const std::shared_ptr<PlayerProfile> profile = SaveGame::Decode(*saved);
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->GetHighscoreForLeaderboard(Leaderboard::zqv_xp), xp);

        ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 20.0f));
        EXPECT_EQ(Shown("Match/Panels/NextMap/Board/Map"), "(not shown)") << "the next level stays up in the round";
    });
}

}  // namespace
}  // namespace qh
